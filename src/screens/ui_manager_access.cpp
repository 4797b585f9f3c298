// The settings panels' four extra switches: the colour-blind aid, the dark theme,
// vibration and reduced motion. Each stores its own key the moment it is pressed; the
// board controller reads them all at scene start.
#include "board/game_manager.h"
#include "keys/keys.h"
#include "screens/ui_helpers.h"
#include "screens/ui_manager.h"

namespace game {

using namespace ui;

// Flips, redraws and saves four switches held as flags on the GameManager. Each press handler
// turns its flag over first, because ShowAccessIcons and the stored 1 or 0 both read the new value
// back from it. ShowAccessIcons repaints every pair of icons from the flags, so the two copies of
// a switch agree whichever one was pressed. With no GameManager, a press changes and stores
// nothing.
void UiManager::ShowAccessIcons() {
    const GameManager* gm = GameManager::instance;
    if (!gm) return;
    for (engine::Node* icon : {ColorAidBtnIcon, FColorAidBtnIcon})
        ShowSwitch(icon, gm->IsColorAidOn ? spColorAidOn : spColorAidOff, gm->IsColorAidOn);
    for (engine::Node* icon : {DarkBtnIcon, FDarkBtnIcon})
        ShowSwitch(icon, gm->IsDarkOn ? spDarkOn : spDarkOff, gm->IsDarkOn);
    for (engine::Node* icon : {VibrateBtnIcon, FVibrateBtnIcon})
        ShowSwitch(icon, gm->IsVibrateOn ? spVibrateOn : spVibrateOff, gm->IsVibrateOn);
    for (engine::Node* icon : {ReducedMotionBtnIcon, FReducedMotionBtnIcon})
        ShowSwitch(icon, gm->IsReducedMotionOn ? spReducedMotionOn : spReducedMotionOff,
                   gm->IsReducedMotionOn);
    MarkChanged();
}

void UiManager::ClickColorAidBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsColorAidOn = !gm->IsColorAidOn;
    ShowAccessIcons();
    keys::SetInt(engine(), keys::kIsColorAidOn, gm->IsColorAidOn ? 1 : 0);
    // Comes after the flip, so the refresh finds the new flag.
    gm->RefreshColorAid();
}

void UiManager::ClickDarkBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsDarkOn = !gm->IsDarkOn;
    ShowAccessIcons();
    keys::SetInt(engine(), keys::kIsDarkOn, gm->IsDarkOn ? 1 : 0);
    gm->ApplyTheme();
}

void UiManager::ClickVibrateBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsVibrateOn = !gm->IsVibrateOn;
    ShowAccessIcons();
    // The flag and its key are all that change here; no refresh call follows, unlike the colour
    // aid and the theme.
    keys::SetInt(engine(), keys::kIsVibrateOn, gm->IsVibrateOn ? 1 : 0);
}

void UiManager::ClickReducedMotionBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsReducedMotionOn = !gm->IsReducedMotionOn;
    ShowAccessIcons();
    keys::SetInt(engine(), keys::kIsReducedMotionOn, gm->IsReducedMotionOn ? 1 : 0);
    // The engine keeps its own copy of this flag, which would stay at the old value without this
    // line. With no engine only the copy is skipped; the GameManager's flag has already changed.
    if (engine::Engine* e = engine()) e->reducedMotion = gm->IsReducedMotionOn;
}

}  // namespace game
