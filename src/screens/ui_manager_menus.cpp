/*
 * Builds the map and level button lists and moves the player between the first screen, the map
 * list, the level list and the board. The map being browsed is kept in TempMapNum, apart from the
 * map in play, and ResetLevelBtnsLooks repaints the level list from it. SelectMap and
 * ShowMapSelectBg swap the two lists, while the handlers for Continue and for leaving the level
 * list choose their branch by IsSelectingMap. DotsImgList has to be filled before a map's dot
 * picture can appear, because each use checks the map number against its size.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "board/game_manager.h"
#include "content/cells.h"
#include "content/map_data.h"
#include "engine/log.h"
#include "engine/url.h"
#include "keys/keys.h"
#include "screens/level_btn.h"
#include "screens/map_btn.h"
#include "screens/scene_screens.h"
#include "screens/tutorial_mask.h"
#include "screens/ui_helpers.h"
#include "screens/ui_manager.h"
#include "services/game_settings.h"
#include "services/log_manager.h"
#include "sound/sound_manager.h"

namespace game {

using ui::Diagnostic;
using ui::PlayAnim;
using ui::SetPicture;
using ui::SetText;
using ui::Show;

namespace {

// Arrivals of the menu screens and lists; scene content, so a test scene may lack them.
constexpr const char* kMapsBgShow = "MapsBgShow";
constexpr const char* kListShow = "ListShow";

// Shows a node and plays its arrival state if it was hidden. A null node is ignored, and a node
// without an animator, or without that state, simply appears.
void ShowWith(engine::Node* n, const char* state) {
    if (!n) return;
    // Read before SetActive, because afterwards an arriving node could not be told from one
    // already in view.
    const bool wasShown = n->active();
    n->SetActive(true);
    // Only an arrival eases in: a screen already in view keeps still.
    if (!wasShown && n->animator() && n->animator()->HasState(state))
        n->EditAnimator()->Play(state);
}

}  // namespace

// The menu handlers here start no delayed calls by name, so there is nothing to register, unlike
// in RegisterTutorialMethods.
void UiManager::RegisterMenuMethods() {}

// ---- map pictures -------------------------------------------------------------------------

void UiManager::FillDotsImgList() {
    // Each map's shape is the shape of its boards: the cells of its first level that lie
    // inside the shape (colour type 9 is outside).
    const auto& colours = content::MapData::BoardInitColorTypes3;
    for (size_t map = 0; map < colours.size(); ++map) {
        std::string rows;
        // A map without levels still gets a picture, made from an empty string, so that the
        // position in DotsImgList stays equal to the map number.
        if (!colours[map].empty()) {
            // Rows are joined by '/', put before each row once there is text. For example, the
            // rows {9, 1, 9} and {1, 1, 1} become ".o./ooo".
            for (const content::Row& row : colours[map].front()) {
                if (!rows.empty()) rows.push_back('/');
                for (int32_t cell : row) rows.push_back(cell == content::kOutsideColor ? '.' : 'o');
            }
        }
        // Appends without clearing, so a second call would add the whole set again behind the
        // first.
        DotsImgList.push_back(engine::Picture::MakeDotGrid(rows));
    }
}

// ---- menus ------------------------------------------------------------------------------

void UiManager::InitMapBtnsScrollView() {
    if (!pMapBtn || !MapBtnsContent || !engine()) {
        Diagnostic(engine(), "UiManager: no map button template; the map list stays empty");
        return;
    }
    // A button that can't be made, or that lacks its behaviour, is skipped, so MapBtnList may be
    // shorter than the map count. Each button therefore carries its own number instead of relying
    // on its place in the list.
    for (int32_t i = 0; i < keys::kMapCount; ++i) {
        engine::Node* n = engine()->Instantiate(pMapBtn, {0, 0, 0}, MapBtnsContent);
        if (!n) continue;
        n->SetScale({1, 1, 1});
        game::MapBtn* btn = n->GetBehaviour<game::MapBtn>();
        if (!btn) continue;
        btn->SetMapBtnNum(i);
        MapBtnList.push_back(btn);
    }
}

void UiManager::InitLevelBtnsScrollView() {
    if (!pLevelBtn || !LevelBtnsContent || !engine()) {
        Diagnostic(engine(), "UiManager: no level button template; the level list stays empty");
        return;
    }
    for (int32_t i = 0; i < kLevelButtons; ++i) {
        engine::Node* n = engine()->Instantiate(pLevelBtn, {0, 0, 0}, LevelBtnsContent);
        if (!n) continue;
        n->SetScale({1, 1, 1});
        LevelBtn* btn = n->GetBehaviour<LevelBtn>();
        if (!btn) continue;
        // Levels are numbered from 0 here, as the maps are.
        btn->SetBtnLevelNum(i);
        LevelBtnList.push_back(btn);
    }
    // The level list and its info panel start hidden; SelectMap brings them in once a map is
    // chosen.
    Show(LevelBtnsScrollView, false);
    // Needs DotsImgList to be filled already. Otherwise the picture is left as it is until
    // ResetLevelBtnsLooks sets it.
    if (TempMapNum >= 0 && TempMapNum < static_cast<int32_t>(DotsImgList.size()))
        SetPicture(MapDotsView, DotsImgList[TempMapNum]);
    Show(MapInfoView, false);
}

// Goes back to the stored map number, dropping a map that was only browsed, and repaints the level
// list to match.
void UiManager::ResetMenu() {
    TempMapNum = keys::ReadMapNum(engine());
    ResetLevelBtnsLooks();
}

void UiManager::ResetLevelBtnsLooks() {
    for (LevelBtn* btn : LevelBtnList)
        if (btn) btn->SetColor(TempMapNum);
    // A map number outside the list keeps the previous picture, but the tint below is still
    // applied.
    if (TempMapNum >= 0 && TempMapNum < static_cast<int32_t>(DotsImgList.size()))
        SetPicture(MapDotsView, DotsImgList[TempMapNum]);
    ui::Tint(MapDotsView, MapColor(TempMapNum));
}

// Opens the level list of map n. No board is loaded here; only the browsed map changes.
void UiManager::SelectMap(int32_t n) {
    TempMapNum = n;
    ResetLevelBtnsLooks();
    SetText(MapBgTitle, "Levels");
    IsSelectingMap = false;
    ShowWith(LevelBtnsScrollView, kListShow);
    ShowWith(MapInfoView, kListShow);
    FitLevelGrid(this);
    // A fresh list opens at its top.
    if (LevelBtnsScrollView && LevelBtnsScrollView->scroll()) {
        LevelBtnsScrollView->EditScroll()->offset = 0;
        // Speed left over from an earlier fling would otherwise carry the list away from its top.
        LevelBtnsScrollView->EditScroll()->velocity = 0;
    }
    // Guards the lookup below. With 61 stored for map n the text is "61 dots"; for a number
    // outside the list it is blank.
    const bool known = n >= 0 && n < static_cast<int32_t>(MapDotNumsList.size());
    SetText(MapDotsNumTxt, known ? std::to_string(MapDotNumsList[n]) + " dots" : "");
    SetText(MapNameTxt, MapName(n));
    Show(MapBtnsScrollView, false);
}

void UiManager::ShowContinueBtn(bool on) {
    Show(ContinueBtn, on);
    // The lists make room for the button, or take the room back, before the grid is fitted to
    // them.
    KeepListsAbove(this, on);
    FitLevelGrid(this);  // the level list's height changed with its bottom edge
}

void UiManager::OnCanvasResized() {
    FitLevelGrid(this);
}

void UiManager::ShowMapSelectBg() {
    SetText(MapBgTitle, "Maps");
    Show(LevelBtnsScrollView, false);
    Show(MapInfoView, false);
    ShowWith(MapBtnsScrollView, kListShow);
    ShowContinueBtn(true);
    // Levels may have been passed since the list was last in view, so each button reads its count
    // again.
    for (game::MapBtn* btn : MapBtnList)
        if (btn) btn->ReloadPassedNum();
}

// Goes one step back: from choosing a map to the first screen, or from the levels to the map list.
// The first screen comes up without the maps screen being hidden.
void UiManager::ClickLevelsBackBtn() {
    if (IsSelectingMap) {
        LogEvent("ClickMapsBackBtn", "");
        ShowWith(FirstBg, "FirstBgBack");
    } else {
        LogEvent("ClickLevelsBackBtn", "");
        IsSelectingMap = true;
        ShowMapSelectBg();
    }
}

void UiManager::ClickContinueBtn() {
    if (IsSelectingMap) {
        // No map was tapped, so the levels of the map browsed last are opened.
        SelectMap(TempMapNum);
        LogEvent("ClickMapsConBtn", "");
    } else {
        Show(MapsBg, false);
        GameManager* gm = GameManager::instance;
        // With no board built in this run the game screen beneath is empty: the stored
        // level comes up, as from the first screen's Continue.
        if (gm && boardLoads_ == 0) gm->LoadTheGame(-1);
        // Read after any load, so that the menu follows the map the game holds by then and not one
        // that was merely browsed.
        if (gm) TempMapNum = gm->MapNum;
        LogEvent("ClickLevelsBtn", "");
    }
}

// Leaves the board by one of three ways: to the daily screen, to the first screen during the
// tutorial, or to the level list of the browsed map. Daily play is tested first, and without a
// game manager the last way is taken.
void UiManager::ClickBackBtn() {
    GameManager* gm = GameManager::instance;
    if (gm && gm->IsDaily) {
        ShowDailyScreen();
        SetSettingView(false);
        return;
    }
    if (gm && gm->TutorialNum != -1) {
        ShowWith(FirstBg, "FirstBgBack");
        return;
    }
    LogEvent("ClickGameBackBtn", "");
    SelectMap(TempMapNum);
    ShowWith(MapsBg, kMapsBgShow);
    ShowContinueBtn(true);
    SetSettingView(false);
}

void UiManager::ClickMapBtn() {
    ShowMapSelectBg();
    ShowWith(MapsBg, kMapsBgShow);
    // With the flag false, the next Continue press takes the branch that hides the maps screen and
    // returns to the board.
    IsSelectingMap = false;
    LogLevelEvent("ClickSelectMapBtn", "");
}

// ---- first screen ---------------------------------------------------------------------------

void UiManager::FClickContinueBtn() {
    LogEvent("FClickContinueBtn", "");
    Show(FSettingView, false);
    Show(FirstBg, false);
    Show(MapsBg, false);
    Show(MapBtnsScrollView, false);
    Show(RuleBg, false);
    // Called after the menu layers are hidden; -1 asks for the stored level, whereas the tutorial
    // button passes 0.
    if (GameManager::instance) GameManager::instance->LoadTheGame(-1);
}

void UiManager::FClickNewGameBtn() {
    LogEvent("FClickNewGameBtn", "");
    Show(FSettingView, false);
    Show(FirstBg, false);
    // The maps screen may have stayed shown beneath the first screen; either way it comes
    // into view now, so it eases in.
    Show(MapsBg, true);
    PlayAnim(MapsBg, kMapsBgShow);
    Show(MapBtnsScrollView, true);
    Show(RuleBg, false);
}

void UiManager::FClickTutorialBtn() {
    LogEvent("FClickTutorialBtn", "");
    // Puts the mask's animation into its "Empty" state before the tutorial level is loaded.
    if (mTutorialMask) PlayAnim(mTutorialMask->node, "Empty");
    Show(FSettingView, false);
    Show(FirstBg, false);
    Show(MapsBg, false);
    Show(RuleBg, false);
    if (GameManager::instance) GameManager::instance->LoadTheGame(0);
}

void UiManager::FClickSettingBtn() {
    LogEvent("FClickSettingBtn", "");
    // A second press closes the panel again, as the game screen's settings button does.
    if (FSettingView && FSettingView->active()) {
        Show(FSettingView, false);
        return;
    }
    // The icons are set before the panel appears, so it opens with the current sound and music
    // state. Without a manager they stay as they were.
    if (GameManager* gm = GameManager::instance) {
        ShowSoundIcons(gm->IsSoundOn);
        ShowMusicIcons(gm->IsMusicOn);
    }
    ShowWith(FSettingView, "FSettingViewShow");
}

void UiManager::FClickMoreGameBtn() {
    LogEvent("FClickMoreGameBtn", "");
    Show(FSettingView, false);
    const engine::Engine* e = engine();
    // Both services are dereferenced in the call below, so each must be present, as well as the
    // engine.
    if (!e || !e->platform.url || !e->platform.log) {
        Diagnostic(e, "UiManager: no way to open the store page here");
        return;
    }
    engine::OpenUrl(*e->platform.url, *e->platform.log,
                    settings::Get(e, settings::kMoreGamesUrl, settings::kMoreGamesUrlDefault));
}

}  // namespace game
