// The settings panels' four extra switches: the colour-blind aid, the dark theme,
// vibration and reduced motion. Each stores its own key the moment it is pressed; the
// board controller reads them all at scene start.
#include "board/game_manager.h"
#include "keys/keys.h"
#include "screens/theme.h"
#include "screens/ui_helpers.h"
#include "screens/ui_manager.h"

namespace game {

using namespace ui;

void UiManager::ShowAccessIcons() {
    const GameManager* gm = GameManager::instance;
    if (!gm) return;
    for (engine::Node* icon : {ColorAidBtnIcon, FColorAidBtnIcon})
        SetPicture(icon, gm->IsColorAidOn ? spColorAidOn : spColorAidOff);
    for (engine::Node* icon : {DarkBtnIcon, FDarkBtnIcon})
        SetPicture(icon, gm->IsDarkOn ? spDarkOn : spDarkOff);
    for (engine::Node* icon : {VibrateBtnIcon, FVibrateBtnIcon})
        SetPicture(icon, gm->IsVibrateOn ? spVibrateOn : spVibrateOff);
    for (engine::Node* icon : {ReducedMotionBtnIcon, FReducedMotionBtnIcon})
        SetPicture(icon, gm->IsReducedMotionOn ? spReducedMotionOn : spReducedMotionOff);
    MarkChanged();
}

void UiManager::ClickColorAidBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsColorAidOn = !gm->IsColorAidOn;
    ShowAccessIcons();
    keys::SetInt(engine(), keys::kIsColorAidOn, gm->IsColorAidOn ? 1 : 0);
    gm->RefreshColorAid();
}

void UiManager::ClickDarkBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsDarkOn = !gm->IsDarkOn;
    ShowAccessIcons();
    keys::SetInt(engine(), keys::kIsDarkOn, gm->IsDarkOn ? 1 : 0);
    theme::Apply(engine(), gm->IsDarkOn);
}

void UiManager::ClickVibrateBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsVibrateOn = !gm->IsVibrateOn;
    ShowAccessIcons();
    keys::SetInt(engine(), keys::kIsVibrateOn, gm->IsVibrateOn ? 1 : 0);
}

void UiManager::ClickReducedMotionBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsReducedMotionOn = !gm->IsReducedMotionOn;
    ShowAccessIcons();
    keys::SetInt(engine(), keys::kIsReducedMotionOn, gm->IsReducedMotionOn ? 1 : 0);
    if (engine::Engine* e = engine()) e->reducedMotion = gm->IsReducedMotionOn;
}

}  // namespace game
