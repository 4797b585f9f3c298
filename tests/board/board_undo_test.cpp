// The undo history: one step per gesture, and Undo putting the changed cells back.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/board_dump.h"
#include "board_fixture.h"

namespace board_test {
namespace {

const Grid kNums = {{4, 0, 0, 3}, {0, 0, 0, 0}};
const Grid kColors = {{1, 0, 0, 2}, {0, 0, 0, 0}};

bool UndoClickable() {
    auto* ui = game::UiManager::instance;
    return ui && ui->UndoBtn && ui->UndoBtn->button() && ui->UndoBtn->button()->interactable;
}

TEST(BoardUndo, KeysOfRecordedCells) {
    EXPECT_EQ(game::GameManager::OldDataKey({2, 5}), "25");
    EXPECT_EQ(game::GameManager::OldDataKey({0, 0}), "00");
    EXPECT_EQ(game::GameManager::OldDataKey({7, 1}), "71");
}

TEST(BoardUndo, NothingToUndoOnlyDisablesTheButtons) {
    BoardWorld w({.fullScene = true});
    w.LoadGrids(kNums, kColors);
    const std::string built = game::DumpBoardJson();
    w.gm().Undo();
    EXPECT_EQ(game::DumpBoardJson(), built);
    EXPECT_FALSE(UndoClickable());
    EXPECT_TRUE(w.Sounds().empty());
}

TEST(BoardUndo, OneDragIsOneStep) {
    BoardWorld w({.fullScene = true});
    w.LoadGrids(kNums, kColors);
    const std::string built = game::DumpBoardJson();
    w.Gesture({0, 1}, {{1, 1}, {2, 1}, {2, 0}});
    ASSERT_EQ(w.gm().OldDataLists.size(), 1u);
    EXPECT_EQ(w.gm().OldDataLists[0].size(), 4u);  // the root and the three laid cells
    EXPECT_TRUE(UndoClickable());
    w.gm().Undo();
    EXPECT_EQ(game::DumpBoardJson(), built);
    EXPECT_EQ(w.Cell(0, 1).mNum, 4);
    EXPECT_TRUE(w.gm().OldDataLists.empty());
    EXPECT_FALSE(UndoClickable());
    // Every restored cell is named in the developer log.
    auto log = w.Log();
    for (const char* p : {"(0, 1)", "(1, 1)", "(2, 1)", "(2, 0)"})
        EXPECT_NE(std::find(log.begin(), log.end(), p), log.end()) << p;
}

TEST(BoardUndo, FoldBackAndNewCellsInOneDragAreOneStep) {
    BoardWorld w;
    w.LoadGrids(kNums, kColors);
    w.Gesture({0, 1}, {{1, 1}, {2, 1}});
    const std::string laid = game::DumpBoardJson();
    // Press the first laid cell (pulls (2, 1) back), then go down and along instead.
    w.Gesture({1, 1}, {{1, 0}, {2, 0}});
    EXPECT_EQ(w.Cell(2, 1).mNum, 0);
    EXPECT_EQ(w.Cell(2, 0).mNum, 1);
    ASSERT_EQ(w.gm().OldDataLists.size(), 2u);
    w.gm().Undo();
    EXPECT_EQ(game::DumpBoardJson(), laid);
    EXPECT_EQ(CheckInvariants(w.gm()), "");
    // Dragging back along the restored path folds it back one cell at a time.
    w.Press(2, 1);
    w.Drag(1, 1);
    EXPECT_EQ(w.Cell(1, 1).mNum, 3);
    EXPECT_EQ(w.Cell(2, 1).mNum, 0);
    w.Drag(0, 1);
    EXPECT_EQ(w.Cell(0, 1).mNum, 4);
    EXPECT_EQ(w.Cell(1, 1).mNum, 0);
    w.Release(0, 1);
    EXPECT_EQ(CheckInvariants(w.gm()), "");
}

TEST(BoardUndo, PressWithoutChangeAddsNoStep) {
    BoardWorld w;
    w.LoadGrids(kNums, kColors);
    w.Gesture({0, 1}, {});                 // an unstarted root
    w.Gesture({1, 0}, {});                 // a free cell
    w.Gesture({0, 1}, {{0, 1}, {-1, 1}});  // over itself and off the board
    EXPECT_TRUE(w.gm().OldDataLists.empty());
}

TEST(BoardUndo, TwoGesturesAndTwoUndosGiveTheBuiltBoard) {
    BoardWorld w({.fullScene = true});
    w.LoadGrids(kNums, kColors);
    const std::string built = game::DumpBoardJson();
    w.Gesture({0, 1}, {{1, 1}, {1, 0}});
    w.Gesture({3, 1}, {{3, 0}, {2, 0}});
    EXPECT_EQ(w.gm().OldDataLists.size(), 2u);
    w.gm().Undo();
    EXPECT_TRUE(UndoClickable());
    w.gm().Undo();
    EXPECT_EQ(game::DumpBoardJson(), built);
    EXPECT_FALSE(UndoClickable());
    EXPECT_EQ(CheckInvariants(w.gm()), "");
}

TEST(BoardUndo, UndoThroughTheButtonBringsBackAConflict) {
    BoardWorld w({.fullScene = true});
    // Two colour-1 roots; the laid cell touches the second one.
    w.LoadGrids({{3, 0, 0}, {0, 0, 2}}, {{1, 0, 0}, {0, 0, 1}});
    w.Gesture({0, 1}, {{1, 1}, {2, 1}});
    ASSERT_EQ(w.gm().BoardInvalidNum, 2);
    w.Gesture({1, 1}, {});  // pull (2, 1) back: the conflict goes
    ASSERT_EQ(w.gm().BoardInvalidNum, 0);
    w.Clear();
    // The Undo button of the game screen.
    engine::Node* undo = game::UiManager::instance->UndoBtn;
    ASSERT_TRUE(UndoClickable());
    w.Touch(engine::TouchPhase::Down, w.eng().NodeScreenCentre(*undo));
    w.Touch(engine::TouchPhase::Up, w.eng().NodeScreenCentre(*undo));
    EXPECT_EQ(w.Cell(2, 1).mNum, 1);
    EXPECT_EQ(w.gm().BoardInvalidNum, 2);
    EXPECT_EQ(w.Sounds(), std::vector<std::string>{"HasError"});
    EXPECT_EQ(w.Vibrations(), std::vector<int>{40});
    EXPECT_TRUE(game::UiManager::instance->ErrorTxt->active());
    EXPECT_EQ(CheckInvariants(w.gm()), "");
}

TEST(BoardUndo, UndoKeepsTheGestureHead) {
    BoardWorld w;
    w.LoadGrids(kNums, kColors);
    w.Gesture({0, 1}, {{1, 1}});
    w.gm().Undo();
    EXPECT_EQ(w.gm().NowPos, Vec2(1, 1));
    EXPECT_EQ(w.gm().MasterPos, Vec2(0, 1));
    // A drag now starts from a press again, which sets the head afresh.
    w.Gesture({0, 1}, {{0, 0}});
    EXPECT_EQ(w.Cell(0, 0).mNum, 3);
    EXPECT_EQ(CheckInvariants(w.gm()), "");
    // Out and back in one drag: the root is the head again, its number on the upper
    // layer. The undo leaves the head alone but puts the number back on the normal one.
    w.gm().Undo();
    w.Gesture({0, 1}, {{1, 1}, {0, 1}});
    game::BoardItem& root = w.Cell(0, 1);
    ASSERT_EQ(root.mNum, 4);
    ASSERT_EQ(root.BoardNum->sprite()->order, game::BoardItem::kNumLayerHigh);
    w.gm().Undo();
    EXPECT_EQ(root.mNum, 4);
    EXPECT_EQ(root.BoardNum->sprite()->order, game::BoardItem::kNumLayerLow);
    EXPECT_EQ(w.gm().NowPos, Vec2(0, 1));
}

TEST(BoardInvariants, CheckerNoticesBrokenBoards) {
    // One world at a time: the engine and the controllers are single instances.
    struct Case {
        const char* name;
        std::function<void(BoardWorld&)> breakIt;
    } cases[] = {
        {"count lost", [](BoardWorld& x) { x.Cell(2, 1).mNum = 1; }},
        {"back link",
         [](BoardWorld& x) {
             x.Cell(2, 1).PrePos = {0, 1};
         }},
        {"link code", [](BoardWorld& x) { x.Cell(1, 1).ConnectSecond = 2; }},
        {"seniority", [](BoardWorld& x) { x.Cell(2, 1).Seniority = 5; }},
        {"root of a laid cell",
         [](BoardWorld& x) {
             x.Cell(1, 1).MasterPos = {3, 1};
         }},
        {"free cell with a colour", [](BoardWorld& x) { x.Cell(1, 0).mColorType = 2; }},
        {"bar without a link", [](BoardWorld& x) { x.Cell(3, 0).ConnectUp->SetActive(true); }},
        {"stale error mark", [](BoardWorld& x) { x.Cell(3, 0).ErrorUp->SetActive(true); }},
    };
    for (const Case& c : cases) {
        BoardWorld x;
        x.LoadGrids(kNums, kColors);
        x.Gesture({0, 1}, {{1, 1}, {2, 1}});
        ASSERT_EQ(CheckInvariants(x.gm()), "") << c.name;
        c.breakIt(x);
        EXPECT_NE(CheckInvariants(x.gm()), "") << c.name;
    }
}

}  // namespace
}  // namespace board_test
