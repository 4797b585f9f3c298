#pragma once
// Level generator: per-map figures, the fixed boards, and the search that makes a level with
// exactly one solution that reasoning alone can find. The catalogue tool and the game's daily
// board both make their levels here.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/maps.h"
#include "content/random.h"
#include "content/solver.h"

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
    int playable = 0;        // the map's dots, from the map table (content/maps.h)
};

const std::array<MapRecipe, kMapCount>& MapRecipes();

struct Level {
    Grid nums;
    Grid colors;
    std::vector<RootPath> hints;
    std::vector<RootPath> solution;  // generated levels: every path, in the order laid
    bool fixed = false;              // given by design, not generated
    int solutions = 0;               // capped at 2
    bool fair = false;               // the grader's rules alone solve it
    uint64_t effort = 0;             // the grader's work figure (see Effort)
    uint64_t rounds = 0;             // the grader's rounds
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

struct MakeOptions {
    Draw draw = Draw::kModulo;
    // Fresh layouts tried before giving up with an empty level (0: never give up).
    int restarts = 0;
    // Levels 1, 6, 11 and 16 carry the map's longest path and 2, 7, 12 and 17 its shortest,
    // so that the catalogue shows both; a board on its own needs neither.
    bool extremes = true;
};

// Makes one level like `levelIndex` of the map (its root count, colours and path lengths):
// lay a random partition, colour it, then walk through small changes that keep it a solution
// while the count of solutions goes down; a board the grader's rules cannot solve alone is
// dropped and the search lays a new one. Deterministic in the seed and the options. Empty
// grids when the restarts ran out.
Level MakeLevel(const MapRecipe& recipe, int levelIndex, uint64_t seed,
                const MakeOptions& options = {});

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

}  // namespace levels
