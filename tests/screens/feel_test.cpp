// What a player feels on the game screen, played through the script driver: a press on a
// root or a head answers in the frame it lands on, the finish runs along the paths and has
// settled before the next step with a "Solved!" badge on a first and a repeat pass, the
// caption shows the level's place in its map, the level list marks the stored level, and
// Map and Next sit centred as one group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board_dump.h"
#include "board/board_templates.h"
#include "board/game_manager.h"
#include "content/hint_data.h"
#include "keys/keys.h"
#include "screens/level_btn.h"
#include "scripted_game.h"

namespace {

using scripted::ScriptedGame;
namespace fs = std::filesystem;

class Feel : public ScriptedGame {
  protected:
    golden::Image Shot(const std::string& name) {
        const fs::path file = fs::path(TESSADOT_BINARY_DIR) / ("feel_" + name + ".png");
        Run("shot " + file.string());
        return golden::Load(file);
    }
    // The largest difference of a channel at each pixel of cell (x, y) between two frames.
    std::vector<int> CellDifferences(const golden::Image& a, const golden::Image& b, int x, int y) {
        engine::Vec2 c;
        EXPECT_TRUE(game::CellScreenCentre(x, y, c));
        const int half = static_cast<int>(0.5f * eng().PixelsPerWorldUnit());
        std::vector<int> out;
        for (int py = std::max(0, int(c.y) - half); py < std::min(a.h, int(c.y) + half); ++py)
            for (int px = std::max(0, int(c.x) - half); px < std::min(a.w, int(c.x) + half); ++px) {
                const size_t i = (static_cast<size_t>(py) * a.w + px) * 3;
                int worst = 0;
                for (int k = 0; k < 3; ++k)
                    worst =
                        std::max(worst, std::abs(int(a.px.get()[i + k]) - int(b.px.get()[i + k])));
                out.push_back(worst);
            }
        return out;
    }
    // Pixels of cell (x, y) that changed clearly between two frames.
    int ChangedInCell(const golden::Image& a, const golden::Image& b, int x, int y) {
        const std::vector<int> d = CellDifferences(a, b, x, y);
        return static_cast<int>(std::count_if(d.begin(), d.end(), [](int v) { return v > 30; }));
    }
    game::BoardItem& Cell(int x, int y) {
        return *gm().GetBoardItem({static_cast<float>(x), static_cast<float>(y)});
    }
    // The cells wearing the press ring, as "x,y".
    std::vector<std::string> Pressed() {
        std::vector<std::string> out;
        for (int x = 0; x < gm().BoardWidth; ++x)
            for (int y = 0; y < gm().BoardHeight; ++y)
                if (Cell(x, y).IsPressed())
                    out.push_back(std::to_string(x) + "," + std::to_string(y));
        return out;
    }
};

using Cells = std::vector<std::string>;

// Map 0 level 2 is three columns by four rows: the root (0,0) of 7, (2,0) of 2, (0,3) of 3.
TEST_F(Feel, APressOnARootOrAHeadAnswersInTheFrameItLandsOn) {
    Open(0, 2);
    Wait(1.0);  // the board's arrival is over: only the press can change a frame
    const struct {
        const char* line;
        int x, y;       // the cell that must look different in that frame, or -1
        Cells pressed;  // the cells wearing the ring after the line
    } steps[] = {
        {"down cell:0,0", 0, 0, {"0,0"}},  // an unstarted root
        {"drag cell:0,1", 0, 1, {"0,1"}},  // the ring goes with the head
        {"drag cell:1,1", 1, 1, {"1,1"}},
        {"up cell:1,1", -1, -1, {}},
        {"down cell:1,1", 1, 1, {"1,1"}},  // the head of a started path
        {"up cell:1,1", -1, -1, {}},
        {"down cell:0,1", 0, 1, {"0,1"}},  // a laid cell: the path folds back to it
        {"up cell:0,1", -1, -1, {}},
        {"down cell:0,0", 0, 0, {"0,0"}},  // a started root folds the whole path back
        {"up cell:0,0", -1, -1, {}},
        {"down cell:1,2", -1, -1, {}},  // a free cell: nothing to lift
        {"up cell:1,2", -1, -1, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.line);
        const golden::Image before = Shot("before");
        Run(s.line);
        const golden::Image after = Shot("after");
        ASSERT_TRUE(before.px && after.px);
        EXPECT_EQ(Pressed(), s.pressed);
        if (s.x >= 0) {
            // About a quarter of the cell: the ring and the lift, not a stray pixel.
            EXPECT_GT(ChangedInCell(before, after, s.x, s.y), 600);
        }
    }
    EXPECT_EQ(Cell(0, 0).mNum, 7);  // the last fold-back took every cell back
    // Solving while the finger is down takes the ring off with the finish.
    PlaySolution();
    EXPECT_FALSE(gm().IsGameEnable);
    EXPECT_EQ(Pressed(), Cells{});
}

// The finish runs from each root along its path, and the last cell of the longest path
// has settled before 0.6 s, when the score or the way on arrives; the badge comes in the
// solving frame, on a first pass and on a repeat, and the board takes no more touches.
TEST_F(Feel, TheFinishRunsAlongThePathsAndSettlesBeforeTheNextStep) {
    const struct {
        int map, level;
        bool repeat;
    } cases[] = {{0, 2, false}, {0, 2, true}, {4, 10, false}, {9, 19, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.map) + " level " + std::to_string(c.level) +
                     (c.repeat ? " again" : ""));
        std::vector<std::pair<std::string, int32_t>> keys;
        if (c.repeat) keys.push_back({game::keys::LevelPass(c.map, c.level), 1});
        Open(c.map, c.level, keys);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(Shown("SolvedView"));
        PlaySolution();
        const double t0 = Now() - kFrame;
        EXPECT_TRUE(Shown("SolvedView"));
        float latest = 0;
        for (int x = 0; x < gm().BoardWidth; ++x)
            for (int y = 0; y < gm().BoardHeight; ++y) {
                const game::BoardItem& cell = Cell(x, y);
                if (cell.mColorType == 9) continue;
                // Later along a path is later in the wave; every root starts it.
                if (cell.IsRoot) {
                    EXPECT_EQ(cell.FinishDelay, 0.0f);
                } else {
                    const game::BoardItem& prev = *gm().GetBoardItem(cell.PrePos);
                    EXPECT_GT(cell.FinishDelay, prev.FinishDelay);
                }
                latest = std::max(latest, cell.FinishDelay);
            }
        EXPECT_LE(latest + game::look::kFinishSeconds, 0.6f + 1e-4f);
        Wait(0.6 - (Now() - t0) - kFrame);
        for (int x = 0; x < gm().BoardWidth; ++x)
            for (int y = 0; y < gm().BoardHeight; ++y) {
                const game::BoardItem& cell = Cell(x, y);
                if (cell.mColorType == 9) continue;
                EXPECT_FALSE(cell.mAnimator->playing()) << x << "," << y;
                EXPECT_EQ(cell.BoardColor->anim().scale, engine::Vec3(1, 1, 1));
                EXPECT_EQ(cell.BoardGlow->anim().alpha, 0.0f);
            }
        const double next = WaitUntil([&] { return Shown("NextBtn"); });
        EXPECT_NEAR(next - t0, c.repeat ? 0.6 : 1.9, 2.5 / 60);
        EXPECT_EQ(Shown("SolvedView"), !Shown("TryHardView"));
        Run("tap NextBtn");
        EXPECT_FALSE(Shown("SolvedView"));
    }
}

