// Drawing paths with the finger: presses, straight and diagonal steps, fold-backs, the
// refusals and the finger line, all through the engine's touch routing.
#include <gtest/gtest.h>

#include <cmath>

#include "board/board_dump.h"
#include "board_fixture.h"

namespace board_test {
namespace {

using game::BoardItem;

// Rows from the top. A root of 4 (colour 1) in the top left of a 4 x 2 board.
const Grid kRowNums = {{4, 0, 0, 0}, {0, 0, 0, 0}};
// Same shape as kRowNums, cell for cell: colour 0 goes with a free cell's number 0. Rows are
// written from the top but y counts from the bottom, so the root in the first row of these two is
// cell (0, 1).
const Grid kRowColors = {{1, 0, 0, 0}, {0, 0, 0, 0}};

// Checks the fields that laying a cell writes, so a fold-back that clears the number but leaves a
// link, a colour or an order behind still fails. A free cell has Seniority -1, not 0, and its
// three positions hold NoneVec2. The checks are EXPECTs, so one run reports each field that is
// wrong.
void ExpectFree(BoardItem& c) {
    EXPECT_EQ(c.mNum, 0);
    EXPECT_EQ(c.mColorType, 0);
    EXPECT_EQ(c.MasterPos, c.NoneVec2);
    EXPECT_EQ(c.NextPos, c.NoneVec2);
    EXPECT_EQ(c.PrePos, c.NoneVec2);
    EXPECT_EQ(c.Seniority, -1);
    EXPECT_EQ(c.ConnectFirst, 0);
    EXPECT_EQ(c.ConnectSecond, 0);
}

// A step leaves 1 on the cell it starts from and hands the rest to the new head. The root of 4
// becomes 1 and 3, then 1, 1 and 2, so the numbers along the path keep adding up to 4.
TEST(BoardPaths, StraightStepsLinkAndCount) {
    BoardWorld w;
    w.LoadGrids(kRowNums, kRowColors);
    w.Press(0, 1);
    w.Drag(1, 1);
    BoardItem& r = w.Cell(0, 1);
    BoardItem& a = w.Cell(1, 1);
    EXPECT_EQ(r.mNum, 1);
    EXPECT_EQ(a.mNum, 3);
    EXPECT_EQ(a.mColorType, 1);
    EXPECT_EQ(a.MasterPos, Vec2(0, 1));
    EXPECT_EQ(a.Seniority, 1);
    EXPECT_EQ(a.PrePos, Vec2(0, 1));
    EXPECT_EQ(r.NextPos, Vec2(1, 1));
    // Link codes are 1 up, 2 down, 3 left and 4 right, with 0 for no link. ConnectFirst faces the
    // previous cell and ConnectSecond the next, so one link is stored twice with opposite codes: 4
    // on the root and 3 on its right-hand neighbour here, then 2 and 1 for the step down.
    EXPECT_EQ(r.ConnectSecond, 4);
    EXPECT_EQ(a.ConnectFirst, 3);
    EXPECT_EQ(a.BoardNum->sprite()->order, 7);  // the head being drawn, above the rest
    EXPECT_EQ(w.gm().NowPos, Vec2(1, 1));
    EXPECT_TRUE(r.BoardRoot->active());  // a started root shows its marker
    w.Drag(1, 0);
    BoardItem& b = w.Cell(1, 0);
    EXPECT_EQ(b.mNum, 2);
    EXPECT_EQ(a.mNum, 1);
    EXPECT_EQ(a.ConnectSecond, 2);
    EXPECT_EQ(b.ConnectFirst, 1);
    // The middle cell shows two bars, one for each of its links. The left one from the first step
    // must survive the second step.
    EXPECT_TRUE(a.ConnectDown->active());
    EXPECT_TRUE(a.ConnectLeft->active());
    EXPECT_TRUE(b.ConnectUp->active());
    EXPECT_EQ(b.Seniority, 2);
    w.Release(1, 0);
    EXPECT_EQ(CheckInvariants(w.gm()), "");
}

// Pressing a cell inside a path makes it the head again and frees what came after it. The pressed
// cell collects the numbers of the freed cells: four cells showing 1 become 1 + 1 + 1 = 3 at (1,
// 1), and a later press on the root makes 1 + 3 = 4.
TEST(BoardPaths, FoldBackByPressingACellOfThePath) {
    BoardWorld w;
    w.LoadGrids(kRowNums, kRowColors);
    w.Gesture({0, 1}, {{1, 1}, {2, 1}, {3, 1}});
    ASSERT_EQ(w.Cell(3, 1).mNum, 1);
    w.Press(1, 1);  // A
    EXPECT_EQ(w.Cell(1, 1).mNum, 3);
    EXPECT_EQ(w.Cell(1, 1).NextPos, Vec2(-1, -1));
    EXPECT_EQ(w.Cell(1, 1).ConnectSecond, 0);
    // Only the forward link is cut. The link back to the root stays, or the shortened path would
    // lose its root.
    EXPECT_EQ(w.Cell(1, 1).ConnectFirst, 3);
    ExpectFree(w.Cell(2, 1));
    ExpectFree(w.Cell(3, 1));
    EXPECT_EQ(w.gm().NowPos, Vec2(1, 1));
    // The record holds the head first, walking back.
    ASSERT_EQ(w.gm().LastOldDataList.size(), 3u);
    EXPECT_EQ(w.gm().LastOldDataList[0].Pos, Vec2(3, 1));
    EXPECT_EQ(w.gm().LastOldDataList[1].Pos, Vec2(2, 1));
    EXPECT_EQ(w.gm().LastOldDataList[2].Pos, Vec2(1, 1));
    w.Release(1, 1);
    EXPECT_EQ(CheckInvariants(w.gm()), "");
    w.Press(0, 1);  // R
    EXPECT_EQ(w.Cell(0, 1).mNum, 4);
    ExpectFree(w.Cell(1, 1));
    // The marker belongs to a root with a path, so it goes out once the last laid cell has been
    // taken back.
    EXPECT_FALSE(w.Cell(0, 1).BoardRoot->active());
    w.Release(0, 1);
    EXPECT_EQ(CheckInvariants(w.gm()), "");
}

// Such a press moves the head, the colour and the raised number but changes no cell, so the
// gesture record stays empty and the release adds no undo step.
TEST(BoardPaths, PressingAHeadWithCountLeftOnlySelectsIt) {
    BoardWorld w;
    w.LoadGrids({{3, 0, 2}, {0, 0, 0}}, {{1, 0, 2}, {0, 0, 0}});
    w.Press(0, 1);
    EXPECT_EQ(w.gm().NowPos, Vec2(0, 1));
    EXPECT_EQ(w.gm().NowColorType, 1);
    EXPECT_EQ(w.Cell(0, 1).BoardNum->sprite()->order, 7);
    w.Release(0, 1);
    EXPECT_TRUE(w.gm().OldDataLists.empty());
    w.Press(2, 1);  // another root: the old head's number goes back down
    // Order 7 lifts the number of the current head and 5 is the normal layer. Selecting another
    // root has to lower the old head, or two numbers would stay raised.
    EXPECT_EQ(w.Cell(0, 1).BoardNum->sprite()->order, 5);
    EXPECT_EQ(w.Cell(2, 1).BoardNum->sprite()->order, 7);
    EXPECT_EQ(w.gm().MasterPos, Vec2(2, 1));
    EXPECT_EQ(w.gm().NowColorType, 2);
    w.Release(2, 1);
    EXPECT_TRUE(w.gm().OldDataLists.empty());
}

// Unlike a head with count left, a cell showing 1 with no next cell is recorded by the press
// itself. The release then stores a step of one cell although the board has not changed, and
// undoing that step changes nothing visible either.
TEST(BoardPaths, PressOnACellShowingOneWithNothingAfterItRecordsIt) {
    BoardWorld w;
    // A root of 2 and an outside cell.
    w.LoadGrids({{2, 0, 1}, {0, 0, 0}}, {{1, 0, 9}, {0, 0, 0}});
    w.Gesture({0, 1}, {{1, 1}});  // finished head at (1, 1)
    ASSERT_EQ(w.gm().OldDataLists.size(), 1u);
    // Both cells take the same route: (1, 1) is the end of a finished path and (2, 1) is the
    // outside cell of colour 9. The undo at the end of each pass removes the extra step before the
    // next cell is tried.
    for (Vec2 p : {Vec2{1, 1}, Vec2{2, 1}}) {
        const std::string before = game::DumpBoardJson();
        const size_t steps = w.gm().OldDataLists.size();
        w.Press(p.x, p.y);
        w.Drag(p.x - 1, p.y - 1);  // nothing to lay from a cell showing 1
        w.Release(p.x - 1, p.y - 1);
        EXPECT_EQ(game::DumpBoardJson(), before) << p.x;
        ASSERT_EQ(w.gm().OldDataLists.size(), steps + 1) << p.x;
        ASSERT_EQ(w.gm().OldDataLists.back().size(), 1u);
        EXPECT_EQ(w.gm().OldDataLists.back()[0].Pos, p);
        w.gm().Undo();
        EXPECT_EQ(game::DumpBoardJson(), before) << p.x;
    }
    EXPECT_EQ(w.Cell(2, 1).mColorType, 9);
    EXPECT_EQ(CheckInvariants(w.gm()), "");
}

TEST(BoardPaths, PressOnAFreeCellIgnoresTheDrags) {
    BoardWorld w;
    w.LoadGrids(kRowNums, kRowColors);
    w.Gesture({0, 1}, {{1, 1}});
    const std::string before = game::DumpBoardJson();
    w.Press(2, 0);
    EXPECT_TRUE(w.Cell(2, 0).IsUselessMove);
    // The head is still (1, 1) with 3 left from the earlier gesture, so the drag to (2, 1) would
    // be a legal step if only the head were looked at. The flag set by the press is what keeps
    // these drags from extending that path.
    for (Vec2 p : {Vec2{3, 0}, Vec2{2, 1}, Vec2{1, 0}, Vec2{0, 0}}) w.Drag(p.x, p.y);
    EXPECT_FALSE(w.LineShown());
    w.Release(0, 0);
    EXPECT_EQ(game::DumpBoardJson(), before);
    EXPECT_EQ(w.gm().NowPos, Vec2(1, 1));
    EXPECT_EQ(w.gm().MasterPos, Vec2(0, 1));
    EXPECT_EQ(w.gm().OldDataLists.size(), 1u);
}

TEST(BoardPaths, HeadOfTwoStepsOnceAndTheLineStaysHidden) {
    BoardWorld w;
    w.LoadGrids({{2, 0, 0}, {0, 0, 0}}, {{3, 0, 0}, {0, 0, 0}});
    w.Press(0, 1);
    // The finger moves but stays within the root's cell, so the line appears without a step being
    // laid.
    w.eng().PushInput({engine::TouchPhase::Move, w.CellPx(0.3f, 1.2f), 0});
    w.Frame();
    EXPECT_TRUE(w.LineShown());  // head has 2: the line follows the finger
    w.Drag(1, 1);
    EXPECT_EQ(w.Cell(1, 1).mNum, 1);
    EXPECT_EQ(w.Cell(0, 1).mNum, 1);
    EXPECT_EQ(w.gm().NowPos, Vec2(1, 1));
    EXPECT_FALSE(w.LineShown());
    // The head now shows 1 and has nothing to hand on, so a free neighbour is refused and the line
    // stays hidden while the finger moves.
    w.Drag(2, 1);
    w.Drag(2, 0);
    EXPECT_FALSE(w.LineShown());
    EXPECT_EQ(w.Cell(2, 1).mNum, 0);
    w.Release(2, 0);
    EXPECT_FALSE(w.LineShown());
}

TEST(BoardPaths, FingerLineFromTheHeadToTheFinger) {
    BoardWorld w;
    w.LoadGrids({{5, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{2, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    w.Press(0, 2);
    // The angle is folded into the range above -90 up to 90, since the line looks the same turned
    // by 180 degrees. Straight down therefore gives 90, not -90, and straight left gives 0, not
    // 180.
    struct Case {
        Vec2 finger;  // board coordinates, may be between cells
        float angle;
    } cases[] = {{{0.4f, 2.4f}, 45}, {{0, 2.3f}, 90}, {{0, 1.7f}, 90},
                 {{0.3f, 2}, 0},     {{-0.4f, 2}, 0}, {{0.3f, 1.7f}, -45}};
    const Vec3 head = w.gm().GetAbsPos({0, 2});
    for (const Case& c : cases) {
        w.eng().PushInput({engine::TouchPhase::Move, w.CellPx(c.finger.x, c.finger.y), 0});
        w.Frame();
        ASSERT_TRUE(w.LineShown());
        engine::Node* line = w.gm().mFingerLine->node;
        const Vec3 finger = w.eng().ScreenToWorld(w.CellPx(c.finger.x, c.finger.y));
        EXPECT_NEAR(line->position().x, (head.x + finger.x) / 2, 1e-4);
        EXPECT_NEAR(line->position().y, (head.y + finger.y) / 2, 1e-4);
        // The line spans -1 to 1 along its own x axis, so half the distance is the right scale
        // when the node sits midway between head and finger.
        EXPECT_NEAR(line->scale().x, (finger - head).Length() * 0.5f, 1e-4);
        EXPECT_FLOAT_EQ(line->scale().y, 0.12f);
        EXPECT_NEAR(line->rotation(), c.angle, 0.05) << c.finger.x << "," << c.finger.y;
        EXPECT_EQ(line->sprite()->color, w.gm().ColorList[2]);
        // The line's two ends: the head and the finger.
        const Vec3 end = line->LocalToWorld({1, 0, 0});
        const Vec3 start = line->LocalToWorld({-1, 0, 0});
        // Because of the folded angle either end may lie at the finger: with the finger to the
        // left the angle is 0 and the -1 end is there. Taking the nearer end makes the check
        // independent of direction.
        const float d1 = std::min((end - finger).Length(), (start - finger).Length());
        const float d2 = std::min((end - head).Length(), (start - head).Length());
        EXPECT_LT(d1, 1e-3);
        EXPECT_LT(d2, 1e-3);
    }
    w.Release(0, 2);
    EXPECT_FALSE(w.LineShown());
}

// Head of 5 at (1, 1), finger moved to (2, 2): the corner in the head's row first.
TEST(BoardPaths, DiagonalStepPrefersTheCornerInTheHeadsRow) {
    // A diagonal is laid as two straight steps through a corner cell. From (1, 1) to (2, 2) the
    // corners are (2, 1), in the head's row, and (1, 2), in its column, which is used only when
    // the first is taken.
    struct Case {
        const char* name;
        Grid nums, colors;
        bool stepped;
        Vec2 corner;
    } cases[] = {
        {"both corners free",
         {{0, 0, 0}, {0, 0, 0}, {0, 5, 0}, {0, 0, 0}},
         {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
         true,
         {2, 1}},
        {"row corner taken",
         {{0, 0, 0}, {0, 0, 0}, {0, 5, 2}, {0, 0, 0}},
         {{0, 0, 0}, {0, 0, 0}, {0, 1, 2}, {0, 0, 0}},
         true,
         {1, 2}},
        {"both taken",
         {{0, 0, 0}, {0, 2, 0}, {0, 5, 2}, {0, 0, 0}},
         {{0, 0, 0}, {0, 3, 0}, {0, 1, 2}, {0, 0, 0}},
         false,
         {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardWorld w;
        w.LoadGrids(c.nums, c.colors);
        const std::string before = game::DumpBoardJson();
        w.Press(1, 1);
        w.Drag(2, 2);
        if (!c.stepped) {
            EXPECT_EQ(game::DumpBoardJson(), before);
            EXPECT_TRUE(w.gm().LastOldDataList.empty());
            EXPECT_TRUE(w.LineShown());  // the refused step leaves the line following
            continue;
        }
        BoardItem& h = w.Cell(1, 1);
        BoardItem& k = w.Cell(static_cast<int>(c.corner.x), static_cast<int>(c.corner.y));
        BoardItem& t = w.Cell(2, 2);
        // Two cells are laid at once, so 5 splits into 1 on the old head, 1 on the corner and 3 on
        // the target.
        EXPECT_EQ(t.mNum, 3);
        EXPECT_EQ(k.mNum, 1);
        EXPECT_EQ(h.mNum, 1);
        EXPECT_EQ(h.NextPos, k.Pos);
        EXPECT_EQ(k.PrePos, h.Pos);
        EXPECT_EQ(k.NextPos, t.Pos);
        EXPECT_EQ(t.PrePos, k.Pos);
        EXPECT_EQ(k.Seniority, 1);
        EXPECT_EQ(t.Seniority, 2);
        EXPECT_EQ(t.BoardNum->sprite()->order, 7);
        EXPECT_EQ(w.gm().NowPos, Vec2(2, 2));
        EXPECT_FALSE(w.LineShown());
        // Recorded head, corner, target.
        ASSERT_EQ(w.gm().LastOldDataList.size(), 3u);
        EXPECT_EQ(w.gm().LastOldDataList[0].Pos, h.Pos);
        EXPECT_EQ(w.gm().LastOldDataList[1].Pos, k.Pos);
        EXPECT_EQ(w.gm().LastOldDataList[2].Pos, t.Pos);
        w.Release(2, 2);
        EXPECT_EQ(CheckInvariants(w.gm()), "");
    }
}

TEST(BoardPaths, DiagonalRetractsThroughItsCorner) {
    BoardWorld w;
    w.LoadGrids({{0, 0, 0}, {0, 5, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}});
    w.Press(1, 1);
    w.Drag(2, 2);
    ASSERT_EQ(w.Cell(2, 2).mNum, 3);
    ASSERT_EQ(w.Cell(2, 1).mNum, 1);  // corner
    const std::string afterDiagonal = game::DumpBoardJson();
    // The old head is two cells back along the path, and a fold-back by dragging goes one link at
    // a time. The finger has to pass over the corner: 1 + 3 = 4 there, then 1 + 4 = 5 on the root.
    w.Drag(1, 1);  // straight back onto the old head: refused
    EXPECT_EQ(game::DumpBoardJson(), afterDiagonal);
    w.Drag(2, 1);  // onto the corner: the target comes back
    EXPECT_EQ(w.Cell(2, 1).mNum, 4);
    ExpectFree(w.Cell(2, 2));
    EXPECT_EQ(w.gm().NowPos, Vec2(2, 1));
    w.Drag(1, 1);  // and the corner
    EXPECT_EQ(w.Cell(1, 1).mNum, 5);
    ExpectFree(w.Cell(2, 1));
    w.Release(1, 1);
    EXPECT_EQ(CheckInvariants(w.gm()), "");
}

TEST(BoardPaths, JumpLaysNothingUntilTheFingerIsOneCellAway) {
    BoardWorld w;
    w.LoadGrids(kRowNums, kRowColors);
    w.Press(0, 1);
    w.Drag(2, 1);  // two cells at once
    EXPECT_EQ(w.Cell(1, 1).mNum, 0);
    EXPECT_EQ(w.Cell(2, 1).mNum, 0);
    EXPECT_TRUE(w.LineShown());
    w.Drag(1, 1);
    EXPECT_EQ(w.Cell(1, 1).mNum, 3);
    // The distance is measured from the present head, (1, 1), so this is again two cells and waits
    // for the finger to come back to (2, 1).
    w.Drag(3, 1);
    EXPECT_EQ(w.Cell(3, 1).mNum, 0);
    w.Drag(2, 1);
    EXPECT_EQ(w.Cell(2, 1).mNum, 2);
    w.Release(2, 1);
    // One gesture, one undo step, whatever the finger did.
    EXPECT_EQ(w.gm().OldDataLists.size(), 1u);
}

// If only the last position of a frame were used, the finger would seem to jump three cells from
// the root and nothing would be laid. Handled one by one, the motions take the head from 4 to 3, 2
// and 1.
TEST(BoardPaths, EachMotionEventIsItsOwnStepInOneFrame) {
    BoardWorld w;
    w.LoadGrids(kRowNums, kRowColors);
    // A quick swipe: press and three motions queued within a single frame.
    w.eng().PushInput({engine::TouchPhase::Down, w.CellPx(0, 1), 0});
    w.eng().PushInput({engine::TouchPhase::Move, w.CellPx(1, 1), 0});
    w.eng().PushInput({engine::TouchPhase::Move, w.CellPx(2, 1), 0});
    w.eng().PushInput({engine::TouchPhase::Move, w.CellPx(3, 1), 0});
    w.Frame();
    EXPECT_EQ(w.Cell(3, 1).mNum, 1);
    EXPECT_EQ(w.gm().NowPos, Vec2(3, 1));
}

// Each refused step leaves the board and the gesture record as they were.
TEST(BoardPaths, RefusedSteps) {
    // Rows from the top:  4/1  .   3/1  1/9
    //                     .    .   .    .
    //                     .    2/2 .    .
    const Grid nums = {{4, 0, 3, 1}, {0, 0, 0, 0}, {0, 2, 0, 0}};
    // The two roots in the top row share colour 1 on purpose: equal colour does not let a path run
    // onto another root or onto another root's path.
    const Grid colors = {{1, 0, 1, 9}, {0, 0, 0, 0}, {0, 2, 0, 0}};
    struct Case {
        const char* name;
        std::vector<Vec2> setup;  // a gesture made first, from its first cell
        Vec2 press;
        Vec2 finger;
        // False only for the head showing 1. A refused step from a head with count left keeps the
        // line on the finger. The last case is refused although its head shows 2, because a
        // diagonal needs 1 for the old head, 1 for the corner and at least 1 for the target.
        bool lineShown;
    } cases[] = {
        {"onto the head itself", {}, {0, 2}, {0, 2}, true},
        {"off the board", {}, {0, 2}, {-1, 2}, true},
        {"onto another root", {{0, 2}, {1, 2}}, {1, 2}, {2, 2}, true},
        {"onto an outside cell", {}, {2, 2}, {3, 2}, true},
        {"onto another path", {{2, 2}, {1, 2}}, {0, 2}, {1, 2}, true},
        {"a cell of the own path two back", {{0, 2}, {0, 1}, {1, 1}}, {1, 1}, {0, 2}, true},
        {"from a head showing 1", {{0, 2}, {1, 2}, {1, 1}, {2, 1}}, {2, 1}, {3, 1}, false},
        {"two cells straight", {}, {0, 2}, {0, 0}, true},
        {"a knight's jump", {}, {0, 2}, {2, 1}, true},
        {"a diagonal from a head of 2", {{2, 2}, {2, 1}}, {2, 1}, {3, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardWorld w;
        w.LoadGrids(nums, colors);
        if (!c.setup.empty()) {
            std::vector<Vec2> rest(c.setup.begin() + 1, c.setup.end());
            w.Gesture(c.setup.front(), rest);
        }
        w.Press(c.press.x, c.press.y);
        // Taken after the press, so that only the drag is judged. The record need not be empty by
        // then: pressing the head that shows 1 has already put that cell in it.
        const std::string before = game::DumpBoardJson();
        const size_t recorded = w.gm().LastOldDataList.size();
        const Vec2 head = w.gm().NowPos;
        w.Drag(c.finger.x, c.finger.y);
        EXPECT_EQ(game::DumpBoardJson(), before);
        EXPECT_EQ(w.gm().LastOldDataList.size(), recorded);
        EXPECT_EQ(w.gm().NowPos, head);
        EXPECT_EQ(w.LineShown(), c.lineShown);
        w.Release(c.finger.x, c.finger.y);
        EXPECT_EQ(CheckInvariants(w.gm()), "");
    }
}

// Touching a cell of the same colour from another root is a conflict to show, not a step to
// refuse. The cell is laid, both touching cells turn invalid, and the mark appears on the side
// facing the other root.
TEST(BoardPaths, SameColourNeighbourIsLaidAndMarked) {
    BoardWorld w;
    // Two roots of colour 1 that do not touch; stepping beside the other is allowed.
    w.LoadGrids({{3, 0, 2}, {0, 0, 0}}, {{1, 0, 1}, {0, 0, 0}});
    w.Gesture({0, 1}, {{1, 1}});
    EXPECT_EQ(w.Cell(1, 1).mColorType, 1);
    EXPECT_FALSE(w.Cell(1, 1).IsValid);
    EXPECT_FALSE(w.Cell(2, 1).IsValid);
    EXPECT_TRUE(w.Cell(1, 1).ErrorRight->active());
}

// The board is disabled by the drag that completes it, while the finger is still down. The release
// that follows must still store the gesture, or the last move could not be undone.
TEST(BoardPaths, FinishedBoardIgnoresPressesButReleaseStillSaves) {
    BoardWorld w;
    w.LoadGrids({{2, 0}}, {{1, 0}});
    w.Press(0, 0);
    w.Drag(1, 0);  // completes the board
    EXPECT_FALSE(w.gm().IsGameEnable);
    w.Release(1, 0);
    EXPECT_EQ(w.gm().OldDataLists.size(), 1u);
    const std::string before = game::DumpBoardJson();
    w.Press(1, 0);  // would fold back on a live board
    w.Drag(0, 0);
    w.Release(0, 0);
    EXPECT_EQ(game::DumpBoardJson(), before);
    // On a live board, pressing this cell showing 1 would add a step even without a visible
    // change, so the unchanged count shows that the press was ignored altogether.
    EXPECT_EQ(w.gm().OldDataLists.size(), 1u);
}

}  // namespace
}  // namespace board_test
