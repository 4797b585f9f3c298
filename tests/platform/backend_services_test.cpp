// The backends' vibration and address services: the headless one records what it was
// asked, the SDL one says so when the machine has no haptic device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "platform/backend/recorder.h"
#include "platform/headless/headless_services.h"
#include "platform/sdl/sdl_services.h"

using namespace engine;

namespace {

TEST(ServicesHeadless, VibrationAndUrlsAreRecorded) {
    Recorder rec;
    HeadlessVibration vibration(rec);
    HeadlessUrl url(rec);
    VibrationService& v = vibration;
    UrlService& u = url;
    v.Vibrate(40);
    v.Vibrate(15);
    u.Open("https://example.com/a");
    EXPECT_EQ(rec.vibrations.Take(), (std::vector<int>{40, 15}));
    EXPECT_EQ(rec.urls.Take(), std::vector<std::string>{"https://example.com/a"});
    EXPECT_TRUE(rec.TakeLog().empty());
}

TEST(ServicesSdl, VibrationWithoutDeviceWritesADiagnostic) {
    Recorder rec;
    Log log(false, rec.LogSink());
    SdlVibration vibration(log);
    // Nothing looks for a device (nor loads what the look needs) until one is asked for.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_HAPTIC), 0u);
    if (vibration.HasDevice()) GTEST_SKIP() << "this machine has a haptic device";
    rec.TakeLog();
    vibration.Vibrate(40);
    EXPECT_EQ(rec.TakeLog(), std::vector<std::string>{"vibrate 40 ms (no haptic device)"});
}

}  // namespace