// At a finish the bar's buttons go in the solving frame, as before, while a likeness of them
// that takes no touch eases out in 0.2 s; the badge says what a first pass added, and
// nothing on a repeat. The badge with its gain keeps to the message row.
TEST_F(Feel, TheBarEasesOutAtAFinishAndTheBadgeSaysWhatTheFirstPassEarned) {
    const struct {
        int map, level;
        bool repeat;
        int w, h;
        const char* gain;  // "" for none shown
    } cases[] = {{4, 3, false, 540, 960, "+500"},
                 {8, 0, false, 640, 360, "+270"},
                 {9, 5, false, 1536, 2048, "+450"},
                 {0, 2, true, 540, 960, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.map) + (c.repeat ? " again" : ""));
        std::vector<std::pair<std::string, int32_t>> keys = {{"totalScore", 100}};
        if (c.repeat) keys.push_back({game::keys::LevelPass(c.map, c.level), 1});
        adFill_ = "never";
        Open(c.map, c.level, keys, c.w, c.h);
        if (HasFatalFailure()) return;
        Wait(0.3);
        engine::Node* leave = ui().BottomBarLeave;
        ASSERT_NE(leave, nullptr);
        EXPECT_FALSE(leave->ActiveInHierarchy());
        PlaySolution();
        for (const char* b : {"UndoBtn", "RestartBtn", "HintBtn"}) EXPECT_FALSE(Shown(b)) << b;
        ASSERT_TRUE(leave->ActiveInHierarchy());
        EXPECT_EQ(eng().TouchTargetAt(eng().NodeScreenCentre(*leave->children()[1])), nullptr)
            << "the likeness takes no touch";
        const float start = leave->anim().alpha;
        Wait(0.1);
        const float mid = leave->anim().alpha;
        EXPECT_GT(mid, 0.05f);
        EXPECT_LT(mid, start);
        EXPECT_GT(leave->anim().offset.y, 0) << "it sinks as it goes";
        Wait(0.15);
        EXPECT_EQ(leave->anim().alpha, 0.0f);
        EXPECT_EQ(Shown("SolvedGainTxt"), c.gain[0] != 0);
        if (c.gain[0]) {
            EXPECT_EQ(Text(ui().SolvedGainTxt), c.gain);
        }
        const Box badge = CanvasBox(*ui().SolvedView->children().front());
        const Box gain = CanvasBox(*ui().SolvedGainTxt);
        if (c.gain[0]) {
            EXPECT_LE(gain.r, badge.r - 8) << "inside the badge";
        }
        const engine::ScreenRect drawn = eng().NodeScreenRect(*ui().SolvedView->children().front());
        const engine::ScreenRect column = eng().Column();
        EXPECT_GE(drawn.x, column.x);
        EXPECT_LE(drawn.x + drawn.w, column.x + column.w);
        EXPECT_FALSE(badge.Overlaps(BoardBox()));
        // The next board brings the bar back and none of its likeness.
        ASSERT_GT(WaitUntil([&] { return Shown("NextBtn"); }), 0);
        Run("tap NextBtn");
        EXPECT_FALSE(leave->ActiveInHierarchy());
        EXPECT_TRUE(Shown("UndoBtn"));
    }
}

