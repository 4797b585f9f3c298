// The game screen of a returning player, played through the script driver: a first pass
// with the count-up, a repeat pass, the try-hard note, the advert step with no advert to
// show, hint presses, undo, restart, the settings switches, back during the count-up
// chain, and the screens at every window shape from 9:21 to 3:4.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "scripted_game.h"
#include "sound/sound_manager.h"

namespace {

using scripted::ScriptedGame;

constexpr double kSlack = 2.5 / 60;

class GameScreen : public ScriptedGame {
  protected:
    // The board on screen (map 0 level 2 mostly) by its solution; returns the time of the
    // move that solves it.
    double SolveMapZeroLevelTwo() {
        PlaySolution();
        return Now() - kFrame;  // the last drag solved it; the release took one more frame
    }
    // The score label's texts, each once, until the next button is offered.
    std::vector<std::string> CountUp() {
        std::vector<std::string> shown;
        WaitUntil([&] {
            const std::string t = Text(ui().GameScoreTxt);
            if (Shown(ui().GameScoreTxt) && (shown.empty() || shown.back() != t))
                shown.push_back(t);
            return ui().NextBtn->active();
        });
        return shown;
    }
};

TEST_F(GameScreen, AFirstPassCountsTheScoreUpThenOffersNextWithTheTryHardNote) {
    Open(0, 2);
    for (const char* on : {"BackBtn", "UndoBtn", "RestartBtn", "HintBtn"}) EXPECT_TRUE(Shown(on));
    EXPECT_FALSE(Shown("GameScoreTxt"));
    app_->recorder().sounds.Take();
    const double t0 = SolveMapZeroLevelTwo();
    for (const char* off : {"UndoBtn", "RestartBtn", "HintBtn"}) EXPECT_FALSE(Shown(off)) << off;
    EXPECT_TRUE(Shown("BackBtn"));  // it stays through the whole chain
    EXPECT_EQ(Key("levelPass02"), 1);
    EXPECT_EQ(Key("totalScore"), 40);
    EXPECT_EQ(Key("levelNum"), 3);
    EXPECT_EQ(Sent("GameFinish"), 1u);

    // The table of the finish in game seconds: the score label at 0.6 s, the count-up
    // from 1.2 s with its sound, the final total at 1.7 s, the way on at 1.9 s.
    const double label = WaitUntil([&] { return Shown("GameScoreTxt"); });
    EXPECT_NEAR(label - t0, 0.6, kSlack);
    EXPECT_EQ(Text(ui().GameScoreTxt), "Score: 0");          // the total before this pass
    EXPECT_TRUE(app_->recorder().sounds.Take().size() > 0);  // the finish chord only
    const double first = WaitUntil([&] { return Text(ui().GameScoreTxt) == "Score: 4"; });
    EXPECT_NEAR(first - t0, 1.25, kSlack);
    const auto sounds = app_->recorder().sounds.Take();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "AddScore"), 1);
    const double last = WaitUntil([&] { return Text(ui().GameScoreTxt) == "Score: 40"; });
    EXPECT_NEAR(last - t0, 1.7, kSlack);
    EXPECT_FALSE(Shown("NextBtn"));
    const double next = WaitUntil([&] { return Shown("NextBtn"); });
    EXPECT_NEAR(next - t0, 1.9, kSlack);  // no advert is due on the first finish of a run
    EXPECT_TRUE(Shown("MapBtn"));
    EXPECT_TRUE(Shown("TryHardView"));  // level index 3 of map 0 comes next
    EXPECT_FALSE(Shown("LoadingView"));

    Run("tap NextBtn");
    EXPECT_EQ(Text(ui().GameLevelNumTxt), "Level 4");
    for (const char* off : {"NextBtn", "MapBtn", "TryHardView", "GameScoreTxt"})
        EXPECT_FALSE(Shown(off)) << off;
    EXPECT_EQ(Sent("ClickNextBtn"), 1u);
}

TEST_F(GameScreen, TheCountUpShowsElevenValuesWithoutOverflowOnADamagedTotal) {
    const struct {
        int32_t from, to;
    } cases[] = {{0, 40}, {100, 370}, {2147483000, 2147483640}, {INT32_MIN + 5, INT32_MAX}};
    Open(0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        gm().LoadTheGame(-1);
        store().SetInt("totalScore", c.to);
        ui().OldTotalScore = c.from;
        ui().GameFinish(c.to);
        std::vector<std::string> shown = CountUp();
        std::vector<std::string> want;
        for (int64_t s = 0; s <= 10; ++s)
            want.push_back("Score: " +
                           std::to_string((s * c.to + (10 - s) * int64_t{c.from}) / 10));
        // Before the count-up the label still shows the total it last held.
        if (!shown.empty() && shown.front() != want.front()) shown.erase(shown.begin());
        EXPECT_EQ(shown, want);
    }
}

