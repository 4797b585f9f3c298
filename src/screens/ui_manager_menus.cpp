#include <algorithm>
#include <cmath>

#include "board/game_manager.h"
#include "screens/keys.h"
#include "screens/level_btn.h"
#include "screens/ui_helpers.h"
#include "screens/ui_manager.h"
#include "services/log_manager.h"
#include "sound/sound_manager.h"

namespace game {

using ui::Diagnostic;
using ui::PlayAnim;
using ui::ReadableOn;
using ui::ScoreText;
using ui::SetClickable;
using ui::SetPicture;
using ui::SetText;
using ui::Show;
using ui::Tint;

void UiManager::RegisterMenuMethods() {}

// ---- menus ------------------------------------------------------------------------------

void UiManager::InitLevelBtnsScrollView() {
    if (!pLevelBtn || !LevelBtnsContent) {
        Diagnostic("UiManager: no level button template; the level list stays empty");
        return;
    }
    for (int32_t i = 0; i < kLevelButtons; ++i) {
        engine::Node* n = engine::Get().Instantiate(pLevelBtn, {0, 0, 0}, LevelBtnsContent);
        if (!n) continue;
        n->scale = {1, 1, 1};
        LevelBtn* btn = n->GetBehaviour<LevelBtn>();
        if (!btn) continue;
        btn->SetBtnLevelNum(i);
        LevelBtnList.push_back(btn);
    }
    Show(LevelBtnsScrollView, false);
}

void UiManager::ResetMenu() {
    TempMapNum = keys::ReadMapNum();
    ResetLevelBtnsLooks();
}

void UiManager::ResetLevelBtnsLooks() {
    for (LevelBtn* btn : LevelBtnList)
        if (btn) btn->SetColor(TempMapNum);
}

void UiManager::SelectMap(int32_t n) {
    TempMapNum = n;
    ResetLevelBtnsLooks();
    SetText(MapBgTitle, "Levels");
    IsSelectingMap = false;
    Show(LevelBtnsScrollView, true);
    const bool known = n >= 0 && n < static_cast<int32_t>(MapDotNumsList.size());
    SetText(MapDotsNumTxt, known ? std::to_string(MapDotNumsList[n]) + " dots" : "");
    SetText(MapNameTxt, MapName(n));
    if (MapNameTxt && MapNameTxt->label) MapNameTxt->label->color = MapColor(n);
}

void UiManager::ClickContinueBtn() {
    if (IsSelectingMap) {
        SelectMap(TempMapNum);
        LogEvent("ClickMapsConBtn", "");
    } else {
        Show(MapsBg, false);
        if (GameManager::instance) TempMapNum = GameManager::instance->MapNum;
        LogEvent("ClickLevelsBtn", "");
    }
}

void UiManager::ClickBackBtn() {
    GameManager* gm = GameManager::instance;
    if (gm && gm->TutorialNum != -1) {
        Show(FirstBg, true);
        return;
    }
    LogEvent("ClickGameBackBtn", "");
    SelectMap(TempMapNum);
    Show(MapsBg, true);
    Show(ContinueBtn, true);
    SetSettingView(false);
}

void UiManager::ClickMapBtn() {
    // The map list itself belongs to the menus; until it is there the game screen's map
    // button opens the current map's level list.
    Show(MapsBg, true);
    SelectMap(TempMapNum);
    Show(ContinueBtn, true);
    IsSelectingMap = false;
    LogLevelEvent("ClickSelectMapBtn", "");
}

void UiManager::FClickContinueBtn() {
    LogEvent("FClickContinueBtn", "");
    Show(FirstBg, false);
    Show(MapsBg, false);
    Show(RuleBg, false);
    if (GameManager::instance) GameManager::instance->LoadTheGame(-1);
}

}  // namespace game
