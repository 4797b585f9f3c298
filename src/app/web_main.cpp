// tessadot in the browser: the browser's animation frames drive App::Frame(), and the
// store's file lives in IndexedDB.
//
// The page's pre-js (web/pre.js) mounts IndexedDB at /data and copies it in before main()
// runs, so the store reads the saved progress on its first key. Every completed write of
// the store asks the page to copy the folder back (Module.tdStoreWritten), which coalesces
// the copies and flushes a pending one when the page is hidden or closed.
//
// The functions exported below let the page and its tests read the game's state; they
// only read, and every touch still goes through the browser's own mouse and touch events.
#include <SDL.h>
#include <emscripten/emscripten.h>

// EM_ASM names its arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "board/board_dump.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/store.h"

namespace {

app::App* gApp = nullptr;
// Time spent inside the last frame callbacks, for the page's own frame budget.
std::vector<double> gFrameMs;
size_t gFrameNext = 0;
constexpr size_t kFrameWindow = 600;
bool gFirstFrameDone = false;
double gMainStart = 0;
double gAppBuilt = 0;

void Tick(void*) {
    const double start = emscripten_get_now();
    const bool running = gApp->Frame();
    const double spent = emscripten_get_now() - start;
    if (gFrameMs.size() < kFrameWindow) {
        gFrameMs.push_back(spent);
    } else {
        gFrameMs[gFrameNext] = spent;
        gFrameNext = (gFrameNext + 1) % kFrameWindow;
    }
    if (!gFirstFrameDone) {
        gFirstFrameDone = true;
        // Where the start-up time goes, for the developer's console.
        gApp->log().Write("web: app built in " +
                          std::to_string(std::lround(gAppBuilt - gMainStart)) +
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

std::string gState;

}  // namespace

extern "C" {

// {"scene":N,"tutorialNum":N,"isGameEnable":bool,"screen":[w,h],"board":...}
EMSCRIPTEN_KEEPALIVE const char* td_state_json() {
    gState = "null";
    if (!gApp || !gApp->ok()) return gState.c_str();
    engine::Engine& eng = gApp->engine();
    const game::GameManager* gm = game::GameManager::instance;
    gState = "{\"scene\":" + std::to_string(eng.sceneIndex()) +
             ",\"tutorialNum\":" + std::to_string(gm ? gm->TutorialNum : -1) +
             ",\"isGameEnable\":" + ((gm && gm->IsGameEnable) ? "true" : "false") +
             ",\"screen\":[" + std::to_string(eng.screenWidth()) + "," +
             std::to_string(eng.screenHeight()) + "],\"board\":" + game::DumpBoardJson() + "}";
    return gState.c_str();
}

// Drawable-pixel centre of a board cell, or -1 when there is no such cell.
EMSCRIPTEN_KEEPALIVE double td_cell_x(int cx, int cy) {
    engine::Vec2 px;
    return game::CellScreenCentre(cx, cy, px) ? px.x : -1.0;
}
EMSCRIPTEN_KEEPALIVE double td_cell_y(int cx, int cy) {
    engine::Vec2 px;
    return game::CellScreenCentre(cx, cy, px) ? px.y : -1.0;
}

// Drawable-pixel centre of a shown scene object by member name, or -1 when none is shown.
EMSCRIPTEN_KEEPALIVE double td_member_x(const char* name) {
    if (!gApp) return -1;
    engine::Node* n = gApp->engine().FindShownMember(name);
    return n ? gApp->engine().NodeScreenCentre(*n).x : -1.0;
}
EMSCRIPTEN_KEEPALIVE double td_member_y(const char* name) {
    if (!gApp) return -1;
    engine::Node* n = gApp->engine().FindShownMember(name);
    return n ? gApp->engine().NodeScreenCentre(*n).y : -1.0;
}

// Median time of the recent frame callbacks in milliseconds, and how many there were.
EMSCRIPTEN_KEEPALIVE double td_frame_median_ms() {
    if (gFrameMs.empty()) return -1;
    std::vector<double> v = gFrameMs;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}
EMSCRIPTEN_KEEPALIVE int td_frame_count() {
    return static_cast<int>(gFrameMs.size());
}

}  // extern "C"

int main() {
    gMainStart = emscripten_get_now();
    app::Options options;
    // The IndexedDB mount of web/pre.js, already filled from the browser's database.
    options.dataDir = "/data";
    options.assetDir = "/assets";
    // The board is flat 2D: no depth or stencil buffer to create at the device's full
    // pixel size (attributes are only taken while video is up; the window's own start of
    // video then just counts up).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    }
    static std::unique_ptr<app::App> game;
    game = std::make_unique<app::App>(options);
    gApp = game.get();
    gAppBuilt = emscripten_get_now();
    if (!game->ok()) {
        EM_ASM(
            {
                if (Module.tdFailed) Module.tdFailed(UTF8ToString($0));
            },
            game->error().c_str());
        return 1;
    }
    game->store().SetOnWritten([] {
        EM_ASM({
            if (Module.tdStoreWritten) Module.tdStoreWritten();
        });
    });
    // The start-up scene has already written its keys while the app was built.
    EM_ASM({
        if (Module.tdStoreWritten) Module.tdStoreWritten();
    });
    // 0: the browser's animation frame paces the loop. No simulated infinite loop: main
    // returns and the runtime stays alive for the callbacks.
    emscripten_set_main_loop_arg(Tick, nullptr, 0, 0);
    return 0;
}
