// Screen changes and board loads ease in over a fraction of a second, and none of them
// holds the player up: a touch made while an ease is still running lands at once, on the
// thing it was aimed at, and the eases leave nothing drawn behind once they have run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/animator.h"
#include "scripted_game.h"

namespace {

using scripted::ScriptedGame;

class Transitions : public ScriptedGame {
  protected:
    static bool Playing(const engine::Node* n, const std::string& state) {
        return n && n->animator() && n->animator()->playing() && n->animator()->current() == state;
    }
    // A returning player on map 0's first level, solved, with the next button offered.
    void SolveFirstLevel() {
        // No advert fills: the first hint's advert would cover the screen these tests tap.
        adFill_ = "never";
        Start({{{"hasSeenTutorial", 1}}, 540, 960, 0, 0});
        ASSERT_GT(WaitUntil([&] { return game::GameManager::instance && Shown("UndoBtn"); }), 0);
        PlaySolution();
        ASSERT_GT(WaitUntil([&] { return Shown("NextBtn"); }), 0);
    }
    // The first step of the solver's first path on the board now shown: press its root and
    // drag one cell. Returns the cell the drag should lay.
    game::BoardItem* StepFromARoot() {
        std::string error;
        const auto paths = levels::SolveGrids(gm().BoardInitNums, gm().BoardInitColorTypes, &error);
        if (paths.empty() || paths.front().codes.empty()) return nullptr;
        const auto& path = paths.front();
        const auto [x, y] = levels::PathCells(path)[1];
        Run("down cell:" + std::to_string(path.x) + "," + std::to_string(path.y));
        Run("drag cell:" + std::to_string(x) + "," + std::to_string(y));
        return gm().GetBoardItem({static_cast<float>(x), static_cast<float>(y)});
    }
};

TEST_F(Transitions, AMoveMadeWhileTheNextBoardEasesInLandsInThatFrame) {
    SolveFirstLevel();
    Run("tap NextBtn");
    // The new board is coming in under its veil, the labels and the bar with it.
    EXPECT_TRUE(Playing(ui().BoardVeil, "BoardVeilFade"));
    EXPECT_TRUE(Playing(ui().TopBar, "TopBarShow"));
    EXPECT_TRUE(Playing(ui().BottomBar, "BottomBarShow"));
    EXPECT_GT(ui().BoardVeil->anim().alpha, 0.5f);
    EXPECT_EQ(Text(ui().GameLevelNumTxt), "Level 2");

    game::BoardItem* laid = StepFromARoot();
    ASSERT_NE(laid, nullptr);
    EXPECT_GT(laid->mNum, 0) << "the drag laid nothing while the board eased in";
    EXPECT_NE(laid->mColorType, 0);
    EXPECT_TRUE(Playing(ui().BoardVeil, "BoardVeilFade")) << "the move came after the ease";
    Run("up cell:0,0");

    // Once it has run, the veil leaves the drawing altogether.
    Wait(0.3);
    EXPECT_FALSE(ui().BoardVeil->active());
    EXPECT_FLOAT_EQ(ui().BottomBar->anim().alpha, 1.0f);
}

TEST_F(Transitions, ButtonsAnswerWhileTheirScreenIsStillEasingIn) {
    SolveFirstLevel();
    // The bar's buttons come back with the next board; the hint works before they settle.
    Run("tap NextBtn");
    ASSERT_TRUE(Playing(ui().BottomBar, "BottomBarShow"));
    Run("tap HintBtn");
    EXPECT_TRUE(gm().IsHintShow);
    EXPECT_TRUE(Playing(ui().BottomBar, "BottomBarShow"));

    // The level list rises in over the game screen; a level can be chosen at once.
    Run("tap BackBtn");
    ASSERT_TRUE(Playing(ui().MapsBg, "MapsBgShow"));
    Run("tap LevelBtnList:4");
    EXPECT_FALSE(Shown("MapsBg"));
    EXPECT_EQ(gm().LevelNum, 4);
    EXPECT_EQ(Text(ui().GameLevelNumTxt), "Level 5");

    // Back to the first screen, and from it to the map list and one map, each tap landing
    // while the screen it was made on is still easing in.
    Run("tap BackBtn");
    Wait(0.5);
    Run("tap MapsBackBtn");
    Wait(0.5);
    Run("tap MapsBackBtn");
    ASSERT_TRUE(Playing(ui().FirstBg, "FirstBgBack"));
    Run("tap FNewGameBtn");
    ASSERT_TRUE(Playing(ui().MapsBg, "MapsBgShow"));
    Run("tap MapBtnList:2");
    EXPECT_FALSE(ui().IsSelectingMap);
    EXPECT_EQ(ui().TempMapNum, 2);
    EXPECT_TRUE(Shown("LevelBtnsScrollView"));
}

TEST_F(Transitions, ARestartFadesTheBoardInButLeavesTheBarsStill) {
    Start({{{"hasSeenTutorial", 1}}, 540, 960, 0, 0});
    ASSERT_GT(WaitUntil([&] { return game::GameManager::instance && Shown("UndoBtn"); }), 0);
    Wait(0.5);
    ASSERT_NE(StepFromARoot(), nullptr);
    Run("up cell:0,0");
    Run("tap RestartBtn");
    EXPECT_TRUE(Playing(ui().BoardVeil, "BoardVeilFade"));
    // Same level, same labels, the same buttons in place: nothing there to bring in.
    EXPECT_FALSE(Playing(ui().TopBar, "TopBarShow"));
    EXPECT_FALSE(Playing(ui().BottomBar, "BottomBarShow"));
}

}  // namespace

