// The cell: direction opposites, the undo record, and the setters that keep state and
// looks together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board/board_item_data.h"
#include "board/board_templates.h"
#include "board_fixture.h"
#include "content/look.h"

namespace board_test {
namespace {

using game::BoardItem;
using game::GameManager;

// Codes 1 to 4 are up, down, left and right. Anything else, 0 for no link included, has no
// opposite and gives -1.
TEST(BoardDirections, OppositeCodes) {
    const std::pair<int, int> table[] = {{1, 2},  {2, 1},   {3, 4},  {4, 3},
                                         {0, -1}, {-1, -1}, {5, -1}, {9, -1}};
    for (auto [code, opposite] : table) EXPECT_EQ(GameManager::Opp(code), opposite) << code;
}

TEST(BoardDirections, DirectionOfOneCellStep) {
    struct Case {
        Vec2 from, to;
        int code;
    } cases[] = {
        {{1, 1}, {1, 2}, 1},
        {{1, 1}, {1, 0}, 2},
        {{1, 1}, {0, 1}, 3},
        {{1, 1}, {2, 1}, 4},
        // Diagonal legs are told apart by x first: a change of column is left or right.
        {{1, 1}, {2, 2}, 4},
        {{1, 1}, {0, 0}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameManager::DirectOf(c.from, c.to), c.code)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
}

// The sentinel has to stay off every board: it stands for no next, previous or master cell, so a
// real cell at that position could not be told from none.
TEST(BoardCell, NoneVec2IsNoBoardPosition) {
    BoardWorld w;
    w.LoadLevel(0, 0);
    const Vec2 none = w.gm().NoneVec2;
    EXPECT_EQ(none, Vec2(-1, -1));
    EXPECT_EQ(w.Cell(0, 0).NoneVec2, Vec2(-1, -1));
    EXPECT_FALSE(w.gm().IsOnBoard(none));
    EXPECT_EQ(w.gm().GetBoardItem(none), nullptr);
    for (auto& col : w.gm().BoardItemList)
        for (auto* c : col) EXPECT_NE(c->Pos, none);
}

// A free cell's record holds zeros for number, colour and links, but -1 for seniority, because 0
// there would mean a root.
TEST(BoardCell, RecordOfFreeCellAndRecordOfNineValues) {
    BoardWorld w;
    w.LoadLevel(0, 0);
    const game::BoardItemData free(w.Cell(1, 1));
    EXPECT_EQ(free.Num, 0);
    EXPECT_EQ(free.ColotType, 0);
    EXPECT_EQ(free.ConnectFirst, 0);
    EXPECT_EQ(free.ConnectSecond, 0);
    EXPECT_EQ(free.Seniority, -1);
    EXPECT_EQ(free.Pos, Vec2(1, 1));
    EXPECT_EQ(free.NextPos, Vec2(-1, -1));
    EXPECT_EQ(free.PrePos, Vec2(-1, -1));
    EXPECT_EQ(free.MasterPos, Vec2(-1, -1));

    // The five numbers all differ from each other, and so do the four positions, so two arguments
    // stored in each other's place would show up below.
    const game::BoardItemData d(3, 2, 1, 4, 5, {1, 2}, {2, 2}, {1, 3}, {0, 3});
    EXPECT_EQ(d.Num, 3);
    EXPECT_EQ(d.ColotType, 2);
    EXPECT_EQ(d.ConnectFirst, 1);
    EXPECT_EQ(d.ConnectSecond, 4);
    EXPECT_EQ(d.Seniority, 5);
    EXPECT_EQ(d.Pos, Vec2(1, 2));
    EXPECT_EQ(d.NextPos, Vec2(2, 2));
    EXPECT_EQ(d.PrePos, Vec2(1, 3));
    EXPECT_EQ(d.MasterPos, Vec2(0, 3));
}

// A missing node counts as hidden. That keeps a failed lookup from crashing the test, but a check
// that something is hidden also passes when the part does not exist.
bool Shown(engine::Node* n) {
    return n && n->active();
}
// Reads the scale the setters give the dot: 0.7 on a cell with a number and 0.44 on a free one.
// The animations' scale is kept apart, in anim().
float DotScale(BoardItem& c) {
    return c.BoardColor->scale().x;
}

// Each test gets its own fixture object and so a fresh world. The setters are called directly on
// cells of a 3 by 2 board, without gestures. The top grid row is y = 1, so the root is at (0, 1)
// and row y = 0 is free.
class BoardCellSetters : public ::testing::Test {
  protected:
    void SetUp() override {
        // A root of 4 (colour 4) over a free row.
        w.LoadGrids({{4, 0, 0}, {0, 0, 0}}, {{4, 0, 0}, {0, 0, 0}});
    }
    // Taking the recorded animations empties the recorder, so each call counts the shines since
    // the last one. Recordings of other states are dropped along with them.
    int Shines() {
        int n = 0;
        for (auto& a : w.rec.anims.Take()) n += a.state == "BoardItemShine";
        return n;
    }
    BoardWorld w;
};

TEST_F(BoardCellSetters, SetNumShowsCountDotAndShine) {
    BoardItem& c = w.Cell(1, 0);  // free
    c.SetColorType(4);
    // The number picture for a count n is entry n - 1, so 4 uses entry 3. Going up from 0 to 4
    // with the flag set plays the shine once, while the step down to 3 below must stay still.
    c.SetNum(4, true);
    EXPECT_TRUE(Shown(c.BoardNum));
    EXPECT_EQ(c.BoardNum->sprite()->picture, w.gm().NumSpriteList[3]);
    EXPECT_EQ(c.BoardNum->sprite()->picture->text, "4");
    EXPECT_FLOAT_EQ(DotScale(c), 0.7f);
    EXPECT_EQ(Shines(), 1);

    c.SetNum(3, true);  // was 4: no shine
    EXPECT_EQ(c.BoardNum->sprite()->picture->text, "3");
    EXPECT_EQ(Shines(), 0);

    BoardItem& d = w.Cell(2, 0);
    d.SetColorType(4);
    // The same number with the flag off must look the same and differ in the animation alone.
    d.SetNum(4, false);
    EXPECT_TRUE(Shown(d.BoardNum));
    EXPECT_FLOAT_EQ(DotScale(d), 0.7f);
    EXPECT_EQ(Shines(), 0);

    // Past the ten number pictures: no stale number, and a diagnostic.
    w.Log();
    // The list has pictures for 1 to 10, so 11 would index past its end. The picture is cleared
    // instead, since keeping the old one would show 4 for a count of 11.
    d.SetNum(11, false);
    EXPECT_EQ(d.BoardNum->sprite()->picture, nullptr);
    const auto log = w.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "no number picture for the count 11"), log.end());
}

TEST_F(BoardCellSetters, SetNumZeroFreesTheLooks) {
    BoardItem& c = w.Cell(1, 0);
    c.SetColorType(4);
    c.SetNum(1, true);
    c.SetConnectType(3, 4);
    // Clears what the setup above may have recorded, so the count at the end covers the change to
    // 0 alone.
    w.rec.anims.Take();
    // Setting 0 is enough to free a cell: colour, dot size, link codes and bars all go back
    // without the caller resetting each of them.
    c.SetNum(0, true);
    EXPECT_FALSE(Shown(c.BoardNum));
    EXPECT_FLOAT_EQ(DotScale(c), 0.44f);
    EXPECT_EQ(c.BoardColor->sprite()->color, c.DefaultColor);
    EXPECT_EQ(c.mColorType, 0);
    EXPECT_FALSE(Shown(c.BoardRoot));
    EXPECT_EQ(c.ConnectFirst, 0);
    EXPECT_EQ(c.ConnectSecond, 0);
    for (auto* bar : {c.ConnectUp, c.ConnectDown, c.ConnectLeft, c.ConnectRight})
        EXPECT_FALSE(Shown(bar));
    EXPECT_EQ(Shines(), 0);
}

TEST_F(BoardCellSetters, RootMarkerOnlyOnARootShowingOne) {
    BoardItem& root = w.Cell(0, 1);
    // A root with the count 1 shows its marker in place of a number. From 2 upwards the number
    // takes over and the marker has to go.
    root.SetNum(1, true);
    EXPECT_TRUE(Shown(root.BoardRoot));
    EXPECT_FALSE(Shown(root.BoardNum));
    root.SetNum(2, true);
    EXPECT_FALSE(Shown(root.BoardRoot));

    BoardItem& laid = w.Cell(1, 1);  // not a root
    laid.SetColorType(4);
    // The count is the same as on the root above, so the missing marker comes from the cell not
    // being a root.
    laid.SetNum(1, true);
    EXPECT_FALSE(Shown(laid.BoardRoot));
}

TEST_F(BoardCellSetters, OutsideCellShowsNothingAndPlaysNothing) {
    // The 9 in the colour grid puts the top left cell, (0, 1), outside the board, although its
    // number 1 makes it a root.
    w.LoadGrids({{1, 2}, {0, 0}}, {{9, 1}, {0, 0}});
    BoardItem& out = w.Cell(0, 1);
    EXPECT_TRUE(out.IsRoot);
    EXPECT_EQ(out.mNum, 1);
    EXPECT_FALSE(Shown(out.BoardColor));
    EXPECT_FALSE(Shown(out.BoardRoot));
    EXPECT_FALSE(Shown(out.BoardShadow));
    EXPECT_FALSE(Shown(out.BoardNum));
    // A root set to 1 would normally show its marker, so the outside check has to hold in the
    // setter too, not just when the board is built.
    out.SetNum(1, true);
    EXPECT_FALSE(Shown(out.BoardRoot));
    w.rec.anims.Take();
    out.PlayShineAnim();
    out.PlayFinishAnim();
    EXPECT_TRUE(w.rec.anims.Take().empty());
}

TEST_F(BoardCellSetters, ConnectTypeMinusOneKeepsASide) {
    BoardItem& c = w.Cell(1, 0);
    // The rows run in order on one cell and each builds on the links the last one left. The second
    // row starts from 3,1 and keeps the 3 while the 0 removes the upward bar; the fourth replaces
    // the 3 with 4 and keeps the 2. Reordering the rows changes the expected values.
    struct Case {
        int first, second;
        int wantFirst, wantSecond;
        bool up, down, left, right;
    } cases[] = {
        {3, 1, 3, 1, true, false, true, false},    // set both
        {-1, 0, 3, 0, false, false, true, false},  // drop only the link to the next cell
        {-1, 2, 3, 2, false, true, true, false},   // keep the first, second goes down
        {4, -1, 4, 2, false, true, false, true},   // keep the second
        {0, 0, 0, 0, false, false, false, false},
    };
    for (const Case& k : cases) {
        c.SetConnectType(k.first, k.second);
        EXPECT_EQ(c.ConnectFirst, k.wantFirst) << k.first << "," << k.second;
        EXPECT_EQ(c.ConnectSecond, k.wantSecond) << k.first << "," << k.second;
        EXPECT_EQ(Shown(c.ConnectUp), k.up);
        EXPECT_EQ(Shown(c.ConnectDown), k.down);
        EXPECT_EQ(Shown(c.ConnectLeft), k.left);
        EXPECT_EQ(Shown(c.ConnectRight), k.right);
    }
}

TEST_F(BoardCellSetters, ErrorMarksOnlyForUpperAndRightEdges) {
    BoardItem& c = w.Cell(1, 0);
    // A true flag means that edge is fine and a false one that it is broken. Two neighbours share
    // an edge, so a cell draws marks for its upper and right edges and leaves the other two to the
    // cells below and to the left; otherwise one edge would be marked twice.
    struct Case {
        bool up, down, left, right;
        bool markUp, markRight;
    } cases[] = {
        {true, false, true, true, false, false},  // the lower neighbour shows it
        {true, true, false, true, false, false},  // the left neighbour shows it
        {false, true, true, true, true, false},   {true, true, true, false, false, true},
        {false, false, false, false, true, true},
    };
    for (const Case& k : cases) {
        // Reading the log empties it, so the line found below comes from this case and not from
        // the one before.
        w.Log();
        c.SetIsValid(false, k.up, k.down, k.left, k.right);
        EXPECT_FALSE(c.IsValid);
        EXPECT_EQ(c.ValidUp, k.up);
        EXPECT_EQ(c.ValidDown, k.down);
        EXPECT_EQ(c.ValidLeft, k.left);
        EXPECT_EQ(c.ValidRight, k.right);
        EXPECT_EQ(Shown(c.ErrorUp), k.markUp);
        EXPECT_EQ(Shown(c.ErrorRight), k.markRight);
        auto log = w.Log();
        EXPECT_NE(std::find(log.begin(), log.end(), "SetIsValidFalse"), log.end());
    }
    // Going back to valid must hide marks that are already up: the last case left both showing.
    c.SetIsValid(true, true, true, true, true);
    EXPECT_TRUE(c.IsValid);
    EXPECT_FALSE(Shown(c.ErrorUp));
    EXPECT_FALSE(Shown(c.ErrorRight));
    auto log = w.Log();
    EXPECT_EQ(std::find(log.begin(), log.end(), "SetIsValidFalse"), log.end());
}

TEST_F(BoardCellSetters, ColorTypeTintsDotBarsAndShadow) {
    BoardItem& c = w.Cell(1, 0);
    const auto& palette = w.gm().ColorList;
    // The setter needs no number first: the dot, all four bars and the shadow change at once,
    // hidden parts included, so a bar shown later already has the right colour.
    c.SetColorType(2);
    EXPECT_EQ(c.BoardColor->sprite()->color, palette[2]);
    for (auto* bar : {c.ConnectUp, c.ConnectDown, c.ConnectLeft, c.ConnectRight})
        EXPECT_EQ(bar->sprite()->color, palette[2]);
    // The shadow takes the red, green and blue of the path but keeps a low alpha of its own, so it
    // is compared channel by channel.
    const engine::Color shadow = c.BoardShadow->sprite()->color;
    EXPECT_EQ(shadow.r, palette[2].r);
    EXPECT_EQ(shadow.g, palette[2].g);
    EXPECT_EQ(shadow.b, palette[2].b);
    EXPECT_LT(shadow.a, 128);  // a shadow, not a second dot
    // Free again: the dot takes the default colour and the shadow a free dot's; the bars
    // (hidden on a free cell) keep theirs.
    c.SetColorType(0);
    EXPECT_EQ(c.BoardColor->sprite()->color, c.DefaultColor);
    EXPECT_EQ(c.BoardShadow->sprite()->color, game::look::kFreeShadowColor);
    EXPECT_EQ(c.ConnectUp->sprite()->color, palette[2]);
    // A colour the palette does not have: drawn like a free dot, with a diagnostic.
    w.Log();
    // The palette ends at index 5, so 7 must not be used as an index. The cell falls back to entry
    // 0 and logs the number.
    c.SetColorType(7);
    EXPECT_EQ(c.BoardColor->sprite()->color, palette[0]);
    const auto log = w.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "no palette colour for the colour type 7"),
              log.end());
}

