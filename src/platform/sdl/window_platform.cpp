#include "platform/sdl/window_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "platform/backend/deferred_audio.h"
#include "platform/backend/recording_services.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/mixer_audio.h"
#else
#include "platform/sdl/sdl_audio.h"
#endif
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_paths.h"
#include "platform/sdl/sdl_services.h"

namespace engine {

WindowPlatform::WindowPlatform(int width, int height, const std::string& dataDir,
                               const std::string& assetDir, bool recording)
    : WindowPlatform(width, height,
                     Folders{DesktopDataDir(dataDir).string(), DesktopAssetDir(assetDir)},
                     recording) {}

WindowPlatform::WindowPlatform(int width, int height, Folders folders, bool recording)
    : Backend(std::move(folders.dataDir), std::move(folders.assetDir), recording),
      width_(width),
      height_(height) {}

WindowPlatform::~WindowPlatform() {
    Close();
}

bool WindowPlatform::LockDataFolder(Log& log, std::string& error) {
    if (Backend::LockDataFolder(log, error)) return true;
    // Not while a script drives the window: nobody would be there to close the box.
    if (!recording_)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Tessadot",
                                 ("The game is already open.\n\n" + error).c_str(), nullptr);
    return false;
}

bool WindowPlatform::Start(Log& log, const Theme& theme, std::string& error) {
    display_ = std::make_unique<SdlDisplay>(width_, height_, assetDir_, theme, log);
    if (!display_->ok()) {
        error = "cannot open a window: " + display_->error();
        display_.reset();
        return false;
    }
    Log* out = &log;
    const std::string assets = assetDir_;
    auto deferred = std::make_unique<DeferredAudio>(
        [this, assets, out]() -> std::unique_ptr<AudioService> {
            auto audio = std::make_unique<WindowAudio>(
                assets, [out](std::string_view line) { out->Write(line); });
            sdlAudio_ = audio.get();
            return audio;
        },
        assetDir_);
    deferredAudio_ = deferred.get();
    audio_ = std::make_unique<RecordingAudio>(std::move(deferred), recorder_, recording_);
    vibration_ = std::make_unique<RecordingVibration>(std::make_unique<SdlVibration>(log),
                                                      recorder_, recording_);
    url_ = std::make_unique<RecordingUrl>(std::make_unique<SdlUrl>(log), recorder_, recording_);
    share_ = std::make_unique<SdlShare>(log);
    return true;
}

void WindowPlatform::Fill(Platform& platform) {
    platform.clock = &clock_;
    platform.audio = audio_.get();
    platform.vibration = vibration_.get();
    platform.url = url_.get();
    platform.share = share_.get();
}

Display& WindowPlatform::display() {
    return *display_;
}

uint64_t WindowPlatform::Ticks() const {
    return SDL_GetPerformanceCounter();
}

uint64_t WindowPlatform::TicksPerSecond() const {
    return SDL_GetPerformanceFrequency();
}

void WindowPlatform::Presented() {
    // Sound starts once the first frame is on screen.
    if (deferredAudio_) deferredAudio_->Start();
}

void WindowPlatform::Sleep(double seconds) {
    if (sdlAudio_) sdlAudio_->Rest();
    if (seconds > 0) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
}

void WindowPlatform::WaitForEvent(double seconds) {
    if (sdlAudio_) sdlAudio_->Rest();  // nothing sounding: no mixing while we wait
    // Rounded up to the millisecond, so that what the wait is for has fallen due.
    if (!std::isfinite(seconds)) {
        SDL_WaitEvent(nullptr);
    } else if (seconds > 0) {
        const double ms = std::ceil(seconds * 1000.0);
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(ms, 86400000.0)));
    }
    // Waiting leaves SDL's end-of-poll marker in the queue ahead of the event that woke
    // us, and the next poll would stop at it: the touch would wait a frame.
    SDL_FlushEvent(SDL_POLLSENTINEL);
}

void WindowPlatform::Close() {
    display_.reset();
    url_.reset();
    vibration_.reset();
    deferredAudio_ = nullptr;
    sdlAudio_ = nullptr;
    audio_.reset();
}

}  // namespace engine
