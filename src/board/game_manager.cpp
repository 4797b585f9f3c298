/*
 * Runs the number-path puzzle: builds the cells from level data, turns finger moves into steps of
 * a path, judges the board and saves progress. SetNowPosData names the path's head and empties the
 * record of changed cells; FingerMove then extends the path at NowPos or folds it back, and
 * SaveOldData files the record for Undo. A completed step or fold runs CheckBoard, and a step that
 * solves the board goes on to GameFinish. Cells are linked by position through PrePos and NextPos,
 * and the numbers along a path keep the same sum, which folding relies on.
 */
#include "board/game_manager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "board/board_item.h"
#include "board/board_templates.h"
#include "board/camera_controller.h"
#include "board/finger_line.h"
#include "content/cells.h"
#include "content/hint_data.h"
#include "content/look.h"
#include "content/map_data.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/single_instance.h"
#include "keys/keys.h"
#include "screens/level_btn.h"
#include "screens/ui_manager.h"
#include "services/log_manager.h"
#include "sound/sound_manager.h"

namespace game {

namespace {

std::string PosText(engine::Vec2 v) {
    return "(" + std::to_string(std::lround(v.x)) + ", " + std::to_string(std::lround(v.y)) + ")";
}

void PlaySound(const std::string& name) {
    if (SoundManager::instance) SoundManager::instance->Play(name);
}

}  // namespace

void BoardLog(const engine::Engine* engine, std::string_view line) {
    if (auto* log = engine ? engine->platform.log : nullptr) log->Write(line);
}

GameManager::GameManager() {
    IsGameEnable = true;
    IsBoardAllOne = true;
    NoneVec2 = engine::Vec2{-1, -1};
    OldDataLists.clear();
    LastOldDataList.clear();
    OldDataMap.clear();
}

GameManager::~GameManager() {
    // Only the registered controller clears the pointer, so a duplicate that goes away leaves the
    // live one reachable.
    if (instance == this) instance = nullptr;
}

void GameManager::Awake() {
    engine::ClaimInstance(instance, this, "GameManager");
}

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameManager::Start() {
    if (instance != this) return;  // a second controller that is going away
    NumSpriteList = {NumSprite0, NumSprite1, NumSprite2, NumSprite3, NumSprite4,
                     NumSprite5, NumSprite6, NumSprite7, NumSprite8, NumSprite9};
    ColorList.assign(std::begin(content::theme::kBoardColors),
                     std::end(content::theme::kBoardColors));
    // With nothing stored yet, sound starts on and music off.
    IsSoundOn = keys::GetInt(engine(), keys::kIsSoundOn, 1) == 1;
    IsMusicOn = keys::GetInt(engine(), keys::kIsMusicOn, 0) == 1;
    ReadAccessSettings();
    GameTimes = keys::GetInt(engine(), keys::kGameTimes, 0);
    UiManager* ui = UiManager::instance;
    if (ui) ui->ResetMenu();
    // Without the stored tutorial flag the game opens straight on tutorial board 0 with the menus
    // hidden.
    if (keys::GetInt(engine(), keys::kHasSeenTutorial, 0) != 0) {
        if (ui && ui->FirstBg) ui->FirstBg->SetActive(true);
    } else {
        LoadTheGame(0);
        if (ui) {
            if (ui->FirstBg) ui->FirstBg->SetActive(false);
            if (ui->RuleBg) ui->RuleBg->SetActive(false);
            if (ui->MapsBg) ui->MapsBg->SetActive(false);
        }
    }
}

// ---- construction and coordinates -----------------------------------------------------

void GameManager::LoadTheGame(int32_t _tutorialNum) {
    IsDaily = false;
    LoadBoard(_tutorialNum);
}

// Shared by every kind of board: -1 means no tutorial, and IsDaily must already be set by the
// caller because BuildTheBoard reads it. The camera comes after the build, since its fit uses the
// new BoardHeight.
void GameManager::LoadBoard(int32_t _tutorialNum) {
    TutorialNum = _tutorialNum;
    LevelNum = keys::ReadLevelNum(engine());
    MapNum = keys::ReadMapNum(engine());
    IsHintShow = false;
    IsGameEnable = true;
    NowPos = MasterPos = NoneVec2;
    PressPos = NoneVec2;  // its cell goes with the old board
    OldDataLists.clear();
    BuildTheBoard();
    if (UiManager::instance) UiManager::instance->LoadTheGame();
    if (CameraController::instance) CameraController::instance->ResetSceneWidth();
}

// The catalogue level is read first and then replaced for a tutorial or daily board, so MapNum and
// LevelNum must be valid indices in those cases too. A tutorial wins over the daily board.
void GameManager::BuildTheBoard() {
    BoardInitNums = content::MapData::BoardInitNums3[MapNum][LevelNum];
    BoardInitColorTypes = content::MapData::BoardInitColorTypes3[MapNum][LevelNum];
    if (TutorialNum != -1) {
        // Only tutorial board 0 exists; any other number would read past the catalogue.
        const auto& boards = content::MapData::TutorialBoard;
        const auto& colours = content::MapData::TutorialBoardColorTypes;
        size_t t = static_cast<size_t>(TutorialNum);
        if (TutorialNum < 0 || t >= std::size(boards) || t >= std::size(colours)) {
            BoardLog(engine(), "tutorial board " + std::to_string(TutorialNum) +
                                   " does not exist; using board 0");
            t = 0;
        }
        BoardInitNums = boards[t];
        BoardInitColorTypes = colours[t];
    } else if (IsDaily) {
        BoardInitNums = DailyBoard.nums;
        BoardInitColorTypes = DailyBoard.colors;
    }
    BuildCells();
}

void GameManager::BuildCells() {
    engine::Engine* e = engine();
    BoardInvalidNum = 0;
    BoardHeight = static_cast<int32_t>(BoardInitNums.size());
    BoardWidth = BoardHeight > 0 ? static_cast<int32_t>(BoardInitNums[0].size()) : 0;
    // Half the distance between the first and last cell centres: 5 columns give 2, 4 columns give
    // 1.5.
    StartX = (static_cast<float>(BoardWidth) - 1) * 0.5f;
    StartY = (static_cast<float>(BoardHeight) - 1) * 0.5f;

    // The old cells' nodes are destroyed before the list is emptied, because the list is what
    // leads to them here.
    for (auto& column : BoardItemList) {
        for (BoardItem* item : column)
            if (item && item->node && e) e->Destroy(item->node);
        column.clear();
    }
    BoardItemList.clear();

    if (!pBoardItem) {
        BoardLog(e, "GameManager has no cell template; the board stays empty");
        return;
    }
    // The list is stored by column, so a cell is found as BoardItemList[x][y].
    for (int32_t x = 0; x < BoardWidth; ++x) {
        std::vector<BoardItem*> column;
        for (int32_t y = 0; y < BoardHeight; ++y) {
            // The data's first row is the top of the board while y grows upwards, so rows are read
            // in reverse: with 5 rows, y 0 takes row 4 and y 4 takes row 0.
            const size_t r = static_cast<size_t>(BoardHeight - 1 - y);
            const size_t cx = static_cast<size_t>(x);
            const engine::Vec2 pos{static_cast<float>(x), static_cast<float>(y)};
            engine::Node* n = e ? e->Instantiate(pBoardItem, GetAbsPos(pos)) : nullptr;
            BoardItem* item = n ? n->GetBehaviour<BoardItem>() : nullptr;
            if (!item) {
                BoardLog(engine(), "the cell template made no BoardItem");
                // The empty slot keeps the cells above it at their own y index; GetBoardItem then
                // returns null for this place.
                column.push_back(nullptr);
                continue;
            }
            n->SetRotation(0);
            // A row shorter than the first one is filled up with number 0 and colour 0.
            const int32_t num = cx < BoardInitNums[r].size() ? BoardInitNums[r][cx] : 0;
            const int32_t colour =
                r < BoardInitColorTypes.size() && cx < BoardInitColorTypes[r].size()
                    ? BoardInitColorTypes[r][cx]
                    : 0;
            item->Pos = pos;
            // Any nonzero starting number marks the cell as a root.
            item->SetIsRoot(num != 0);
            item->SetNum(num, false);
            item->SetColorType(colour);
            item->SetIsValid(true, true, true, true, true);
            item->SetConnectType(0, 0);
            item->PrePos = item->NextPos = NoneVec2;
            column.push_back(item);
        }
        BoardItemList.push_back(std::move(column));
    }
}

// Returns null for a position off the board, so callers can pass neighbours unchecked. The second
// bounds test matters when the list is smaller than the board's dimensions, as when there is no
// cell template and the list stays empty.
BoardItem* GameManager::GetBoardItem(engine::Vec2 pos) const {
    if (!IsOnBoard(pos)) return nullptr;
    const auto x = static_cast<size_t>(RoundHalfEven(pos.x));
    const auto y = static_cast<size_t>(RoundHalfEven(pos.y));
    if (x >= BoardItemList.size() || y >= BoardItemList[x].size()) return nullptr;
    return BoardItemList[x][y];
}

// ---- drawing paths --------------------------------------------------------------------

void GameManager::SetNowPosData(engine::Vec2 _masterPos, engine::Vec2 _nowPos, int32_t _colorType) {
    if (NowPos != NoneVec2)
        if (BoardItem* old = GetBoardItem(NowPos)) old->SetNumLayer(false);
    LastOldDataList = {};
    OldDataMap.clear();
    NowColorType = _colorType;
    MasterPos = _masterPos;
    NowPos = _nowPos;
    if (BoardItem* head = GetBoardItem(NowPos)) head->SetNumLayer(true);
}

// Moves the press look to the current head. Without `pop` a call for the cell already marked does
// nothing; with it the look is taken off and put on again, so the lift replays. A cell that
// belongs to no path, or a board that is no longer playable, ends up with no mark.
void GameManager::MarkPress(bool pop) {
    if (PressPos == NowPos && !pop) return;
    ReleasePress();
    BoardItem* head = IsGameEnable ? GetBoardItem(NowPos) : nullptr;
    if (!head || head->MasterPos == NoneVec2) return;
    head->SetPressed(true, pop);
    PressPos = NowPos;
}

void GameManager::ReleasePress() {
    if (PressPos == NoneVec2) return;
    if (BoardItem* old = GetBoardItem(PressPos)) old->SetPressed(false, false);
    PressPos = NoneVec2;
}

void GameManager::HideFingerLine() {
    if (mFingerLine) mFingerLine->Hide();
}

// Takes at most one step per call, judged from the cell under the finger and the head at NowPos;
// the start point given is not used.
void GameManager::FingerMove(engine::Vec3 _from, engine::Vec3 _to) {
    (void)_from;
    const engine::Vec2 t = AbsPosToBoardPos(_to);
    BoardItem* h = GetBoardItem(NowPos);
    if (!h) return;
    // A head showing 1 has nothing left to lay, so it gets no line to the finger.
    if (h->mNum == 1) {
        HideFingerLine();
    } else if (mFingerLine) {
        mFingerLine->Show(GetAbsPos(NowPos), _to, NowColorType);
    }
    if (t == NowPos || !IsOnBoard(t)) return;
    BoardItem* c = GetBoardItem(t);
    if (!c) return;
    if (c->MasterPos == h->MasterPos) {
        // On its own path the finger can only go back to the cell just before the head; touching
        // an earlier one changes nothing. This comes before the test for a head of 1, so a fully
        // laid path can still be folded.
        if (h->Seniority == c->Seniority + 1) {
            FoldBack(t);
            HideFingerLine();
        }
        return;
    }
    if (h->mNum == 1 || c->mNum > 0) return;
    // The distance tells a side neighbour (1) from a diagonal one (about 1.414); anything farther
    // is ignored. The diagonal lays two cells, so the head needs at least 3 to leave 1 on each of
    // the three.
    const float L = (t - NowPos).Length();
    if (std::abs(L - 1) < 0.1f && c->mNum == 0) {
        StepStraight(*h, *c, t);
    } else if (std::abs(L - 1.414f) < 0.1f && c->mNum == 0 && h->mNum >= 3) {
        StepDiagonal(*h, *c, t);
    }
}

// Passes what is left of the count on to the next cell: a head of 4 becomes 1 and the new head
// shows 3, so the path's sum stays 4.
void GameManager::StepStraight(BoardItem& h, BoardItem& c, engine::Vec2 t) {
    // Both cells are recorded before anything is changed, since Undo puts back exactly these
    // copies.
    TryToSetOldData(h);
    TryToSetOldData(c);
    const int32_t hNum = h.mNum;
    c.PrePos = h.Pos;
    h.NextPos = c.Pos;
    const int32_t d = DirectOf(NowPos, t);
    h.SetConnectType(-1, d);
    c.SetConnectType(Opp(d), -1);
    c.SetColorType(h.mColorType);
    c.SetNum(hNum - 1, true);
    // The new head's number is raised only if it is above 1.
    c.SetNumLayer(hNum > 2);
    c.Seniority = h.Seniority + 1;
    c.MasterPos = h.MasterPos;
    StepCommonEnd(h, t);
}

// Lays a corner cell and the target in one go. From (1, 1) to (2, 2) the corner is (2, 1) if free,
// otherwise (1, 2); with neither free it returns before touching or recording any cell.
void GameManager::StepDiagonal(BoardItem& h, BoardItem& c, engine::Vec2 t) {
    const float sx = t.x - NowPos.x > 0 ? 1.0f : -1.0f;
    const float sy = t.y - NowPos.y > 0 ? 1.0f : -1.0f;
    BoardItem* a = GetBoardItem(engine::Vec2{NowPos.x + sx, NowPos.y});
    BoardItem* b = GetBoardItem(engine::Vec2{NowPos.x, NowPos.y + sy});
    BoardItem* k = nullptr;
    if (a && a->mNum == 0) {
        k = a;
    } else if (b && b->mNum == 0) {
        k = b;
    } else {
        return;
    }
    TryToSetOldData(h);
    TryToSetOldData(*k);
    TryToSetOldData(c);
    const int32_t hNum = h.mNum;
    const engine::Vec2 kPos = k->Pos;
    k->NextPos = t;
    k->PrePos = NowPos;
    const int32_t d1 = DirectOf(NowPos, kPos);
    const int32_t d2 = DirectOf(kPos, t);
    h.SetConnectType(-1, d1);
    k->SetConnectType(Opp(d1), d2);
    c.SetConnectType(Opp(d2), -1);
    k->MasterPos = h.MasterPos;
    k->SetColorType(h.mColorType);
    // The corner takes 1 and the target takes the rest: a head of 5 turns into 1, 1, 3, which
    // still adds up to 5.
    k->SetNum(1, true);
    c.PrePos = kPos;
    c.MasterPos = h.MasterPos;
    c.SetColorType(h.mColorType);
    c.SetNum(hNum - 2, true);
    c.SetNumLayer(hNum > 3);
    k->Seniority = h.Seniority + 1;
    c.Seniority = h.Seniority + 2;
    h.NextPos = kPos;
    StepCommonEnd(h, t);
}

void GameManager::StepCommonEnd(BoardItem& h, engine::Vec2 t) {
    // The old head has to drop to 1 before the check, because CheckBoard takes any other number as
    // unsolved.
    h.SetNum(1, true);
    NowPos = t;
    if (CheckBoard(true)) GameFinish();
    HideFingerLine();
}

// Makes an earlier cell of the path its head again and gives it back the counts laid beyond it.
// For 1, 1, 1, 2 folded to the second cell, the freed cells add up to 3 and that cell becomes 4,
// so the sum is 5 before and after.
void GameManager::FoldBack(engine::Vec2 _pos) {
    BoardItem* p = GetBoardItem(_pos);
    if (!p) return;
    // Forward to the head of the path.
    for (int32_t i = 0;;) {
        const engine::Vec2 n = p->NextPos;
        if (n == NoneVec2) break;
        // The cap of 19 links here, and of 20 freed cells below, ends the walk even if the links
        // form a loop.
        if (i > 18) break;
        i = i + 1;
        // A number of 2 or more is the head holding the remaining count, so there is nothing to
        // follow past it.
        if (p->mNum >= 2) break;
        BoardItem* next = GetBoardItem(n);
        if (!next) break;
        p = next;
    }
    // Back to _pos, freeing every cell on the way.
    int32_t sum = 0;
    for (int32_t j = 0;;) {
        // Recorded before the stop test, so that the cell folded to is saved as well as the freed
        // ones.
        TryToSetOldData(*p);
        if (j >= 20 || p->Pos == _pos) break;
        j = j + 1;
        sum = sum + p->mNum;
        // The number is added and the link copied before both are cleared; the walk could not go
        // on otherwise.
        const engine::Vec2 q = p->PrePos;
        p->NextPos = p->PrePos = NoneVec2;
        p->SetNum(0, true);
        p->MasterPos = NoneVec2;
        p->Seniority = -1;
        BoardItem* prev = GetBoardItem(q);
        if (!prev) {
            // Only a broken chain of links gets here: keep what is left and say so.
            BoardLog(engine(), "FoldBack: the path from " + PosText(_pos) + " is broken at " +
                                   PosText(p->Pos));
            CheckBoard(false);
            return;
        }
        p = prev;
    }
    p->NextPos = NoneVec2;
    p->SetNumLayer(true);
    p->SetNum(sum + p->mNum, true);
    p->SetConnectType(-1, 0);
    // The next finger move continues from the restored head. The check after it refreshes the
    // error marks without sound, and its result is not needed.
    NowPos = _pos;
    CheckBoard(false);
}

// Expects two cells in one row or column: an equal x is read as a vertical step, and anything else
// as horizontal.
int32_t GameManager::DirectOf(engine::Vec2 _from, engine::Vec2 _to) {
    using namespace content;
    if (std::abs(_from.x - _to.x) < 0.1f) return _from.y < _to.y ? kUp : kDown;
    return _from.x > _to.x ? kLeft : kRight;
}

int32_t GameManager::Opp(int32_t n) {
    using namespace content;
    switch (n) {
        case kUp:
            return kDown;
        case kDown:
            return kUp;
        case kLeft:
            return kRight;
        case kRight:
            return kLeft;
        default:
            // A code that is no direction has no opposite and gives -1.
            return -1;
    }
}

// ---- board check and level completion -------------------------------------------------

bool GameManager::CheckBoard(bool WithSound) {
    IsBoardAllOne = true;
    int32_t invalid = 0;
    for (int32_t x = 0; x < BoardWidth; ++x) {
        for (int32_t y = 0; y < BoardHeight; ++y) {
            const engine::Vec2 pos{static_cast<float>(x), static_cast<float>(y)};
            BoardItem* c = GetBoardItem(pos);
            if (!c) continue;
            // Old marks are cleared first; a cell still in conflict gets them back below.
            c->SetIsValid(true, true, true, true, true);
            if (c->mNum != 1) IsBoardAllOne = false;
            if (c->mNum != 0) {
                // The order is up, down, left, right, matching both the neighbour table and the
                // arguments of SetIsValid.
                bool side[4] = {true, true, true, true};
                const engine::Vec2 around[4] = {
                    {pos.x, pos.y + 1}, {pos.x, pos.y - 1}, {pos.x - 1, pos.y}, {pos.x + 1, pos.y}};
                for (int s = 0; s < 4; ++s)
                    if (IsOnBoard(around[s]) && !CheckTwoBoardItem(around[s], pos)) side[s] = false;
                if (!side[0] || !side[1] || !side[2] || !side[3]) {
                    c->SetIsValid(false, side[0], side[1], side[2], side[3]);
                    invalid = invalid + 1;
                }
            }
        }
    }
    // Compared with the previous check, so the phone vibrates when errors are added and stays
    // still while old ones remain. BoardInvalidNum may only be updated after the sound is chosen,
    // as that makes the same comparison.
    if (invalid > BoardInvalidNum) {
        if (auto* vibration = engine() ? engine()->platform.vibration : nullptr;
            vibration && IsVibrateOn)
            vibration->Vibrate(40);
    }
    if (invalid > 0) IsBoardAllOne = false;
    if (WithSound && IsSoundOn) {
        if (IsBoardAllOne) {
            PlaySound("C3");
            PlaySound("E3");
            PlaySound("G3");
            PlaySound("C4");
        } else if (invalid > BoardInvalidNum) {
            PlaySound("HasError");
        } else {
            PlaySound("SetBoardItem");
        }
    }
    BoardInvalidNum = invalid;
    if (UiManager::instance) UiManager::instance->GameError(invalid > 0);
    // One check moves the tutorial on by one step at most, even if the next step's end cell
    // already shows 1.
    if (TutorialNum >= 0 && TutorialNum <= 2) {
        if (TutorialStepDone(TutorialNum)) {
            TutorialNum = TutorialNum + 1;
            if (UiManager::instance) UiManager::instance->SetTutorialNumWithDelay();
        }
    }
    return IsBoardAllOne;
}

bool GameManager::TutorialStepDone(int32_t step) const {
    // Where each step's path ends: its head shows 1 there once the path is complete.
    static constexpr engine::Vec2 kWatched[3] = {{0, 0}, {1, 1}, {1, 0}};
    if (step < 0 || step > 2) return false;
    const BoardItem* watched = GetBoardItem(kWatched[step]);
    return watched && watched->mNum == 1;
}

// Goes back to the earliest step that no longer holds. At step 2, a path of step 0 that has been
// folded open again returns the tutorial to 0, whatever the state of step 1.
void GameManager::CheckTutorialAtRelease() {
    // Step 3 is the solved board, which no finger can change any more.
    if (TutorialNum < 1 || TutorialNum > 2 || !IsGameEnable) return;
    int32_t done = 0;
    while (done < TutorialNum && TutorialStepDone(done)) ++done;
    if (done == TutorialNum) return;
    BoardLog(engine(), "tutorial step " + std::to_string(done) + " is open again");
    TutorialNum = done;
    if (UiManager::instance) UiManager::instance->BackToTutorialStep();
}

// Two neighbours conflict when they share a colour without being linked to each other. A path
// through (0, 0), (1, 0), (1, 1), (0, 1) ends beside its own start, so both ends are marked and
// count as 2 invalid cells. A missing cell never conflicts.
bool GameManager::CheckTwoBoardItem(engine::Vec2 aPos, engine::Vec2 bPos) const {
    const BoardItem* a = GetBoardItem(aPos);
    const BoardItem* b = GetBoardItem(bPos);
    if (!a || !b) return true;
    const bool conflict = a->mColorType != content::kOutsideColor &&
                          b->mColorType != content::kOutsideColor && a->NextPos != b->Pos &&
                          a->PrePos != b->Pos && a->mColorType == b->mColorType;
    return !conflict;
}

void GameManager::GameFinish() {
    if (IsDaily && TutorialNum == -1) {
        FinishDaily();
        return;
    }
    IsGameEnable = false;
    // Stays -1 unless a level is passed for the first time, so the UI gets -1 for a tutorial or a
    // replayed level.
    int32_t total = -1;
    UiManager* ui = UiManager::instance;
    if (TutorialNum == -1) {
        // Pass, score, count and next level are one save: a kill at any moment keeps all
        // of them or none, so a level can never count as passed without its score.
        keys::Batch batch(engine());
        const std::string passKey = keys::LevelPass(MapNum, LevelNum);
        // Score and pass count grow only on the first pass; the play count below grows each time.
        if (keys::GetInt(engine(), passKey, 0) != 1) {
            keys::SetInt(engine(), passKey, 1);
            const std::string passedKey = keys::HasPassedNum(MapNum);
            keys::SetInt(engine(), passedKey,
                         keys::AddSaturated(keys::GetInt(engine(), passedKey, 0), 1));
            if (ui && LevelNum >= 0 && static_cast<size_t>(LevelNum) < ui->LevelBtnList.size() &&
                ui->LevelBtnList[static_cast<size_t>(LevelNum)])
                ui->LevelBtnList[static_cast<size_t>(LevelNum)]->SetColor(MapNum);
            total = keys::GetInt(engine(), keys::kTotalScore, 0);
            // The total is handed over before the map's score is added, so the UI holds both the
            // old and the new value.
            if (ui) ui->OldTotalScore = total;
            MapNum = keys::ReadMapNum(engine());
            if (ui && static_cast<size_t>(MapNum) < ui->MapScoreList.size()) {
                total = keys::AddSaturated(total, ui->MapScoreList[static_cast<size_t>(MapNum)]);
            } else {
                BoardLog(engine(), "no map score for map " + std::to_string(MapNum));
            }
            keys::SetInt(engine(), keys::kTotalScore, total);
        }
        const int32_t g = keys::AddSaturated(keys::GetInt(engine(), keys::kGameTimes, 0), 1);
        GameTimes = g;
        keys::SetInt(engine(), keys::kGameTimes, g);
        // The event has to go out before LevelNum moves on, since it reports the member values:
        // the level just solved and the updated play count.
        LogLevelEvent("GameFinish", "");
        LevelNum = keys::ReadLevelNum(engine()) + 1;
        // After a map's last level comes level 0 of the next map, and after the last map the first
        // one again.
        if (LevelNum >= keys::kLevelsPerMap) {
            LevelNum = 0;
            MapNum = keys::ReadMapNum(engine()) + 1;
            if (MapNum >= keys::kMapCount) MapNum = 0;
            keys::SetInt(engine(), keys::kMapNum, MapNum);
        }
        keys::SetInt(engine(), keys::kLevelNum, LevelNum);
    }
    PlayFinishWave();
    if (ui) ui->GameFinish(total);
}

void GameManager::PlayFinishWave() {
    // The finish runs along every path from its root, all paths at once, and the longest
    // path sets the pace so that the whole board has settled before the next step.
    ReleasePress();
    int32_t longest = 0;
    for (const auto& column : BoardItemList)
        for (const BoardItem* c : column)
            if (c && c->mColorType != content::kOutsideColor)
                longest = std::max(longest, c->Seniority);
    // Paths of up to 3 steps use the full 0.04 s per cell. Longer ones share 0.14 s: with 7 steps
    // each cell waits 0.02 s more, and the last starts at 0.14 s.
    const float step = longest > 0
                           ? std::min(look::kFinishWaveStep,
                                      look::kFinishWaveSeconds / static_cast<float>(longest))
                           : 0.0f;
    for (int32_t y = 0; y < BoardHeight; ++y)
        for (int32_t x = 0; x < BoardWidth; ++x)
            if (BoardItem* c =
                    GetBoardItem(engine::Vec2{static_cast<float>(x), static_cast<float>(y)})) {
                // The delay is set before the animation starts, and a Seniority of -1 counts as no
                // delay.
                c->FinishDelay = step * static_cast<float>(std::max(c->Seniority, 0));
                c->PlayFinishAnim();
            }
}

// GameFinish has already moved MapNum to the coming level's map, and this value is passed on
// before the load reads the stored one again.
void GameManager::NextLevel() {
    if (UiManager::instance) UiManager::instance->TempMapNum = MapNum;
    LoadTheGame(-1);
}

// Stored at once, because LoadBoard takes the map from the saved settings and not from this
// member.
void GameManager::SetMapNum(int32_t n) {
    MapNum = n;
    keys::SetInt(engine(), keys::kMapNum, n);
}

void GameManager::SetLevelNum(int32_t n) {
    LevelNum = n;
    keys::SetInt(engine(), keys::kLevelNum, n);
}

void GameManager::LogLevelEvent(const std::string& eventName, const std::string& moreStr) {
    (void)moreStr;
    LogManager::LogEvent(
        engine(), eventName,
        LogManager::Dict{
            {"LevelNum", std::to_string(MapNum) + " - " + std::to_string(LevelNum)},
            {"GameTimes", std::to_string(GameTimes)},
        });
}

void GameManager::LogEvent(const std::string& eventName, const std::string& moreStr) {
    (void)moreStr;
    LogManager::LogEvent(engine(), eventName,
                         LogManager::Dict{{"GameTimes", std::to_string(GameTimes)}});
}

// ---- undo history ---------------------------------------------------------------------

std::string GameManager::OldDataKey(engine::Vec2 v) {
    return std::to_string(std::lround(v.x)) + std::to_string(std::lround(v.y));
}

bool GameManager::HasOldData(engine::Vec2 v) const {
    return OldDataMap.count(OldDataKey(v)) != 0;
}

void GameManager::SetOldData(engine::Vec2 v) {
    OldDataMap[OldDataKey(v)] = true;
}

// Keeps only the first copy of a cell per record. A cell laid, folded and laid again in one stroke
// is thus restored to how it was before the stroke.
void GameManager::TryToSetOldData(const BoardItem& item) {
    if (HasOldData(item.Pos)) return;
    SetOldData(item.Pos);
    LastOldDataList.push_back(BoardItemData(item));
}

// A stroke that changed nothing adds no entry, so no undo is spent on it. OldDataMap is left as it
// is; SetNowPosData must clear it before the next stroke, or cells already seen would not be
// recorded.
void GameManager::SaveOldData() {
    if (!LastOldDataList.empty()) OldDataLists.push_back(LastOldDataList);
    LastOldDataList = {};
    if (UiManager::instance) UiManager::instance->SetRestartAndUndoBtn(!OldDataLists.empty());
}

void GameManager::Undo() {
    ReleasePress();  // the cell under the finger may not be a head after this
    if (OldDataLists.empty()) {
        if (UiManager::instance) UiManager::instance->SetRestartAndUndoBtn(false);
        return;
    }
    // Each cell occurs once in a record, so the order of restoring does not matter.
    for (const BoardItemData& d : OldDataLists.back()) {
        BoardItem* c = GetBoardItem(d.Pos);
        BoardLog(engine(), PosText(d.Pos));
        if (!c) continue;
        c->PrePos = d.PrePos;
        c->NextPos = d.NextPos;
        c->MasterPos = d.MasterPos;
        c->Seniority = d.Seniority;
        c->SetColorType(d.ColotType);
        c->SetNum(d.Num, true);
        c->SetConnectType(d.ConnectFirst, d.ConnectSecond);
        c->SetNumLayer(false);
    }
    OldDataLists.pop_back();
    if (UiManager::instance) UiManager::instance->SetRestartAndUndoBtn(!OldDataLists.empty());
    // Links and colours of all the cells must be back before this, as the conflict test compares
    // neighbours.
    CheckBoard(true);
}

// ---- hints ----------------------------------------------------------------------------

void GameManager::SwitchHint() {
    BoardLog(engine(), "ShowHint");
    IsHintShow = !IsHintShow;
    const auto& maps = content::HintData::Hints;
    if (MapNum < 0 || static_cast<size_t>(MapNum) >= maps.size() || LevelNum < 0 ||
        static_cast<size_t>(LevelNum) >= maps[static_cast<size_t>(MapNum)].size()) {
        BoardLog(engine(), "no hints for map " + std::to_string(MapNum) + " level " +
                               std::to_string(LevelNum));
        return;
    }
    // `next` is the direction code of the trail's step after this cell (0 at its end).
    auto handle = [this](engine::Vec2 p, int32_t colorType, int32_t next) {
        BoardItem* cell = GetBoardItem(p);
        if (!cell) {
            BoardLog(engine(), "hint trail leaves the board at " + PosText(p));
            return;
        }
        if (IsHintShow) {
            cell->SetHintStep(next);
            cell->ShowHint(colorType);
        } else {
            cell->HideHint();
        }
    };
    for (const content::Hint& hint :
         maps[static_cast<size_t>(MapNum)][static_cast<size_t>(LevelNum)]) {
        engine::Vec2 p{hint.StartPos.x, hint.StartPos.y};
        const BoardItem* start = GetBoardItem(p);
        const int32_t c = start ? start->mColorType : 0;
        const auto& trail = hint.TrailArr;
        // Each cell is told the step that leaves it. A trail of up, right from (0, 0) gives up to
        // (0, 0), right to (0, 1) and 0 to (1, 1).
        handle(p, -1, trail.empty() ? 0 : trail[0]);
        for (size_t i = 0; i < trail.size(); ++i) {
            switch (trail[i]) {
                case content::kUp:
                    p.y += 1;
                    break;
                case content::kDown:
                    p.y -= 1;
                    break;
                case content::kLeft:
                    p.x -= 1;
                    break;
                case content::kRight:
                    p.x += 1;
                    break;
                default:
                    break;
            }
            handle(p, c, i + 1 < trail.size() ? trail[i + 1] : 0);
        }
    }
}

bool GameManager::ShouldShowTryHard() const {
    // Levels count from 0, so this holds for 3, 13, 23 and so on, on the first map only.
    return MapNum == 0 && LevelNum % 10 == 3;
}

}  // namespace game