// The level grid takes the height of a tall phone instead of leaving a third of its list
// empty, keeps 80-unit rows where the list scrolls anyway (9:16 with the Continue button),
// and never draws "PLAY" under 12 units; reached by New game (no Continue button yet) and
// by Back from a board (with it). A tablet's canvas is as tall as a 9:16 phone's.
TEST_F(Feel, TheLevelGridUsesTheHeightOfATallScreen) {
    const struct {
        int w, h;
        float rowAtLeast, rowAtMost;  // tile pitch, in design units
        float emptyAtMost;            // share of the list left below the grid when it fits
    } shapes[] = {{540, 960, 80, 88, 0.05f},
                  {1080, 2340, 95, 104, 0.12f},
                  {1080, 2520, 104, 104, 0.2f},
                  {1536, 2048, 80, 88, 0.05f}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        Start({{{"hasSeenTutorial", 1}}, shape.w, shape.h});
        ASSERT_GT(WaitUntil([&] { return game::GameManager::instance && Shown("FirstBg"); }), 0);
        Wait(0.6);
        auto check = [&](const char* how) {
            SCOPED_TRACE(how);
            Wait(0.5);
            const Box list = CanvasBox(*ui().LevelBtnsScrollView);
            const Box first = CanvasBox(*eng().FindShownMember("LevelBtnList:0"));
            const Box second = CanvasBox(*eng().FindShownMember("LevelBtnList:4"));
            const engine::Node* last = ui().LevelBtnsContent->children().back().get();
            const Box end = CanvasBox(*last);
            const float pitch = second.t - first.t;
            EXPECT_GE(pitch, shape.rowAtLeast - 0.01f);
            EXPECT_LE(pitch, shape.rowAtMost + 0.01f);
            EXPECT_GE(first.h(), 48) << "touch target";
            EXPECT_LT(first.b, second.t) << "rows apart";
            if (end.b <= list.b) {
                EXPECT_LE((list.b - end.b) / list.h(), shape.emptyAtMost);
            }
            for (const auto& tile : ui().LevelBtnsContent->children()) {
                const auto* btn = tile->GetBehaviour<game::LevelBtn>();
                ASSERT_NE(btn, nullptr);
                EXPECT_GE(btn->DescTxt->label()->size, 12.0f);
                EXPECT_LE(CanvasBox(*btn->DescTxt).b, CanvasBox(*tile).b) << "inside its tile";
            }
        };
        Run("tap FClickNewGameBtn");
        Wait(0.5);
        Run("tap MapBtnList:4");
        check("new game");
        Run("tap LevelBtnList:0");
        ASSERT_GT(WaitUntil([&] { return Shown("UndoBtn") && !Shown("MapsBg"); }), 0);
        Run("tap BackBtn");
        check("back from a board");
    }
}

