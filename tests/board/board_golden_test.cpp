// A played board, rendered headless, against the committed reference picture: map 0 level 0
// (3 x 4) at 540 x 960 with the path of its 4 laid to the end, so dots, numbers, shadows,
// the root marker, link bars and free cells all appear at once.
//
// To accept a deliberate change of look, rewrite the picture and look at it before
// committing:
//     TESSADOT_UPDATE_GOLDEN=1 build/tests/test_board --gtest_filter='BoardPicture.*'
// To check the comparison itself against another picture (an edited copy, say):
//     TESSADOT_BOARD_GOLDEN=/tmp/edited.png build/tests/test_board --gtest_filter='BoardPicture.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../app/app_test_util.h"
#include "../golden_image.h"
#include "app/app.h"
#include "app/script_driver.h"

namespace {

namespace fs = std::filesystem;

TEST(BoardPicture, MapZeroLevelZeroWithOnePathMatchesTheReference) {
    fs::path reference =
        fs::path(TESSADOT_SOURCE_DIR) / "tests/board/golden/map0_level0_540x960.png";
    if (const char* other = std::getenv("TESSADOT_BOARD_GOLDEN"); other && *other)
        reference = other;
    const fs::path actual = fs::path(TESSADOT_BINARY_DIR) / "map0_level0_540x960.actual.png";

    app::Options options = apptest::HeadlessOptions(apptest::FreshFolder("board"));
    options.width = 540;
    options.height = 960;
    options.sets = {{"hasSeenTutorial", 1}};
    options.map = 0;
    options.level = 0;
    app::App a(options);
    ASSERT_TRUE(a.ok()) << a.error();
    app::ScriptDriver d(a);

    // Past the title and the first screen; the board is built from the command line.
    ASSERT_EQ(d.RunLine("wait 2.5"), 0) << d.lastError();
    ASSERT_NE(d.Dump().find(R"("board":{"width":3,"height":4)"), std::string::npos)
        << "map 0 level 0 is not on screen";
    // The 4 in the top left corner, pulled down the left column to the bottom.
    // The wait lets the shine of the last laid cell end.
    for (const char* line : {"down cell:0,3", "drag cell:0,2", "drag cell:0,1", "drag cell:0,0",
                             "up cell:0,0", "wait 1"})
        ASSERT_EQ(d.RunLine(line), 0) << line << ": " << d.lastError();
    ASSERT_EQ(d.RunLine("shot " + actual.string()), 0) << d.lastError();

    if (golden::UpdateRequested(actual, reference)) {
        GTEST_SKIP() << "reference picture rewritten: " << reference;
    }
    const golden::Pair shots = golden::LoadPair(actual, reference);
    ASSERT_TRUE(shots.ok);

    const golden::Difference diff = golden::Compare(shots.got, shots.want);
    EXPECT_LT(diff.mean, 0.5) << "mean absolute difference per channel; see " << actual;
    EXPECT_LT(diff.worstMean, 6.0)
        << "mean absolute difference per channel of the 1 % most different pixels; see " << actual;
}

}  // namespace
