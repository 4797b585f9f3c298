#include "platform/web/web_platform.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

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

WebPlatform::WebPlatform(int width, int height)
    : WindowPlatform(VideoPrepared(width), height, Folders{"/data", "/assets"}, false),
      createdAt_(gCreatedAt) {}

bool WebPlatform::Start(Log& log, const Theme& theme, std::string& error) {
    log_ = &log;
    return WindowPlatform::Start(log, theme, error);
}

void WebPlatform::RunFrames(std::function<bool()> frame) {
    frame_ = std::move(frame);
    runFrom_ = emscripten_get_now();
    // 0: the browser's animation frame paces the loop. No simulated infinite loop: this
    // returns and the runtime stays alive for the callbacks.
    emscripten_set_main_loop_arg([](void* self) { static_cast<WebPlatform*>(self)->Tick(); }, this,
                                 0, 0);
}

void WebPlatform::Tick() {
    const double start = emscripten_get_now();
    const bool running = frame_();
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
        emscripten_cancel_main_loop();
        EM_ASM({
            if (Module.tdStopped) Module.tdStopped();
        });
    }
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

}  // extern "C"
