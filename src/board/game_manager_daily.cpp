// The daily board and boards from a code on the game screen: built from the generated
// grids, hinted from their own solution, finished into the player's daily record.
#include <algorithm>

#include "board/board_item.h"
#include "board/game_manager.h"
#include "engine/clock.h"
#include "screens/daily_record.h"
#include "screens/ui_manager.h"

namespace game {

void GameManager::LoadDailyBoard(const content::daily::Board& board, int32_t day) {
    // The time runs from the board's first arrival: a restart keeps the clock going.
    const bool again = IsDaily && DailyBoard.ref == board.ref && DailyDay == day;
    DailyBoard = board;
    DailyDay = day;
    DailyHintPaths = 0;
    if (!again) DailyStartTime = engine() ? engine()->time() : 0;
    IsDaily = true;
    LoadBoard(-1);
}

void GameManager::FinishDaily() {
    IsGameEnable = false;
    DailySeconds = std::max(0.0, (engine() ? engine()->time() : 0) - DailyStartTime);
    if (DailyDay >= 0) {
        const engine::LocalClock* clock = engine() ? engine()->platform.clock : nullptr;
        const int32_t today = clock ? engine::LocalDayNumber(*clock) : DailyDay;
        // All five keys in one write.
        DailyRecord::Read(engine()).Solved(DailyDay, today).Write(engine());
    }
    PlayFinishWave();
    if (UiManager::instance) UiManager::instance->DailyFinish();
}

void GameManager::ShowDailyHint() {
    // Each press shows the first cells of one more path of the solution, longest first,
    // on the trail marks the catalogue's hints use.
    const auto& paths = DailyBoard.solution;
    if (DailyHintPaths < static_cast<int32_t>(paths.size())) ++DailyHintPaths;
    IsHintShow = DailyHintPaths > 0;
    for (int32_t i = 0; i < DailyHintPaths; ++i) {
        const levels::RootPath& path = paths[static_cast<size_t>(i)];
        const BoardItem* root =
            GetBoardItem({static_cast<float>(path.x), static_cast<float>(path.y)});
        const int32_t colour = root ? root->mColorType : 0;
        const size_t steps = std::min(path.codes.size(), static_cast<size_t>(kDailyHintSteps));
        engine::Vec2 p{static_cast<float>(path.x), static_cast<float>(path.y)};
        for (size_t s = 0; s <= steps; ++s) {
            BoardItem* cell = GetBoardItem(p);
            if (!cell) break;
            cell->SetHintStep(s < steps ? path.codes[s] : 0);
            cell->ShowHint(s == 0 ? -1 : colour);
            if (s == steps) break;
            switch (path.codes[s]) {
                case levels::kUp:
                    p.y += 1;
                    break;
                case levels::kDown:
                    p.y -= 1;
                    break;
                case levels::kLeft:
                    p.x -= 1;
                    break;
                default:
                    p.x += 1;
                    break;
            }
        }
    }
}

}  // namespace game
