// The board controller's part of the switches that make the game playable by everyone.
#include "board/board_item.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "screens/keys.h"
#include "screens/theme.h"
#include "screens/ui_manager.h"

namespace game {

namespace {

// A stored 1 is on and anything else off, as for the sound switches; with nothing stored
// the system's preference decides when the platform knows it.
bool ReadSwitch(const char* key, bool fallback, int systemPreference) {
    const int32_t def = systemPreference >= 0 ? (systemPreference > 0 ? 1 : 0) : (fallback ? 1 : 0);
    return keys::GetInt(key, def) == 1;
}

}  // namespace

void GameManager::ReadAccessSettings() {
    const engine::Platform& platform = engine::Get().platform;
    IsColorAidOn = ReadSwitch(keys::kIsColorAidOn, false, -1);
    IsDarkOn = ReadSwitch(keys::kIsDarkOn, false, platform.prefersDarkTheme);
    IsVibrateOn = ReadSwitch(keys::kIsVibrateOn, true, -1);
    IsReducedMotionOn = ReadSwitch(keys::kIsReducedMotionOn, false, platform.prefersReducedMotion);
    engine::Get().reducedMotion = IsReducedMotionOn;
    theme::Apply(IsDarkOn);
    if (UiManager* ui = UiManager::instance) ui->ShowAccessIcons();
}

void GameManager::RefreshColorAid() {
    for (auto& column : BoardItemList)
        for (BoardItem* item : column)
            if (item) item->RefreshColorAid();
    engine::Get().dirty = true;
}

}  // namespace game
