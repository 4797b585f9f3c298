// The title screen, rendered headless, against the committed reference picture.
// To accept a deliberate change of look: TESSADOT_UPDATE_GOLDEN=1 ./test_app
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../golden_image.h"
#include "app/app.h"
#include "app/script_driver.h"
#include "app_test_util.h"

namespace {

namespace fs = std::filesystem;

TEST(TitleScreen, MatchesTheReferencePicture) {
    const fs::path reference = fs::path(TESSADOT_SOURCE_DIR) / "tests/app/golden/title_540x960.png";
    const fs::path actual = fs::path(TESSADOT_BINARY_DIR) / "title_540x960.actual.png";
    app::App a(apptest::HeadlessOptions(apptest::FreshFolder("title")));
    ASSERT_TRUE(a.ok()) << a.error();
    app::ScriptDriver d(a);
    // The fade-in is over at 0.3 s and the title leaves at 1 s on a first run.
    ASSERT_EQ(d.RunLine("wait 0.5"), 0);
    ASSERT_EQ(d.RunLine("shot " + actual.string()), 0) << d.lastError();

    if (golden::UpdateRequested(actual, reference)) {
        GTEST_SKIP() << "reference picture rewritten: " << reference;
    }
    const golden::Pair shots = golden::LoadPair(actual, reference);
    ASSERT_TRUE(shots.ok);

    // Small differences in anti-aliasing are fine; a missing or moved element is not,
    // even a small one like the row of dots, so strong differences are counted too.
    const golden::Difference diff = golden::Compare(shots.got, shots.want);
    EXPECT_LT(diff.mean, 1.0) << "mean absolute difference per channel; see " << actual;
    EXPECT_LT(static_cast<double>(diff.strong), 0.001 * static_cast<double>(diff.pixels))
        << diff.strong << " pixels differ strongly; see " << actual;
}

}  // namespace
