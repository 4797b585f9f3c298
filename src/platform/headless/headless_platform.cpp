/*
 * Builds the headless services and display, lends them to the engine and takes them down again.
 * Start must succeed before display() is used, since that dereferences the pointer Start fills.
 * Fill hands out plain pointers that this object keeps owning, so they hold only until Close.
 */
#include "platform/headless/headless_platform.h"

#include <chrono>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/log.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_services.h"
#include "platform/sdl/sdl_paths.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(int width, int height, const std::string& dataDir,
                                   const std::string& assetDir)
    : Backend(DesktopDataDir(dataDir), DesktopAssetDir(assetDir), true),
      width_(width),
      height_(height) {}

HeadlessPlatform::~HeadlessPlatform() {
    Close();
}

bool HeadlessPlatform::Start(Log& log, const Theme& theme, std::string& error) {
    // Before anything starts SDL's video: no window system, software rendering only.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The audio object keeps this pointer inside its diagnostic callback, so the log has to
    // outlive audio_.
    Log* out = &log;
    audio_ = std::make_unique<HeadlessAudio>(recorder_, assetDir_,
                                             [out](std::string_view line) { out->Write(line); });
    vibration_ = std::make_unique<HeadlessVibration>(recorder_);
    url_ = std::make_unique<HeadlessUrl>(recorder_);
    display_ = std::make_unique<HeadlessDisplay>(width_, height_, assetDir_, theme, log);
    if (!display_->ok()) {
        error = "cannot start the headless display: " + display_->error();
        // The error text is copied first, as it comes from the display dropped here.
        display_.reset();
        return false;
    }
    return true;
}

void HeadlessPlatform::Fill(Platform& platform) {
    platform.clock = &clock_;
    platform.audio = audio_.get();
    platform.vibration = vibration_.get();
    platform.url = url_.get();
}

Display& HeadlessPlatform::display() {
    return *display_;
}

// Nanoseconds, to match TicksPerSecond: 1.5 seconds apart reads as 1500000000 ticks. Only
// differences mean anything, because the steady clock's starting point is arbitrary.
uint64_t HeadlessPlatform::Ticks() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Resetting an empty pointer does nothing, so the destructor may run this after an explicit Close.
void HeadlessPlatform::Close() {
    display_.reset();
    url_.reset();
    vibration_.reset();
    audio_.reset();
}

}  // namespace engine
