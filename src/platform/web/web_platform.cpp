#include "platform/web/web_platform.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

// EM_ASM names its arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "platform/backend/deferred_audio.h"
#include "platform/web/mixer_audio.h"

namespace engine {

namespace {

// Time spent inside the last frame callbacks, for the page's own frame budget.
std::vector<double> gFrameMs;
size_t gFrameNext = 0;
constexpr size_t kFrameWindow = 600;

void NoteFrame(double ms) {
    if (gFrameMs.size() < kFrameWindow) {
        gFrameMs.push_back(ms);
    } else {
        gFrameMs[gFrameNext] = ms;
        gFrameNext = (gFrameNext + 1) % kFrameWindow;
    }
}

double gCreatedAt = 0;

// Runs before the window bundle is built, and hands the width through to it.
int VideoPrepared(int width) {
    gCreatedAt = emscripten_get_now();
    // The board is flat 2D: no depth or stencil buffer to create at the device's full
    // pixel size (attributes are only taken while video is up; the window's own start of
    // video then just counts up).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    }
    return width;
}

}  // namespace

// The browser's vibration, where it has one (phones; not desktops or iOS).
class WebVibration final : public VibrationService {
  public:
    explicit WebVibration(Log& log) : log_(log) {}
    void Vibrate(int milliseconds) override {
        const int ms = std::max(milliseconds, 0);
        const int done = EM_ASM_INT({ return Module.tdVibrate ? Module.tdVibrate($0) : -1; }, ms);
        if (done < 0 && !told_) {
            told_ = true;
            log_.Write("vibration: the browser cannot vibrate");
        }
    }

