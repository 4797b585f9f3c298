// The app runs on the platform bundle it is handed: the bundle's folders, display, clock
// and services, not what the options would have picked.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "app/app.h"
#include "app_test_util.h"
#include "engine/display.h"
#include "engine/engine.h"
#include "engine/store.h"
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

// A kind of run neither headless nor a window: the stepped clock, with the store's writer.
class SteppedWithWriter : public engine::HeadlessPlatform {
  public:
    using HeadlessPlatform::HeadlessPlatform;
    engine::RunOffers offers() const override {
        engine::RunOffers o;
        o.writerThread = true;
        return o;
    }
};

TEST(AppBundle, TakesWhatTheBundleOffersNotAKindOfRun) {
    const fs::path dir = apptest::FreshFolder("mixed");
    app::App a(
        apptest::HeadlessOptions(dir),
        std::make_unique<SteppedWithWriter>(360, 640, dir.string(), TESSADOT_SOURCE_DIR "/assets"));
    ASSERT_TRUE(a.ok()) << a.error();
    std::thread::id wroteOn;
    a.store().SetOnWritten([&] { wroteOn = std::this_thread::get_id(); });
    {
        engine::Store::Batch batch(&a.store());
        a.store().SetInt("probe", 7);
    }
    a.store().Flush();
    EXPECT_NE(wroteOn, std::thread::id{}) << "the batch was never written";
    EXPECT_NE(wroteOn, std::this_thread::get_id()) << "the writer thread offered did not run";
    // The stepped clock is kept: every frame is the same length, whatever the wall says.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(a.Frame());
    EXPECT_DOUBLE_EQ(a.GameSeconds(), 30 * app::App::kHeadlessFrameSeconds);
    EXPECT_FALSE(a.resting());
}

}  // namespace
