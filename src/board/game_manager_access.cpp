// The board controller's part of the switches that make the game playable by everyone.
#include "board/board_item.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "screens/access_prefs.h"
#include "screens/theme.h"
#include "screens/ui_manager.h"

namespace game {

void GameManager::ReadAccessSettings() {
    IsColorAidOn = access::StoredColorAid();
    IsDarkOn = access::StoredDark();
    IsVibrateOn = access::StoredVibrate();
    IsReducedMotionOn = access::StoredReducedMotion();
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
