// tessadot in the browser: the browser bundle's animation frames drive App::Frame(), and
// the store's file lives in IndexedDB.
//
// The page's pre-js (web/pre.js) mounts IndexedDB at /data and copies it in before main()
// runs, so the store reads the saved progress on its first key. Every completed write of
// the store hands the folder back to IndexedDB (Module.tdStoreWritten) in one transaction
// issued before the write returns.
//
// The functions exported below let the page and its tests read the game's state; they
// only read, and every touch still goes through the browser's own mouse and touch events.
// The exceptions: the accessibility layer's press on a control, which goes through the
// same touch path as the keys' press on it, and the system's theme and motion settings
// (td_system_prefs), which the page hands on when they change.
#include <emscripten/emscripten.h>

// EM_ASM names its arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "app/app.h"
#include "board/board_dump.h"
#include "board/game_manager.h"
#include "content/daily.h"
#include "content/dump.h"
#include "engine/engine.h"
#include "engine/store.h"
#include "platform/web/web_platform.h"
#include "screens/access_prefs.h"
#include "screens/key_input.h"
#include "screens/ui_manager.h"

namespace {

app::App* gApp = nullptr;
std::string gState;
int gPageDark = -1;  // the theme the page's own colours were last given

// The page's colours (its background, the browser's bar) follow the game's theme.
void TellPageTheme() {
    const engine::Color c = gApp->engine().clearColor;
    const int dark = c.r + c.g + c.b < 3 * 128 ? 1 : 0;
    if (dark == gPageDark) return;
    gPageDark = dark;
    EM_ASM(
        {
            if (Module.tdTheme) Module.tdTheme($0 == 1);
        },
        dark);
}

}  // namespace

extern "C" {

// {"scene":N,"tutorialNum":N,"isGameEnable":bool,"screen":[w,h],"dark":bool (the theme on
// screen),"reducedMotion":bool,"board":...,"focus":...}
EMSCRIPTEN_KEEPALIVE const char* td_state_json() {
    gState = "null";
    if (!gApp || !gApp->ok()) return gState.c_str();
    engine::Engine& eng = gApp->engine();
    const game::GameManager* gm = game::GameManager::instance;
    gState = "{\"scene\":" + std::to_string(eng.sceneIndex()) +
             ",\"tutorialNum\":" + std::to_string(gm ? gm->TutorialNum : -1) +
             ",\"isGameEnable\":" + ((gm && gm->IsGameEnable) ? "true" : "false") +
             ",\"screen\":[" + std::to_string(eng.screenWidth()) + "," +
             std::to_string(eng.screenHeight()) +
             "],\"dark\":" + (gPageDark == 1 ? "true" : "false") +
             ",\"reducedMotion\":" + (eng.reducedMotion ? "true" : "false") +
             ",\"board\":" + game::DumpBoardJson() + ",\"focus\":" + game::FocusJson(eng) + "}";
    return gState.c_str();
}

// 1 while a board is being played (the game screen's bar is up and the board takes
// touches): the page holds back what would interrupt it.
EMSCRIPTEN_KEEPALIVE int td_in_level() {
    const game::GameManager* gm = game::GameManager::instance;
    if (!gApp || !gApp->ok() || gApp->engine().sceneIndex() != 1 || !gm || !gm->IsGameEnable)
        return 0;
    const engine::Engine& eng = gApp->engine();
    const engine::Node* bar = eng.FindShownMember("SettingBtn");
    const engine::Node* cover = eng.TopCover();
    // Beneath a cover (the first screen, a menu) nobody is playing it.
    return bar && (!cover || !eng.IsBeneath(*bar, *cover)) ? 1 : 0;
}

// The system's theme or motion preference changed: followed where no switch is stored.
EMSCRIPTEN_KEEPALIVE void td_system_prefs(int dark, int motion) {
    if (!gApp || !gApp->ok()) return;
    engine::Engine& eng = gApp->engine();
    eng.platform.prefersDarkTheme = dark;
    eng.platform.prefersReducedMotion = motion;
    if (game::GameManager::instance)
        game::GameManager::instance->ReadAccessSettings();
    else
        game::access::ApplyStoredLook(eng);
    eng.MarkChanged();
    engine::WebPlatform::Wake();
}

// The daily board of "YYYY-MM-DD" as `tessadot --dump-daily` prints it ("" for a bad date),
// and the board of the game screen's daily or coded board ("" when it plays none).
EMSCRIPTEN_KEEPALIVE const char* td_daily_json(const char* date) {
    gState.clear();
    const auto d = content::daily::ParseDate(date ? date : "");
    if (!d) return gState.c_str();
    std::ostringstream out;
    content::WriteBoardJson(
        out, content::daily::MakeBoard(content::daily::DailyRef(content::daily::DayNumber(*d))),
        content::daily::FormatDate(*d));
    gState = out.str();
    return gState.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* td_playing_code() {
    const game::GameManager* gm = game::GameManager::instance;
    gState = gm && gm->IsDaily ? content::daily::EncodeCode(gm->DailyBoard.ref) : "";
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

// The page's accessibility layer: the top screen's controls and what it shows now
// (game::AccessJson), and a press on one of those controls.
EMSCRIPTEN_KEEPALIVE const char* td_access_json() {
    gState = gApp && gApp->ok() ? game::AccessJson(gApp->engine()) : "null";
    return gState.c_str();
}
EMSCRIPTEN_KEEPALIVE int td_access_press(int index) {
    // The press reaches the game in its next frame, which a resting page must run.
    engine::WebPlatform::Wake();
    return gApp && gApp->ok() && game::PressStop(gApp->engine(), index) ? 1 : 0;
}

}  // extern "C"

int main() {
    app::Options options;
    // "?board=CODE" opens that board; a bad code is told on the console and the game
    // starts as usual.
    const std::string code = engine::WebPlatform::QueryValue("board");
    if (!code.empty()) {
        std::string why;
        if (content::daily::DecodeCode(code, &why))
            options.boardCode = code;
        else
            engine::WebPlatform::Warn("board code refused: " + why);
    }
    auto bundle = std::make_unique<engine::WebPlatform>(options.width, options.height);
    engine::WebPlatform* web = bundle.get();
    static std::unique_ptr<app::App> game;
    game = std::make_unique<app::App>(options, std::move(bundle));
    gApp = game.get();
    if (!game->ok()) {
        engine::WebPlatform::ReportFailure(game->error());
        return 1;
    }
    game->store().SetOnWritten([] { engine::WebPlatform::SaveDataFolder(); });
    // The start-up scene has already written its keys while the app was built.
    engine::WebPlatform::SaveDataFolder();
    web->RunFrames(
        [] {
            const bool running = gApp->Frame();
            if (running) TellPageTheme();
            return running;
        },
        [] { return gApp->resting() ? std::max(0.0, gApp->RestSeconds()) : -1.0; });
    return 0;
}