TEST_F(Feel, TheTutorialBoardEndsWithItsOwnWordsAndNoBadge) {
    Start({});
    ASSERT_GT(WaitUntil([&] {
                  return game::GameManager::instance && !gm().BoardItemList.empty() &&
                         gm().TutorialNum == 0;
              }),
              0);
    EXPECT_EQ(Text(ui().GameLevelPosTxt), "");
    EXPECT_FALSE(Shown(ui().GameLevelPosDot));
    gm().GameFinish();  // what the solving move does
    Wait(0.1);
    EXPECT_FALSE(Shown("SolvedView"));
}

// The caption row "map name · n / 20" is centred as a whole under the level number, as
// drawn: the ink of the row has its middle at the screen's middle.
TEST_F(Feel, TheCaptionShowsTheLevelsPlaceInItsMapCentredAsOneRow) {
    const struct {
        int map, level;
        const char* place;
    } cases[] = {{0, 0, "1 / 20"}, {4, 10, "11 / 20"}, {9, 19, "20 / 20"}, {6, 6, "7 / 20"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        Open(c.map, c.level);
        if (HasFatalFailure()) return;
        EXPECT_EQ(Text(ui().GameLevelPosTxt), c.place);
        EXPECT_TRUE(Shown(ui().GameLevelPosDot));
        Wait(0.3);  // the labels ease in with the board
        const golden::Image img = Shot("caption");
        ASSERT_TRUE(img.px);
        const Box row = CanvasBox(*ui().GameMapNameTxt);
        const float k = eng().CanvasScale();
        int left = img.w, right = -1;
        for (int py = int(row.t * k); py < int(row.b * k); ++py)
            for (int px = int(90 * k); px < int(270 * k); ++px) {
                const unsigned char* p = img.px.get() + (static_cast<size_t>(py) * img.w + px) * 3;
                // Anything clearly darker or more coloured than the light background.
                if (p[0] < 200 || p[1] < 200 || p[2] < 200) {
                    left = std::min(left, px);
                    right = std::max(right, px);
                }
            }
        ASSERT_GT(right, left);
        EXPECT_NEAR((left + right) * 0.5f / k, 180.0f, 3.0f);
        // The row is wider than the name alone: the place is drawn beside it.
        EXPECT_GT((right - left) / k, CanvasBox(*ui().GameMapNameTxt).w() + 25);
    }
}

TEST_F(Feel, TheLevelListMarksTheStoredLevelOnlyInItsOwnMap) {
    Open(2, 6);
    auto marked = [&] {
        std::vector<int> out;
        for (size_t i = 0; i < ui().LevelBtnList.size(); ++i)
            if (Shown(ui().LevelBtnList[i]->CurrentMark)) out.push_back(static_cast<int>(i));
        return out;
    };
    Lines({"tap BackBtn", "wait 0.3"});
    EXPECT_EQ(marked(), std::vector<int>{6});
    const engine::Color halo = ui().LevelBtnList[6]->CurrentMark->sprite()->color;
    const engine::Color map2 = ui().MapColor(2);
    EXPECT_EQ(halo.r, map2.r);
    EXPECT_EQ(halo.g, map2.g);
    EXPECT_EQ(halo.b, map2.b);
    EXPECT_GT(halo.a, 0);
    EXPECT_LT(halo.a, 255);
    // Another map's list marks nothing.
    Lines({"tap MapsBackBtn", "wait 0.3", "tap MapBtnList:3", "wait 0.3"});
    EXPECT_EQ(marked(), std::vector<int>{});
    // A finish moves the stored level on, and the mark with it.
    Lines({"tap MapsBackBtn", "wait 0.3", "tap MapBtnList:2", "wait 0.3"});
    EXPECT_EQ(marked(), std::vector<int>{6});
    Lines({"tap LevelBtnList:6", "wait 0.3"});
    gm().GameFinish();
    ASSERT_GT(WaitUntil([&] { return Shown("NextBtn"); }), 0);
    Lines({"tap BackBtn", "wait 0.3"});
    EXPECT_EQ(marked(), std::vector<int>{7});
}

TEST_F(Feel, MapAndNextSitCentredAsOneGroupAtEveryWindowShape) {
    const struct { int w, h; } shapes[] = {{540, 960}, {1080, 2340}, {1080, 2520}, {1536, 2048}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Open(0, 3, {{"levelPass03", 1}}, s.w, s.h);
        if (HasFatalFailure()) return;
        gm().GameFinish();
        ASSERT_GT(WaitUntil([&] { return Shown("NextBtn"); }), 0);
        Wait(0.3);  // the Next button's arrival has ended
        const Box map = CanvasBox(*ui().MapBtn), next = CanvasBox(*ui().NextBtn);
        EXPECT_FALSE(map.Overlaps(next));
        EXPECT_LT(map.r, next.l);
        EXPECT_NEAR(map.t + map.b, next.t + next.b, 0.5f);  // one row
        EXPECT_NEAR((map.l + next.r) * 0.5f, eng().CanvasSize().x * 0.5f, 0.5f);
    }
}

// A cell freed by pulling its path back looks exactly as one never covered, with the hints
// off and on (a hinted free dot wears the hint's tint, and nothing of the path it held), in
// both themes.
TEST_F(Feel, AFreedCellLooksExactlyAsANeverCoveredOne) {
    adFill_ = "never";  // the hint's advert attempt lifts its cover at once
    for (int dark : {0, 1}) {
        Open(4, 0, {{"isDarkOn", dark}});
        if (HasFatalFailure()) return;
        // The first hint's root and the trail's first cell, free on a fresh board.
        const content::Hint& hint = content::HintData::Hints[4][0].front();
        const int rx = static_cast<int>(hint.StartPos.x), ry = static_cast<int>(hint.StartPos.y);
        const int step = hint.TrailArr.front();
        const int fx = rx + (step == 4) - (step == 3), fy = ry + (step == 1) - (step == 2);
        ASSERT_EQ(Cell(fx, fy).mNum, 0);
        const std::string root = "cell:" + std::to_string(rx) + "," + std::to_string(ry);
        const std::string freed = "cell:" + std::to_string(fx) + "," + std::to_string(fy);
        for (bool hinted : {false, true}) {
            const std::string tag = std::to_string(dark) + (hinted ? "_hint" : "");
            SCOPED_TRACE(tag);
            if (hinted) Run("tap HintBtn");
            Wait(1.0);
            ASSERT_EQ(gm().IsHintShow, hinted);
            const golden::Image before = Shot("free_before_" + tag);
            Lines({("down " + root).c_str(), ("drag " + freed).c_str()});
            ASSERT_EQ(Cell(fx, fy).mColorType, Cell(rx, ry).mColorType) << "the path took it";
            Lines({("drag " + root).c_str(), ("up " + root).c_str()});
            ASSERT_EQ(Cell(fx, fy).mNum, 0) << "pulled back";
            Wait(1.0);
            const golden::Image after = Shot("free_after_" + tag);
            const std::vector<int> d = CellDifferences(before, after, fx, fy);
            ASSERT_FALSE(d.empty());
            EXPECT_EQ(*std::max_element(d.begin(), d.end()), 0);
        }
    }
}

}  // namespace
