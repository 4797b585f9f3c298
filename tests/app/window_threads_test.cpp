// A window session (SDL video and audio, here on a virtual screen with the dummy sound
// driver) switching sound over and over while the analytics readiness check
// completes on its own thread: built with the thread sanitizer (scripts/harness threads)
// this is the run that shows the two threads share nothing unguarded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
    // The answer comes on its thread in the middle of the switching below.
    o.analyticsAnswerSeconds = 1.2;
    app::App game(o);
    if (!game.ok()) GTEST_SKIP() << "no window here: " << game.error();
    app::ScriptDriver driver(game);
    ASSERT_EQ(driver.RunLine("wait 0.8"), app::ScriptDriver::kOk) << driver.lastError();
    ASSERT_EQ(game.store().GetInt("isLogEnable", 0), -1) << "the answer came too early";
    // Switch before, across and after the answer.
    int switches = 0;
    for (int i = 0; i < 12; ++i) {
        if (driver.RunLine("tap SettingBtn") != app::ScriptDriver::kOk) continue;
        switches += driver.RunLine("tap SoundBtn") == app::ScriptDriver::kOk;
        driver.RunLine("tap SettingBtn");
        driver.RunLine("wait 0.03");
    }
    EXPECT_GT(switches, 6) << driver.lastError();
    ASSERT_EQ(driver.RunLine("wait 0.5"), app::ScriptDriver::kOk);
    EXPECT_EQ(game.store().GetInt("isLogEnable", -1), 1) << "the readiness answer never came";
    EXPECT_EQ(game.store().GetInt("isSoundOn", 1), switches % 2 == 0 ? 1 : 0);
    driver.RunLine("quit");
}

}  // namespace
