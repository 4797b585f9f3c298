// A window session (SDL video and audio, here on a virtual screen with the dummy sound
// driver) switching sound over and over while the analytics readiness check
// completes on its own thread: built with the thread sanitizer (scripts/harness threads)
// this is the run that shows the two threads share nothing unguarded.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/app.h"
#include "app/script_driver.h"
#include "app_test_util.h"
#include "engine/engine.h"
#include "engine/store.h"

namespace {

TEST(WindowThreads, SoundSwitchesAroundTheAnalyticsAnswer) {
#if defined(__SANITIZE_ADDRESS__)
    // Built for the thread sanitizer. With the leak checker, a window session with SDL's
    // audio leaves 240 bytes of a driver it loaded (and unloaded) at exit, beyond what
    // .ci/lsan.supp can name; the headless suites cover leaks of the game itself.
    GTEST_SKIP() << "window session: thread-sanitizer run only";
#endif
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "no display (CI runs this under xvfb-run)";
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    app::Options o = apptest::HeadlessOptions(apptest::FreshFolder("window"));
    o.headless = false;
    o.scriptFile = "(this test)";  // record what the services did, as a script run does
    o.sets = {{"hasSeenTutorial", 1}};
    o.map = 0;
    o.level = 0;
    // The answer comes on its thread, in real time from the start, while the switching
    // below goes on: switch until it has come, and a few times more. A slow start-up (the
    // sanitizer on a busy two-core machine) only moves the answer to a later switch.
    o.analyticsAnswerSeconds = 3.0;
    app::App game(o);
    if (!game.ok()) GTEST_SKIP() << "no window here: " << game.error();
    app::ScriptDriver driver(game);
    int switches = 0, before = 0, after = 0;
    for (int i = 0; i < 400 && after < 4; ++i) {
        const bool answered = game.store().GetInt("isLogEnable", -1) == 1;
        if (driver.RunLine("tap SettingBtn") != app::ScriptDriver::kOk) {
            driver.RunLine("wait 0.05");  // the first screen is still on its way
            continue;
        }
        if (driver.RunLine("tap SoundBtn") == app::ScriptDriver::kOk) {
            ++switches;
            ++(answered ? after : before);
        }
        driver.RunLine("tap SettingBtn");
        driver.RunLine("wait 0.03");
    }
    EXPECT_GT(before, 0) << "the answer came before the first switch";
    EXPECT_GT(after, 0) << "the readiness answer never came: " << driver.lastError();
    ASSERT_EQ(driver.RunLine("wait 0.5"), app::ScriptDriver::kOk);
    EXPECT_EQ(game.store().GetInt("isLogEnable", -1), 1) << "the readiness answer never came";
    EXPECT_EQ(game.store().GetInt("isSoundOn", 1), switches % 2 == 0 ? 1 : 0);
    driver.RunLine("quit");
}

// The proof that the thread-sanitizer run still sees races of ours: the same window
// session with a plain int written by a second thread while the main thread runs frames.
// Run only when TESSADOT_PLANTED_RACE is set; `scripts/harness threads` runs it so and
// requires the sanitizer to report the race here.
volatile int plantedRaceTarget = 0;  // volatile: the writes must not be optimised away

[[gnu::noinline]] void WriteThePlantedRace(int value) {
    plantedRaceTarget = value;
}

TEST(WindowThreads, PlantedRaceIsReported) {
    if (!std::getenv("TESSADOT_PLANTED_RACE"))
        GTEST_SKIP() << "only with TESSADOT_PLANTED_RACE (scripts/harness threads)";
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "no display (CI runs this under xvfb-run)";
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    app::Options o = apptest::HeadlessOptions(apptest::FreshFolder("window-race"));
    o.headless = false;
    o.sets = {{"hasSeenTutorial", 1}};
    app::App game(o);
    if (!game.ok()) GTEST_SKIP() << "no window here: " << game.error();
    app::ScriptDriver driver(game);
    std::atomic<bool> stop{false};
    std::thread writer([&stop] {
        // Relaxed: the flag orders nothing, so the writes below stay unordered with the
        // main thread's.
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) WriteThePlantedRace(i);
    });
    for (int i = 0; i < 20; ++i) {
        WriteThePlantedRace(-i);
        EXPECT_EQ(driver.RunLine("wait 0.02"), app::ScriptDriver::kOk);
    }
    stop.store(true, std::memory_order_relaxed);
    writer.join();
    EXPECT_NE(plantedRaceTarget, 1 << 30);
    driver.RunLine("quit");
}

}  // namespace