TEST_F(GameScreen, ALevelPassedBeforeOffersTheWayOnAfterTheDelayWithTheNoteWhenItIsDue) {
    const struct {
        int map, level;
        bool note;
    } cases[] = {{0, 2, true},   {0, 3, false}, {0, 12, true},
                 {0, 13, false}, {1, 2, false}, {5, 12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.map) + " level " + std::to_string(c.level));
        Open(c.map, c.level, {{"levelPass" + std::to_string(c.map) + std::to_string(c.level), 1}});
        if (HasFatalFailure()) return;
        gm().GameFinish();  // what the solving move does
        const double t0 = Now();
        const double next = WaitUntil([&] { return Shown("NextBtn"); });
        EXPECT_NEAR(next - t0, 0.6, kSlack);
        EXPECT_FALSE(Shown("GameScoreTxt"));  // no score on a repeat pass
        EXPECT_EQ(Shown("TryHardView"), c.note);
        EXPECT_EQ(Key("totalScore"), -99);
    }
}

TEST_F(GameScreen, BackDuringTheCountUpLeavesTheChainRunningToTheWayOn) {
    Open(0, 2);
    const double t0 = SolveMapZeroLevelTwo();
    Wait(1.3 - (Now() - t0));
    Run("tap BackBtn");
    EXPECT_TRUE(Shown("MapsBg"));
    EXPECT_EQ(Sent("ClickGameBackBtn"), 1u);
    const double next = WaitUntil([&] { return ui().NextBtn->active(); });
    EXPECT_NEAR(next - t0, 1.9, kSlack);
    EXPECT_EQ(Text(ui().GameScoreTxt), "Score: 40");
}

// The finish chain belongs to its board: a board chosen meanwhile (back, then a level)
// gets no score, no advert step and no way on of the last one, and its bottom bar stays its
// own.
TEST_F(GameScreen, ABoardChosenDuringTheFinishChainGetsNoneOfItsSteps) {
    const struct {
        const char* what;
        bool passedBefore;
        double backAt;  // seconds after the solving move
    } cases[] = {
        {"first pass, before the score label", false, 0.3},
        {"first pass, during the count-up", false, 1.3},
        {"first pass, before the advert step", false, 1.8},
        {"repeat pass, before the advert step", true, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(0, 2, {{"levelPass02", c.passedBefore ? 1 : 0}});
        if (HasFatalFailure()) return;
        const double t0 = SolveMapZeroLevelTwo();
        Wait(c.backAt - (Now() - t0));
        Lines({"tap BackBtn", "tap LevelBtnList:5"});
        ASSERT_EQ(Text(ui().GameLevelNumTxt), "Level 6");
        app_->recorder().sounds.Take();
        Wait(2.5);
        for (const char* off : {"NextBtn", "MapBtn", "TryHardView", "GameScoreTxt", "LoadingView"})
            EXPECT_FALSE(Shown(off)) << off;
        for (const char* on : {"UndoBtn", "RestartBtn", "HintBtn"}) EXPECT_TRUE(Shown(on)) << on;
        const auto sounds = app_->recorder().sounds.Take();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "AddScore"), 0);
        // A press where the way on would lie reaches the bar: nothing opens.
        Lines({"down @UndoBtn", "up @UndoBtn"});
        EXPECT_FALSE(Shown("MapsBg"));
        EXPECT_EQ(Sent("ClickSelectMapBtn"), 0u);
        Lines({"down @RestartBtn", "up @RestartBtn"});
        EXPECT_EQ(Sent("ClickNextBtn"), 0u);
        EXPECT_EQ(Text(ui().GameLevelNumTxt), "Level 6");
        // The new board's own finish still runs its whole chain to the way on.
        const double t1 = SolveMapZeroLevelTwo();
        const double next = WaitUntil([&] { return Shown("NextBtn"); });
        EXPECT_NEAR(next - t1, 1.9, kSlack);
        EXPECT_EQ(Text(ui().GameScoreTxt), c.passedBefore ? "Score: 40" : "Score: 80");
    }
}

