// The app runs on the platform bundle it is handed: the bundle's folders, display, clock
// and services, not what the options would have picked.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "app_test_util.h"
#include "engine/display.h"
#include "engine/engine.h"
#include "platform/headless/headless_platform.h"

namespace {

namespace fs = std::filesystem;

TEST(AppBundle, RunsOnTheBundleItIsHandedWithItsFoldersDisplayAndServices) {
    const fs::path given = apptest::FreshFolder("given");
    const fs::path asked = apptest::FreshFolder("asked");
    app::Options options = apptest::HeadlessOptions(asked);
    auto bundle = std::make_unique<engine::HeadlessPlatform>(360, 640, given.string(),
                                                             TESSADOT_SOURCE_DIR "/assets");
    engine::HeadlessPlatform* raw = bundle.get();
    app::App a(options, std::move(bundle));
    ASSERT_TRUE(a.ok()) << a.error();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(a.Frame());

    EXPECT_EQ(a.dataDir(), given);
    EXPECT_TRUE(fs::exists(given / "progress.txt"));
    EXPECT_FALSE(fs::exists(asked / "progress.txt")) << "the options' folder was used";
    EXPECT_EQ(&a.display(), &raw->display());
    EXPECT_EQ(a.display().PixelWidth(), 360);
    EXPECT_EQ(a.engine().screenWidth(), 360);
    EXPECT_EQ(&a.recorder(), &raw->recorder());
    const engine::Platform& p = a.engine().platform;
    EXPECT_EQ(p.clock, &raw->clock());
    EXPECT_NE(p.audio, nullptr);
    EXPECT_NE(p.vibration, nullptr);
    EXPECT_NE(p.url, nullptr);
    // The headless clock follows the game's steps and nothing else.
    EXPECT_NEAR(
        static_cast<double>(raw->clock().NowMillis() - engine::VirtualClock::kDefaultEpochMillis),
        a.GameSeconds() * 1000.0, 1.0);
}

}  // namespace