  private:
    Log& log_;
    bool told_ = false;
};

namespace {

WebPlatform* gRunning = nullptr;  // the bundle whose frames run
bool gPaused = false;             // its frames wait for Wake()
long gWakeTimer = 0;              // the timer of the next due call while paused
bool gTouched = false;            // the player has touched the page
unsigned gTicks = 0;              // frame callbacks run so far

void ClearWakeTimer() {
    if (gWakeTimer) emscripten_clear_timeout(gWakeTimer);
    gWakeTimer = 0;
}

}  // namespace

WebPlatform::WebPlatform(int width, int height)
    : WindowPlatform(VideoPrepared(width), height, Folders{"/data", "/assets"}, false),
      createdAt_(gCreatedAt) {}

WebPlatform::~WebPlatform() {
    if (gRunning == this) {
        gRunning = nullptr;
        ClearWakeTimer();
    }
}

bool WebPlatform::Start(Log& log, const Theme& theme, std::string& error) {
    log_ = &log;
    if (!WindowPlatform::Start(log, theme, error)) return false;
    vibration_ = std::make_unique<WebVibration>(log);
    return true;
}

namespace {

// The system's share sheet where the browser has one, else the clipboard.
class WebShare final : public ShareService {
  public:
    bool Share(const std::string& text) override {
        return EM_ASM_INT(
                   {
                       const text = UTF8ToString($0);
                       Module.tdShared = text;
                       if (navigator.share) {
                           navigator.share({text : text}).catch(function(){});
                           return 1;
                       }
                       if (navigator.clipboard) {
                           navigator.clipboard.writeText(text).catch(function(){});
                           return 1;
                       }
                       return 0;
                   },
                   text.c_str()) != 0;
    }
};

}  // namespace

void WebPlatform::Fill(Platform& platform) {
    WindowPlatform::Fill(platform);
    static WebShare share;
    platform.share = &share;
    platform.vibration = vibration_.get();
    // -1 where the page cannot tell (no media queries).
    platform.prefersDarkTheme = EM_ASM_INT({
        var p = Module.tdSystemPrefs ? Module.tdSystemPrefs() : null;
        return p ? p.dark : -1;
    });
    platform.prefersReducedMotion = EM_ASM_INT({
        var p = Module.tdSystemPrefs ? Module.tdSystemPrefs() : null;
        return p ? p.motion : -1;
    });
}

void WebPlatform::RunFrames(std::function<bool()> frame, std::function<double()> restFor) {
    frame_ = std::move(frame);
    restFor_ = std::move(restFor);
    gRunning = this;
    runFrom_ = emscripten_get_now();
    // The page's listeners (web/pre.js): input wakes a resting game, the first touch lets
    // sound start, and the audio context sleeps while nothing sounds.
    EM_ASM({
        if (Module.tdFramesRunning) Module.tdFramesRunning();
    });
    // 0: the browser's animation frame paces the loop. No simulated infinite loop: this
    // returns and the runtime stays alive for the callbacks.
    emscripten_set_main_loop_arg([](void* self) { static_cast<WebPlatform*>(self)->Tick(); }, this,
                                 0, 0);
}

void WebPlatform::Wake() {
    ClearWakeTimer();
    if (!gPaused || !gRunning) return;
    gPaused = false;
    emscripten_resume_main_loop();
}

void WebPlatform::Rest(double seconds) {
    gPaused = true;
    emscripten_pause_main_loop();
    if (std::isfinite(seconds)) {
        // Rounded up to the millisecond, so that what the wait is for has fallen due.
        const double ms = std::clamp(std::ceil(seconds * 1000.0), 0.0, 86400000.0);
        gWakeTimer = emscripten_set_timeout(
            [](void*) {
                gWakeTimer = 0;
                Wake();
            },
            ms, nullptr);
    }
}

bool WebPlatform::Sounding() {
    DeferredAudio* deferred = deferredAudio();
    if (!deferred || !deferred->started()) return false;
    auto* sdl = dynamic_cast<MixerAudio*>(deferred->backend());
    if (!sdl || !sdl->DeviceOpen()) return false;
    // Channel 0 is the music's, playing even while paused: the music counts only sounding.
    return Mix_Playing(-1) - Mix_Playing(0) > 0 || sdl->MusicSounding();
}

void WebPlatform::Tick() {
    const double start = emscripten_get_now();
    const bool running = frame_();
    ++gTicks;
    const double spent = emscripten_get_now() - start;
    NoteFrame(spent);
    if (!firstFrameDone_) {
        firstFrameDone_ = true;
        // Where the start-up time goes, for the developer's console.
        if (log_)
            log_->Write("web: app built in " + std::to_string(std::lround(runFrom_ - createdAt_)) +
                        " ms, first frame drawn " + std::to_string(std::lround(spent)) + " ms");
        EM_ASM({
            if (Module.tdFirstFrame) Module.tdFirstFrame();
        });
    }
    if (!running) {
        gRunning = nullptr;
        ClearWakeTimer();
        emscripten_cancel_main_loop();
        EM_ASM({
            if (Module.tdStopped) Module.tdStopped();
        });
        return;
    }
    // The frame that answered the first touch is on screen: now the audio context is
    // made (tens of milliseconds), within the page's user activation.
    DeferredAudio* deferred = deferredAudio();
    if (gTouched && deferred && !deferred->started()) {
        const double from = emscripten_get_now();
        deferred->Start();
        if (log_)
            log_->Write("web: sound started in " +
                        std::to_string(std::lround(emscripten_get_now() - from)) + " ms");
    }
    if (Sounding())
        EM_ASM({
            if (Module.tdAudioSounding) Module.tdAudioSounding();
        });
    const double rest = restFor_ ? restFor_() : -1.0;
    if (rest >= 0 || std::isinf(rest)) Rest(rest);
}

void WebPlatform::SaveDataFolder() {
    EM_ASM({
        if (Module.tdStoreWritten) Module.tdStoreWritten();
    });
}

void WebPlatform::ReportFailure(const std::string& why) {
    EM_ASM(
        {
            if (Module.tdFailed) Module.tdFailed(UTF8ToString($0));
        },
        why.c_str());
}

std::string WebPlatform::QueryValue(const std::string& name) {
    // A pointer into the module's memory; wasm32 pointers fit an int.
    char* value = reinterpret_cast<char*>(static_cast<intptr_t>(EM_ASM_INT(
        {
            const v = new URLSearchParams(location.search).get(UTF8ToString($0)) || "";
            const n = lengthBytesUTF8(v) + 1;
            const p = _malloc(n);
            stringToUTF8(v, p, n);
            return p;
        },
        name.c_str())));
    std::string out = value ? value : "";
    free(value);
    return out;
}

void WebPlatform::Warn(const std::string& line) {
    EM_ASM({ console.warn("tessadot: " + UTF8ToString($0)); }, line.c_str());
}

}  // namespace engine

extern "C" {

// Median time of the recent frame callbacks in milliseconds, and how many there were.
EMSCRIPTEN_KEEPALIVE double td_frame_median_ms() {
    using engine::gFrameMs;
    if (gFrameMs.empty()) return -1;
    std::vector<double> v = gFrameMs;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}
EMSCRIPTEN_KEEPALIVE int td_frame_count() {
    return static_cast<int>(engine::gFrameMs.size());
}

// Frame callbacks run so far: the page's own lookers skip their look while it stands.
EMSCRIPTEN_KEEPALIVE unsigned td_frames_run() {
    return engine::gTicks;
}

// The page's input listeners: wake a resting game; the player has touched the page.
EMSCRIPTEN_KEEPALIVE void td_wake() {
    engine::WebPlatform::Wake();
}
EMSCRIPTEN_KEEPALIVE void td_touched() {
    engine::gTouched = true;
    engine::WebPlatform::Wake();
}
// 1 while an effect or the music sounds (the page suspends the audio context otherwise).
EMSCRIPTEN_KEEPALIVE int td_sounding() {
    return engine::gRunning && engine::gRunning->Sounding() ? 1 : 0;
}

}  // extern "C"