// Every screen reads the stored map and level at each board load: a value out of range is
// read as 0 and reported once in the run, not once per read.
TEST_F(GameScreen, AnOutOfRangeStoredLevelIsReportedOnceARunAndReadAsZero) {
    Start({{{"hasSeenTutorial", 1}, {"mapNum", 12}, {"levelNum", 57}}});
    WaitUntil([&] { return game::GameManager::instance && Shown("FirstBg"); }, 4);
    Run("tap FContinueBtn");
    EXPECT_EQ(Text(ui().GameLevelNumTxt), "Level 1");
    EXPECT_EQ(Text(ui().GameMapNameTxt), "Classic 12");
    // One step of the first path, so that restart builds the board again.
    std::string error;
    const auto paths = levels::SolveGrids(gm().BoardInitNums, gm().BoardInitColorTypes, &error);
    ASSERT_FALSE(paths.empty()) << error;
    const auto cells = levels::PathCells(paths.front());
    auto at = [](std::pair<int, int> c) {
        return "cell:" + std::to_string(c.first) + "," + std::to_string(c.second);
    };
    Lines({("down " + at(cells[0])).c_str(), ("drag " + at(cells[1])).c_str(),
           ("up " + at(cells[1])).c_str(), "tap RestartBtn", "tap BackBtn", "tap ContinueBtn"});
    size_t mapLines = 0, levelLines = 0;
    for (const std::string& line : app_->recorder().TakeLog()) {
        mapLines += line == "stored \"mapNum\" = 12 is out of range 0..9; using 0";
        levelLines += line == "stored \"levelNum\" = 57 is out of range 0..19; using 0";
    }
    EXPECT_EQ(mapLines, 1u);
    EXPECT_EQ(levelLines, 1u);
    EXPECT_EQ(Key("mapNum"), 12) << "reading leaves the stored value as it is";
}

TEST_F(GameScreen, HintPressesShowHideAndShowAgainWithTheirEvents) {
    Open(0, 0);
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        Run("tap HintBtn");
        const bool on = press % 2 == 1;
        EXPECT_EQ(gm().IsHintShow, on);
        EXPECT_EQ(ui().HintBtnIcon->sprite()->picture, on ? ui().HintOn : ui().HintOff);
        EXPECT_EQ(Key("HintHasShow0_0"), 1);
        EXPECT_EQ(Sent("ShowHint"), static_cast<size_t>((press + 1) / 2));
        Wait(0.1);
        EXPECT_FALSE(Shown("LoadingView"));  // no advert to wait for
    }
    // A restart clears the marks and the icon.
    Run("tap HintBtn");
    EXPECT_FALSE(ui().RestartBtn->button()->interactable);
    Drag({"0,3", "0,2"});
    Run("tap RestartBtn");
    EXPECT_FALSE(gm().IsHintShow);
    EXPECT_EQ(ui().HintBtnIcon->sprite()->picture, ui().HintOff);
}

TEST_F(GameScreen, UndoRestartAndTheSettingsSwitchesThroughTheirButtons) {
    Open(0, 0);
    EXPECT_EQ(ui().UndoBtnIcon->sprite()->color, game::UiManager::kIconNotWorking);
    Drag({"0,3", "0,2", "0,1"});
    EXPECT_EQ(ui().UndoBtnIcon->sprite()->color, game::UiManager::kIconWorking);
    EXPECT_EQ(ui().RestartBtnIcon->sprite()->color, game::UiManager::kIconWorking);
    Run("tap UndoBtn");
    EXPECT_EQ(gm().GetBoardItem({0, 2})->mNum, 0);
    EXPECT_EQ(Sent("Undo"), 1u);
    Drag({"0,3", "0,2"});
    Run("tap RestartBtn");
    EXPECT_EQ(gm().GetBoardItem({0, 2})->mNum, 0);
    EXPECT_EQ(Sent("Restart"), 1u);
    EXPECT_EQ(ui().UndoBtnIcon->sprite()->color, game::UiManager::kIconNotWorking);

    Run("tap SettingBtn");
    EXPECT_EQ(Sent("ClickSettingBtn"), 1u);
    Wait(0.3);
    Run("tap SoundBtn");
    EXPECT_EQ(Key("isSoundOn"), 0);
    EXPECT_EQ(ui().SoundBtnIcon->sprite()->picture, ui().spSoundOff);
    EXPECT_EQ(ui().FSoundBtnIcon ? ui().FSoundBtnIcon->sprite()->picture : ui().spSoundOff,
              ui().spSoundOff);
    Run("tap MusicBtn");
    EXPECT_EQ(Key("isMusicOn"), 1);
    EXPECT_EQ(ui().MusicBtnIcon->sprite()->picture, ui().spMusicOn);
    // A press on the board closes the panel; the sound setting now silences moves.
    app_->recorder().sounds.Take();
    Drag({"0,3", "0,2"});
    EXPECT_FALSE(ui().IsSettingViewShow);
    EXPECT_TRUE(app_->recorder().sounds.Take().empty());
}