TEST_F(BoardCellSetters, SetIsRootResetsHintAndPathMembership) {
    BoardItem& c = w.Cell(1, 0);
    // A hint changes DefaultColor as well as showing the mark. The check that it differs from
    // palette entry 0 makes sure the reset below has something to undo.
    c.ShowHint(4);
    EXPECT_TRUE(Shown(c.BoardHint));
    EXPECT_NE(c.DefaultColor, w.gm().ColorList[0]);
    // Becoming a root clears the hint and makes the cell its own master at seniority 0. Losing the
    // flag takes it off any path, with the values of a free cell.
    c.SetIsRoot(true);
    EXPECT_FALSE(Shown(c.BoardHint));
    EXPECT_EQ(c.DefaultColor, w.gm().ColorList[0]);
    EXPECT_EQ(c.MasterPos, c.Pos);
    EXPECT_EQ(c.Seniority, 0);
    c.SetIsRoot(false);
    EXPECT_EQ(c.MasterPos, Vec2(-1, -1));
    EXPECT_EQ(c.Seniority, -1);
}

TEST(BoardCellTemplate, PartsOrdersAndTouchArea) {
    BoardWorld w;
    w.LoadLevel(0, 0);
    BoardItem& c = w.Cell(0, 3);
    engine::Node* cell = c.node;
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->touchReceiver(), &c);
    // Cells are one world unit apart, so a touch area of one by one covers the board without gaps
    // or overlaps between neighbours.
    EXPECT_EQ(cell->hitSize(), Vec2(1, 1));
    for (const char* name : {"BoardNum", "BoardColor", "BoardHint", "ConnectUp", "ConnectDown",
                             "ConnectLeft", "ConnectRight", "ErrorUp", "ErrorRight"})
        EXPECT_NE(cell->Find(name), nullptr) << name;
    EXPECT_NE(cell->Find("BoardColor/BoardShadow"), nullptr);
    EXPECT_NE(cell->Find("BoardColor/BoardRoot"), nullptr);
    // Shadow under the links under the dot under the number under the error marks.
    EXPECT_LT(c.BoardShadow->sprite()->order, c.ConnectUp->sprite()->order);
    EXPECT_LT(c.ConnectUp->sprite()->order, c.BoardColor->sprite()->order);
    EXPECT_LT(c.BoardColor->sprite()->order, c.BoardNum->sprite()->order);
    EXPECT_LT(c.BoardNum->sprite()->order, c.ErrorUp->sprite()->order);
    // The raised layer lifts the number from order 5 to 7, and the second call has to bring it
    // back.
    c.SetNumLayer(true);
    EXPECT_EQ(c.BoardNum->sprite()->order, 7);
    c.SetNumLayer(false);
    EXPECT_EQ(c.BoardNum->sprite()->order, 5);
    // Link bars are thinner than the small dot, so a path reads as dots on a string.
    EXPECT_LT(game::look::kLinkWidth, game::look::kDotSize * 0.44f);
    ASSERT_NE(c.mAnimator, nullptr);
    EXPECT_TRUE(c.mAnimator->HasState("BoardItemShine"));
    EXPECT_TRUE(c.mAnimator->HasState("BoardItemFinish"));
    EXPECT_FALSE(w.eng().multiTouchEnabled);
}

