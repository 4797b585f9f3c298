// The stored catalogue against the solver and the generator that made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "catalogue.h"
#include "content/generator.h"
#include "content/grader.h"
#include "content/hint_data.h"
#include "content/map_data.h"
#include "content/solver.h"

namespace {

using content::HintData;
using content::MapData;

// Map and level are both zero-based. The error argument is nullptr, so malformed grids are not
// reported here; the first test notices them through the error text of Solve.
levels::Board BoardOf(int m, int l) {
    return levels::Board::FromGrids(MapData::BoardInitNums3[m][l],
                                    MapData::BoardInitColorTypes3[m][l], nullptr);
}

// Brings the stored hints into the solver's own path type, so they can be compared with the paths
// of a solution by == and handed to Solve as fixed paths.
std::vector<levels::RootPath> HintsOf(int m, int l) {
    std::vector<levels::RootPath> out;
    for (const auto& h : HintData::Hints[m][l])
        out.push_back({static_cast<int>(h.StartPos.x), static_cast<int>(h.StartPos.y), h.TrailArr});
    return out;
}

// Only level 0 of a listed map counts as fixed: with map 4 in the list, (4, 0) gives true and (4,
// 1) gives false.
bool IsFixed(int m, int l) {
    for (const auto& f : levels::FixedLevels())
        if (f.map == m && l == 0) return true;
    return false;
}

TEST(CatalogueSolver, GeneratedLevelsHaveExactlyOneSolutionWithTheHintsOnIt) {
    for (int m = 0; m < 10; ++m) {
        for (int l = 0; l < 20; ++l) {
            SCOPED_TRACE("map " + std::to_string(m) + " level " + std::to_string(l));
            const levels::Board b = BoardOf(m, l);
            const auto all = levels::Solve(b);
            // The asserts end the whole test at the first bad board, because the checks after them
            // read all.first, which means nothing without a solution.
            ASSERT_EQ(all.error, "");
            ASSERT_GE(all.solutions, 1);
            EXPECT_EQ(levels::CheckSolution(b, all.first), "");
            if (!IsFixed(m, l)) {
                EXPECT_EQ(all.solutions, 1);
                // Looking hints up in all.first is valid only because the solution is unique here.
                // A match needs the whole path to be equal, not just its start cell.
                for (const auto& h : HintsOf(m, l))
                    EXPECT_NE(std::find(all.first.begin(), all.first.end(), h), all.first.end())
                        << "hint at (" << h.x << ", " << h.y << ") is off the solution";
            }
            // Fixed levels may allow several solutions; their hints must lie on one of them,
            // both hints of a level on the same one.
            levels::SolveOptions withHints;
            // With a limit of one the count says only whether a solution exists, so a fixed level
            // with several solutions still gives 1 and hints that contradict each other give 0.
            withHints.limit = 1;
            withHints.fixed = HintsOf(m, l);
            EXPECT_EQ(levels::Solve(b, withHints).solutions, 1);
        }
    }
    const auto tutorial = levels::Solve(levels::Board::FromGrids(
        MapData::TutorialBoard[0], MapData::TutorialBoardColorTypes[0], nullptr));
    EXPECT_GE(tutorial.solutions, 1);
}

// No level asks the player to guess: the grader's rules alone leave one path per root, and
// that is the solution the exact search finds.
TEST(CatalogueSolver, EveryBoardCanBeSolvedByReasoningAlone) {
    levels::GradeOptions rulesOnly;
    // Without trials, a board that needs an assumption is left undecided instead of being graded
    // as needing trials, so the check for kFair below fails on it.
    rulesOnly.maxTrialDepth = 0;
    for (int m = 0; m < 10; ++m) {
        for (int l = 0; l < 20; ++l) {
            SCOPED_TRACE("map " + std::to_string(m) + " level " + std::to_string(l));
            const levels::Board b = BoardOf(m, l);
            const levels::GradeResult g = levels::GradeBoard(b, rulesOnly);
            EXPECT_EQ(g.grade, levels::Grade::kFair) << levels::GradeName(g);
            // Guards against a rule that strikes out a right path and still ends with one path per
            // root.
            EXPECT_EQ(g.solution, levels::Solve(b).first);
        }
    }
    const levels::Board tutorial = levels::Board::FromGrids(
        MapData::TutorialBoard[0], MapData::TutorialBoardColorTypes[0], nullptr);
    EXPECT_EQ(levels::GradeBoard(tutorial, rulesOnly).grade, levels::Grade::kFair);
}

// Each level is compared with the last one before it on the same map that has as many roots. With
// root counts 5, 6, 5 and efforts 40, 90, 50, the 50 is held against 40 and passes. Equal efforts
// pass too.
TEST(CatalogueSolver, EffortRisesWithinEachGroupOfEqualRootCount) {
    const auto& recipes = levels::MapRecipes();
    for (int m = 0; m < 10; ++m) {
        std::map<int, uint64_t> last;  // root count -> effort of the previous level
        for (int l = 0; l < 20; ++l) {
            // Skipped levels never enter the map of last efforts either, so they don't set a bar
            // for later ones.
            if (IsFixed(m, l)) continue;
            const uint64_t e = levels::Effort(BoardOf(m, l));
            const int roots = recipes[m].roots[l];
            if (last.count(roots)) {
                EXPECT_GE(e, last[roots]) << "map " << m << " level " << l;
            }
            last[roots] = e;
        }
    }
}

TEST(CatalogueSolver, StoredLevelsPassTheGeneratorsFigureCheck) {
    for (int m = 0; m < 10; ++m)
        for (int l = 0; l < 20; ++l) {
            const auto problems =
                levels::CheckLevelFigures(m, l, MapData::BoardInitNums3[m][l],
                                          MapData::BoardInitColorTypes3[m][l], HintsOf(m, l));
            // Reading problems[0] is fine although the list is normally empty: gtest evaluates the
            // streamed message only when the expectation fails, and then there is at least one
            // entry.
            EXPECT_TRUE(problems.empty()) << "map " << m << " level " << l << ": " << problems[0];
        }
    // The check itself notices a broken level.
    auto nums = MapData::BoardInitNums3[0][0];
    // Only a count changes; colours and hints go in as stored, so the complaint must come from
    // this cell.
    nums[1][1] = 2;
    EXPECT_FALSE(
        levels::CheckLevelFigures(0, 0, nums, MapData::BoardInitColorTypes3[0][0], HintsOf(0, 0))
            .empty());
}

TEST(LevelGenerator, CommittedCatalogueIsExactlyWhatTheGeneratorWrites) {
    levels::GenOptions opt;
    // The seed goes into both the generation and the written text, so the comparison holds only
    // for the seed the stored file was made with.
    opt.seed = levels::kDefaultSeed;
    // hardware_concurrency may return 0 when the number is unknown; the lower bound turns that
    // into 2 threads.
    opt.threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    const std::string fresh =
        levels::WriteCatalogueSource(levels::GenerateCatalogue(opt), opt.seed);
    // Binary mode keeps line endings untranslated, since the comparison is byte for byte.
    std::ifstream in(std::string(TESSADOT_SOURCE_DIR) + "/src/content/levels_data.inc",
                     std::ios::binary);
    ASSERT_TRUE(in) << "levels_data.inc not found";
    std::stringstream stored;
    stored << in.rdbuf();
    // Comparing inside EXPECT_TRUE keeps a failure down to the message below; EXPECT_EQ would
    // print both whole texts.
    EXPECT_TRUE(stored.str() == fresh)
        << "src/content/levels_data.inc differs from a regeneration; run tessadot-genlevels -o "
           "src/content/levels_data.inc";
}

// Another seed, and the maps where guessing boards were most common before the generator
// graded its boards: still only fair boards, each with the figures of its map and effort rising
// within each group of equal root count.
TEST(LevelGenerator, KeepsOnlyBoardsThatReasoningSolves) {
    levels::GenOptions opt;
    opt.seed = 99;
    opt.maps = {2, 8};
    opt.threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    const auto maps = levels::GenerateCatalogue(opt);
    levels::GradeOptions rulesOnly;
    rulesOnly.maxTrialDepth = 0;
    for (int m : opt.maps) {
        // The result is indexed by map number, not by position in opt.maps. The assert protects
        // the indexing by level in the loop below.
        ASSERT_EQ(maps[m].size(), 20u);
        std::map<int, uint64_t> last;
        for (int l = 0; l < 20; ++l) {
            SCOPED_TRACE("map " + std::to_string(m) + " level " + std::to_string(l));
            const levels::Level& lv = maps[m][l];
            const levels::Board b = levels::Board::FromGrids(lv.nums, lv.colors, nullptr);
            const levels::GradeResult g = levels::GradeBoard(b, rulesOnly);
            EXPECT_EQ(g.grade, levels::Grade::kFair);
            EXPECT_TRUE(lv.fair);
            // The stored effort has to be the work figure of a grading without trials, so changing
            // how either is counted breaks this.
            EXPECT_EQ(lv.effort, g.work);
            EXPECT_EQ(levels::Solve(b).solutions, 1);
            EXPECT_TRUE(levels::CheckLevelFigures(m, l, lv.nums, lv.colors, lv.hints).empty());
            const int roots = levels::MapRecipes()[m].roots[l];
            if (last.count(roots)) {
                // Unlike the stored catalogue's test, this one skips no fixed levels, so level 0
                // sets the first bar.
                EXPECT_GE(lv.effort, last[roots]);
            }
            last[roots] = lv.effort;
        }
    }
}

// Both runs keep the default seed and differ only in thread count. Comparing the written source
// covers everything that would reach the stored file.
TEST(LevelGenerator, ThreadCountDoesNotChangeTheResult) {
    levels::GenOptions one, three;
    one.maps = three.maps = {0, 5};
    one.threads = 1;
    three.threads = 3;
    const auto a = levels::GenerateCatalogue(one);
    const auto b = levels::GenerateCatalogue(three);
    EXPECT_EQ(levels::WriteCatalogueSource(a, one.seed), levels::WriteCatalogueSource(b, one.seed));
    // Another seed gives another catalogue.
    one.seed = 7;
    // By now one.seed is 7, so three.seed supplies the seed that the first catalogue was made
    // with.
    EXPECT_NE(levels::WriteCatalogueSource(levels::GenerateCatalogue(one), one.seed),
              levels::WriteCatalogueSource(a, three.seed));
}

}  // namespace
