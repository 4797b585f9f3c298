// The board controller's part of the switches that make the game playable by everyone.
#include "board/board_item.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "screens/access_prefs.h"
#include "screens/style_tables.h"
#include "screens/ui_manager.h"

namespace game {

void GameManager::ReadAccessSettings() {
    engine::Engine* e = engine();
    IsColorAidOn = access::StoredColorAid(e);
    IsDarkOn = access::StoredDark(e);
    IsVibrateOn = access::StoredVibrate(e);
    IsReducedMotionOn = access::StoredReducedMotion(e);
    if (e) e->reducedMotion = IsReducedMotionOn;
    // Must follow the reads above, because ApplyTheme takes the palette from IsDarkOn and would
    // otherwise apply the previous value.
    ApplyTheme();
    if (UiManager* ui = UiManager::instance) ui->ShowAccessIcons();
}

void GameManager::ApplyTheme() {
    theme::Apply(engine(), IsDarkOn);
    // Empty slots are skipped, and before a board is built the list has no columns, so the theme
    // can be applied without cells.
    for (auto& column : BoardItemList)
        for (BoardItem* item : column)
            if (item) item->RepaintHint();
}

void GameManager::RefreshColorAid() {
    for (auto& column : BoardItemList)
        for (BoardItem* item : column)
            if (item) item->RefreshColorAid();
    // Runs once after the whole pass, even when no cell was there to refresh.
    MarkChanged();
}

}  // namespace game