namespace {

// How far a pixel is from grey: the largest difference between two of its channels.
int Tinge(const golden::Image& img, engine::Vec2 at) {
    const int x = std::clamp(static_cast<int>(at.x), 0, img.w - 1);
    const int y = std::clamp(static_cast<int>(at.y), 0, img.h - 1);
    const unsigned char* p = img.px.get() + (static_cast<size_t>(y) * img.w + x) * 3;
    return std::max({std::abs(p[0] - p[1]), std::abs(p[1] - p[2]), std::abs(p[0] - p[2])});
}

}  // namespace

// A list fading in shows each card as one piece: a white face on the grey background stays
// grey all through the fade, with no tinge of the coloured rim round it showing through.
TEST_F(Transitions, AFadingListShowsEachCardAsOnePieceWithoutItsRimThroughItsFace) {
    Start({{{"hasSeenTutorial", 1}}, 540, 960});
    ASSERT_GT(WaitUntil([&] { return game::GameManager::instance && Shown("FirstBg"); }), 0);
    Wait(0.6);
    const std::filesystem::path file =
        std::filesystem::path(TESSADOT_BINARY_DIR) / "transitions_card_fade.png";
    auto checkFaces = [&](const char* list, const char* entry, int count, float faceX) {
        SCOPED_TRACE(list);
        Run("shot " + file.string());
        const golden::Image frame = golden::Load(file);
        ASSERT_GT(frame.w, 0);
        const engine::Node* shown = eng().FindShownMember(list);
        ASSERT_NE(shown, nullptr);
        const float alpha = shown->anim().alpha;
        EXPECT_GT(alpha, 0.2f) << "not mid-fade";
        EXPECT_LT(alpha, 0.8f) << "not mid-fade";
        for (int i = 0; i < count; ++i) {
            const engine::Node* n = eng().FindShownMember(entry + std::to_string(i));
            ASSERT_NE(n, nullptr) << i;
            engine::Vec2 c, size;
            eng().CanvasRect(*n, c, size);
            if (c.y > static_cast<float>(frame.h)) continue;
            EXPECT_LE(Tinge(frame, {c.x + faceX * eng().CanvasScale(), c.y}), 6) << entry << i;
        }
    };
    Run("tap FClickNewGameBtn");
    Wait(0.08);
    checkFaces("MapBtnsScrollView", "MapBtnList:", 10, -154);
    Wait(0.5);
    Run("tap MapBtnList:4");
    Wait(0.04);
    checkFaces("LevelBtnsScrollView", "LevelBtnList:", 20, -24);
}