// Nothing overlaps and every control is at least 48 units, at every window shape from
// 9:21 to 3:4: the tutorial step, a rules page, and the finished screen with the note.
TEST_F(GameScreen, TheScreensFitEveryWindowShape) {
    const struct {
        int w, h;
    } shapes[] = {{1080, 2520}, {1080, 2340}, {540, 960}, {720, 1280}, {1200, 1600}, {1536, 2048}};
    auto expectApart = [&](const std::vector<std::pair<std::string, Box>>& boxes) {
        const engine::Vec2 canvas = eng().CanvasSize();
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& a = boxes[i].second;
            EXPECT_TRUE(a.l >= 0 && a.t >= 0 && a.r <= canvas.x && a.b <= canvas.y)
                << boxes[i].first << " leaves the screen";
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(a.Overlaps(boxes[j].second))
                    << boxes[i].first << " overlaps " << boxes[j].first;
        }
    };
    auto control = [&](const char* name) {
        engine::Node* n = eng().FindShownMember(name);
        EXPECT_NE(n, nullptr) << name;
        Box b = n ? CanvasBox(*n) : Box{0, 0, 0, 0};
        EXPECT_GE(b.w(), 48) << name;
        EXPECT_GE(b.h(), 48) << name;
        return std::pair<std::string, Box>{name, b};
    };
    auto box = [&](const char* name, engine::Node* n) {
        EXPECT_TRUE(Shown(n)) << name;
        return std::pair<std::string, Box>{name, n ? CanvasBox(*n) : Box{0, 0, 0, 0}};
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // The tutorial's first step.
        Start({{}, s.w, s.h});
        WaitUntil([&] { return game::GameManager::instance && Shown("TutorialTxt"); }, 4);
        expectApart({box("TutorialTxtBg", ui().TutorialTxtBg),
                     control("SettingBtn"),
                     {"board", BoardBox()}});
        // A rules page, over the first level.
        Drag({"0,1", "0,0"});
        Wait(1.3);
        Drag({"0,2", "1,2", "1,1"});
        Wait(1.3);
        Drag({"2,2", "2,1", "2,0", "1,0"});
        Wait(0.7);
        expectApart({control("TutorialNextBtn"), {"board", BoardBox()}});
        Run("tap TutorialNextBtn");
        Wait(0.6);
        engine::Node* page = ui().RuleImgs[0];
        Box card = CanvasBox(*ui().RuleTitle->parent());
        const engine::Vec2 canvas = eng().CanvasSize();
        EXPECT_TRUE(card.l >= 16 && card.t >= 16 && card.r <= canvas.x - 16 &&
                    card.b <= canvas.y - 16);
        expectApart({box("RuleTitle", ui().RuleTitle), box("picture", page->Find("Board")),
                     box("caption", page->Find("RuleImg0Txt")), control("RuleOkBtn")});

        // The finished screen of map 0 level 2, with the score and the note.
        Open(0, 2, {}, s.w, s.h);
        SolveMapZeroLevelTwo();
        Wait(2.2);
        expectApart({control("BackBtn"),
                     box("GameLevelNumTxt", ui().GameLevelNumTxt),
                     box("GameMapNameTxt", ui().GameMapNameTxt),
                     control("SettingBtn"),
                     box("GameScoreTxt", ui().GameScoreTxt),
                     {"board", BoardBox()},
                     box("TryHardView", ui().TryHardView),
                     control("NextBtn"),
                     control("MapBtn")});
        // Mid-level the bottom bar's buttons keep clear of the board as well.
        Run("tap NextBtn");
        expectApart({control("BackBtn"),
                     control("SettingBtn"),
                     {"board", BoardBox()},
                     control("UndoBtn"),
                     control("RestartBtn"),
                     control("HintBtn")});
    }
}

// One reference picture per game screen state: mid-level with an error, the count-up,
// and the finished screen with the next button and the try-hard note.
TEST_F(GameScreen, ErrorCountUpAndFinishedPicturesMatchTheReferences) {
    Open(0, 0);
    Drag({"1,3", "1,2", "1,1", "0,1", "0,2"});  // the path turns back beside itself
    ASSERT_TRUE(Shown("ErrorTxt"));
    Wait(0.5);
    ExpectLooksLike("game_error_540x960");
    Open(0, 2);
    const double t0 = SolveMapZeroLevelTwo();
    Wait(1.45 - (Now() - t0));
    ExpectLooksLike("game_countup_540x960");
    Wait(1.0);
    ExpectLooksLike("game_finished_540x960");
}

}  // namespace
