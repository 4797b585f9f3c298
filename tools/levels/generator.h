#pragma once
// Catalogue generator: per-map figures, the fixed boards, and the search that makes levels
// with exactly one solution that reasoning alone can find.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/maps.h"
#include "solver.h"

namespace levels {

constexpr int kMapCount = content::kMapCount;
constexpr int kLevelsPerMap = 20;

// The figures every level of a map keeps.
struct MapRecipe {
    const char* tag;  // SQ_12 ... DM_52, as in the names of the catalogue statics
    int rows;
    int cols;
    std::vector<const char*> shape;        // rows from the top, '1' playable, '0' outside
    std::array<int, kLevelsPerMap> roots;  // roots per level, by level index
    int colorsMin, colorsMax;              // distinct colour types used per level
    int countMin, countMax;                // root counts
    int maxShare;                          // roots that may share one colour type
    int hintsPerLevel;
    int codesMin, codesMax;  // codes per hint trail
    int playable = 0;        // the map's dots, from the game's map table
};

const std::array<MapRecipe, kMapCount>& MapRecipes();

struct Level {
    Grid nums;
    Grid colors;
    std::vector<RootPath> hints;
    bool fixed = false;     // given by design, not generated
    int solutions = 0;      // capped at 2
    bool fair = false;      // the grader's rules alone solve it
    uint64_t effort = 0;    // the grader's work figure (see Effort)
    uint64_t rounds = 0;    // the grader's rounds
    int unfairDropped = 0;  // boards with one solution but not fair, made on the way to this one
};

// The boards and hints that are fixed by design (tutorial included). Empty grids where a
// map's level 0 is generated.
struct FixedLevel {
    int map;
    Grid nums;
    Grid colors;
    std::vector<RootPath> hints;  // empty: the generator picks hints on a solution
};
const std::vector<FixedLevel>& FixedLevels();
const FixedLevel& TutorialLevel();

struct GenOptions {
    uint64_t seed = 1;
    int threads = 2;
    std::vector<int> maps;  // empty: all ten
    std::function<void(const std::string&)> progress;
};

// Generates the requested maps (each one twenty levels). Deterministic in the seed; the thread
// count changes only the speed. Maps not requested are left empty.
std::vector<std::vector<Level>> GenerateCatalogue(const GenOptions& options);

// The C++ source the game compiles in (src/content/levels_data.inc).
std::string WriteCatalogueSource(const std::vector<std::vector<Level>>& maps, uint64_t seed);

// Checks one stored level against the figures of its map; returns the problems found.
std::vector<std::string> CheckLevelFigures(int map, int level, const Grid& nums, const Grid& colors,
                                           const std::vector<RootPath>& hints);

struct LevelVerdict {
    std::vector<std::string> problems;  // figures of the map that the level breaks
    int solutions = 0;                  // capped at 2
    uint64_t nodes = 0;
    uint64_t work = 0;             // the difficulty measure
    bool hintsOnSolution = false;  // all hints together lie on one solution
};
// Figures, solution count and hints of one stored level.
LevelVerdict VerifyLevel(int map, int level, const Grid& nums, const Grid& colors,
                         const std::vector<RootPath>& hints);

// The difficulty measure: the grader's work figure, the candidate paths its three rules weigh,
// round after round, until every root has one left (GradeBoard). A board where long paths wind
// through open space has many candidates to weigh, and a board whose deductions chain through
// many rounds weighs the survivors again each round; a board that unravels from a few forced
// cells in one round scores low. It follows the reasoning a player does on a fair board, where
// the exact solver's search work would also count the guesses of a backtracking search that no
// player makes. It depends only on the board.
uint64_t Effort(const Board& board);

constexpr uint64_t kDefaultSeed = 20240611;

}  // namespace levels