TEST(BoardCellTemplate, AnimationsAreShortAndComeBackToRest) {
    BoardWorld w;
    w.LoadLevel(0, 0);
    BoardItem& c = w.Cell(0, 3);
    for (const char* state : {"BoardItemShine", "BoardItemFinish"}) {
        c.mAnimator->Play(state);
        // Three frames in, the animation must already have moved the dot's scale off 1, otherwise
        // the checks for rest below would pass for an animation that does nothing.
        w.Frames(3);
        EXPECT_NE(c.BoardColor->anim().scale.x, 1.0f) << state;
        w.Frames(30);  // half a second: both are over by then
        EXPECT_FALSE(c.mAnimator->playing()) << state;
        // At rest the animation's own scale is 1 whatever the cell's number is, because the size
        // for a number or a free dot is kept in the node's normal scale. A leftover here would
        // distort every later size.
        EXPECT_EQ(c.BoardColor->anim().scale, Vec3(1, 1, 1)) << state;
        EXPECT_EQ(c.node->anim().offset, Vec3(0, 0, 0)) << state;
    }
}

}  // namespace
}  // namespace board_test

namespace board_test {
namespace {

TEST(BoardHints, SwitchTwiceLeavesTheBoardAsItWas) {
    BoardWorld w;
    w.LoadLevel(4, 0);  // two trails on the largest square map
    // Which cells show a hint and how opaque each dot is: the looks a hint touches.
    auto hintLooks = [&] {
        // Builds one entry per cell in column order, the hint flag followed by the dot's alpha. A
        // hinted free cell with alpha 61 reads "161,", so a single changed cell makes the two
        // strings differ.
        std::string s;
        for (auto& col : w.gm().BoardItemList)
            for (auto* c : col) {
                const engine::Color k = c->BoardColor->sprite()->color;
                s += std::to_string(c->BoardHint->active()) + std::to_string(k.a) + ",";
            }
        return s;
    };
    const std::string before = hintLooks();
    w.gm().SwitchHint();
    EXPECT_TRUE(w.gm().IsHintShow);
    int marked = 0;
    for (auto& col : w.gm().BoardItemList)
        for (auto* c : col) {
            if (!c->BoardHint->active()) continue;
            ++marked;
            // 0.12 * 255 = 30.6, rounded to 31.
            EXPECT_EQ(c->BoardHint->sprite()->color.a, 31);  // 0.12 of full
            // A root keeps its path colour under a hint, so the comparison with the default colour
            // is made for free cells alone.
            if (c->mNum == 0) {
                EXPECT_EQ(c->BoardColor->sprite()->color, c->DefaultColor);
            }
        }
    EXPECT_GT(marked, 2);
    // A path laid over a marked free cell and pulled back leaves the hint tint.
    game::BoardItem* trail = nullptr;
    // Takes the first marked free cell and passes over the rest. A marked root would not do,
    // because the steps below lay a path over the cell and remove it again.
    for (auto& col : w.gm().BoardItemList)
        for (auto* c : col)
            if (!trail && c->BoardHint->active() && c->mNum == 0) trail = c;
    ASSERT_NE(trail, nullptr);
    // These calls do to the cell what a path laid and pulled back does. Going back to 0 restores
    // DefaultColor, which the hint has changed, so the tint survives; a fixed grey here would wipe
    // it out.
    trail->SetColorType(1);
    trail->SetNum(1, false);
    trail->SetNum(0, false);
    EXPECT_EQ(trail->BoardColor->sprite()->color, trail->DefaultColor);
    EXPECT_EQ(trail->DefaultColor.a, 61);  // 0.24 of full
    // The second switch runs after a path has crossed the trail, so it must also restore a cell
    // that was recoloured while the hint was up.
    w.gm().SwitchHint();
    const std::string after = hintLooks();
    EXPECT_EQ(after, before);
    EXPECT_FALSE(w.gm().IsHintShow);
}

// WCAG contrast of two opaque colours.
double Luminance(engine::Color c) {
    // Undoes the sRGB curve for one channel, since the luminance weights apply to linear light.
    // Very dark values lie on a straight segment and the rest on a power curve.
    auto lin = [](uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
// The lighter colour goes on top of the fraction, so the order of the arguments does not matter.
// Equal colours give 1, and white on black gives 1.05 / 0.05 = 21.
double Contrast(engine::Color a, engine::Color b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// `top` at its own alpha over the opaque `under`.
engine::Color Over(engine::Color top, engine::Color under) {
    // Weighted average of the two channels, which stays within 0 to 255 and so fits the cast.
    // Black at alpha 61 over 255 gives 255 * 194 / 255 = 194.
    auto mix = [&](uint8_t t, uint8_t u) {
        return static_cast<uint8_t>(std::lround((t * top.a + u * (255 - top.a)) / 255.0));
    };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

TEST(BoardHints, MarksStandOutOnEveryPathColour) {
    // The halo and the dot's tint are faint by design; the chevron and the ring carry the
    // trail, so they must stand out as shapes (3:1) on every colour a root can have.
    BoardWorld w;
    w.LoadLevel(4, 0);
    const engine::Color background = content::theme::kBackground;
    BoardItem* cell = nullptr;
    for (auto& col : w.gm().BoardItemList)
        for (auto* c : col)
            if (!cell && c->mNum == 0) cell = c;
    ASSERT_NE(cell, nullptr);
    // Colour type 0 is the free cell and 9 lies outside the board, so 1 to 5 are all the colours a
    // trail can have.
    for (int32_t type = 1; type <= 5; ++type) {
        SCOPED_TRACE("colour type " + std::to_string(type));
        cell->ShowHint(type);
        const engine::Color halo = Over(cell->BoardHint->sprite()->color, background);
        const engine::Color chevron = cell->BoardHintArrow->sprite()->color;
        const engine::Color ring = cell->BoardHintRing->sprite()->color;
        EXPECT_EQ(chevron.a, 255);
        EXPECT_GE(Contrast(chevron, halo), 3.0);
        EXPECT_GE(Contrast(chevron, background), 3.0);
        // The ring is seen through the free dot's pale tint, against the halo round it.
        const engine::Color seenRing = Over(cell->BoardColor->sprite()->color, Over(ring, halo));
        EXPECT_GE(Contrast(seenRing, halo), 3.0);
        // Hides this colour's hint so that the next round starts from an unmarked cell.
        cell->HideHint();
    }
}

TEST(BoardHints, TryHardAfterTheThirdAndThirteenthLevelsOfTheFirstMap) {
    BoardWorld w;
    struct Case {
        int map, level;
        bool want;
    } cases[] = {{0, 3, true}, {0, 13, true}, {0, 2, false}, {1, 3, false}, {0, 19, false}};
    // The answer depends on the two numbers alone, so they are set directly and no board is
    // loaded. Levels count from 0: 3 is the level reached after three others. Map 1 shows that the
    // same level elsewhere does not qualify, and 19 that the end of the first map does not either.
    for (const Case& c : cases) {
        w.gm().MapNum = c.map;
        w.gm().LevelNum = c.level;
        EXPECT_EQ(w.gm().ShouldShowTryHard(), c.want) << c.map << "/" << c.level;
    }
}

}  // namespace
}  // namespace board_test
