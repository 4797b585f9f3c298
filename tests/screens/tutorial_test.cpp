// The guided tutorial and the rules pages, played through the script driver: the first
// run from start-up into map 0 level 0, the mask's covers and what they let through, the
// texts and their timings in game seconds, the keys and events, and the replay of a
// player who has seen it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "screens/tutorial_mask.h"
#include "screens/ui_helpers.h"
#include "scripted_game.h"

namespace {

using scripted::ScriptedGame;
using CoverSet = std::set<std::string>;

const CoverSet kOuter = {"MaskUp", "MaskDown", "MaskLeft", "MaskRight"};
CoverSet With(std::initializer_list<const char*> cells) {
    CoverSet c = kOuter;
    for (const char* cell : cells) c.insert(cell);
    return c;
}
// What each step keeps closed: everything but its root and the cells of its path.
const CoverSet kStep0 =
    With({"Mask02", "Mask12", "Mask11", "Mask22", "Mask21", "Mask20", "Mask10"});
const CoverSet kStep1 = With({"Mask00", "Mask01", "Mask22", "Mask21", "Mask20", "Mask10"});
const CoverSet kStep2 = With({"Mask00", "Mask01", "Mask02", "Mask12", "Mask11"});

constexpr const char* kPrompt = "Try to press and pull the dot!";
constexpr const char* kWellDone = "Well done!";
constexpr const char* kFinished = "Great job!\nYou finished the level!";
// Two frames either way: a delayed call falls due on the first frame at or after its time.
constexpr double kSlack = 2.5 / 60;

class Tutorial : public ScriptedGame {
  protected:
    void FirstRun(int w = 540, int h = 960) {
        Start({{}, w, h});
        // The title waits longer on a first run; then the tutorial board is up.
        WaitUntil([&] { return game::GameManager::instance && Shown("TutorialTxt"); }, 4);
        ASSERT_EQ(gm().TutorialNum, 0);
    }
    std::vector<std::string> MaskLog() {
        std::vector<std::string> out;
        for (auto& line : app_->recorder().TakeLog())
            if (line.rfind("SetMaskState", 0) == 0) out.push_back(line);
        return out;
    }
    // The step's move, then the time from it until the next step's covers and prompt.
    void PlayStep(std::initializer_list<const char*> path, const CoverSet& next, int step) {
        Drag(path);
        const double t0 = Now();
        EXPECT_EQ(gm().TutorialNum, step + 1);
        EXPECT_FALSE(Shown(ui().FingerSprite));  // hidden at once
        const double wellDone = WaitUntil([&] { return Text(ui().TutorialTxt) == kWellDone; });
        EXPECT_NEAR(wellDone - t0, 0.2, kSlack);
        const double opened = WaitUntil([&] { return Covers() == next; });
        EXPECT_NEAR(opened - t0, 1.0, kSlack);
        EXPECT_TRUE(Shown(ui().FingerSprite));
        EXPECT_EQ(ui().FingerSprite->animator()->current(),
                  "FingerMove" + std::to_string(step + 1));
        const double prompt = WaitUntil([&] { return Text(ui().TutorialTxt) == kPrompt; });
        EXPECT_NEAR(prompt - t0, 1.2, kSlack);
    }
    // Whether a press on the cell reaches it: a cell closes the settings panel on its press.
    bool PressReaches(int x, int y) {
        ui().SetSettingView(true);
        Run("down cell:" + std::to_string(x) + "," + std::to_string(y));
        Run("up cell:" + std::to_string(x) + "," + std::to_string(y));
        const bool reached = !ui().IsSettingViewShow;
        ui().SetSettingView(false);
        return reached;
    }
};

TEST_F(Tutorial, AFirstRunIsLedThroughThreeStepsAndFourRulesPagesIntoMapZeroLevelZero) {
    FirstRun();
    // Board load: the covers of step 0, the prompt and the finger, nothing else to press.
    EXPECT_EQ(Covers(), kStep0);
    EXPECT_EQ(MaskLog(), std::vector<std::string>{"SetMaskState 0"});
    EXPECT_EQ(Text(ui().TutorialTxt), kPrompt);
    EXPECT_TRUE(Shown(ui().FingerSprite));
    EXPECT_EQ(ui().FingerSprite->animator()->current(), "FingerMove0");
    for (const char* hidden : {"BackBtn", "UndoBtn", "RestartBtn", "HintBtn", "FirstBg"})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    EXPECT_EQ(Text(ui().GameLevelNumTxt), "");
    EXPECT_EQ(Text(ui().GameMapNameTxt), "");

    // A covered root cannot be started: the 3 stays where it is.
    Drag({"0,2", "1,2"});
    EXPECT_EQ(gm().GetBoardItem({1, 2})->mNum, 0);
    EXPECT_EQ(gm().GetBoardItem({0, 2})->mNum, 3);

    PlayStep({"0,1", "0,0"}, kStep1, 0);
    EXPECT_EQ(MaskLog(), std::vector<std::string>{"SetMaskState 1"});
    Drag({"2,2", "2,1"});  // the last step's root is still covered
    EXPECT_EQ(gm().GetBoardItem({2, 1})->mNum, 0);
    PlayStep({"0,2", "1,2", "1,1"}, kStep2, 1);
    EXPECT_EQ(MaskLog(), std::vector<std::string>{"SetMaskState 2"});

    // The last step solves the board: the mask leaves at once, the next button comes with
    // the advert step at 0.6 s (a first run never shows an advert), every cover is hidden
    // at 1 s and the closing text shows at 1.2 s.
    app_->recorder().anims.Take();
    Drag({"2,2", "2,1", "2,0", "1,0"});
    const double t0 = Now();
    EXPECT_EQ(gm().TutorialNum, 3);
    EXPECT_FALSE(gm().IsGameEnable);
    bool maskHide = false;
    for (const auto& a : app_->recorder().anims.Take())
        maskHide = maskHide || (a.object == "mTutorialMask" && a.state == "MaskHide");
    EXPECT_TRUE(maskHide);
    const double next = WaitUntil([&] { return Shown("TutorialNextBtn"); });
    EXPECT_NEAR(next - t0, 0.6, kSlack);
    EXPECT_FALSE(Shown("NextBtn"));
    const double gone = WaitUntil([&] { return Covers().empty(); });
    EXPECT_NEAR(gone - t0, 1.0, kSlack);
    EXPECT_EQ(MaskLog(), std::vector<std::string>{"SetMaskState 3"});
    const double finished = WaitUntil([&] { return Text(ui().TutorialTxt) == kFinished; });
    EXPECT_NEAR(finished - t0, 1.2, kSlack);
    EXPECT_FALSE(Shown(ui().FingerSprite));
    // The tutorial board stores nothing: no pass, no score, no count of games.
    for (const char* key : {"levelPass00", "totalScore", "gameTimes", "hasSeenTutorial"})
        EXPECT_EQ(Key(key), -99) << key;
    EXPECT_EQ(Sent("GameFinish"), 0u);

    // The stored level (map 0 level 0) loads under the rules pages.
    Run("tap TutorialNextBtn");
    EXPECT_EQ(gm().TutorialNum, -1);
    EXPECT_EQ(gm().MapNum, 0);
    EXPECT_EQ(gm().LevelNum, 0);
    EXPECT_EQ(Text(ui().GameLevelNumTxt), "Level 1");
    EXPECT_EQ(Text(ui().GameMapNameTxt), "Classic 12");
    EXPECT_EQ(gm().BoardWidth, 3);
    EXPECT_EQ(gm().BoardHeight, 4);
    EXPECT_TRUE(Covers().empty());
    EXPECT_EQ(MaskLog(), std::vector<std::string>{"SetMaskState -1"});
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const double shownAt = Now();
        EXPECT_TRUE(Shown("RuleBg"));
        EXPECT_EQ(Text(ui().RuleTitle), "Rules (" + std::to_string(page) + " / 4)");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Shown("RuleImg" + std::to_string(i)), i == page - 1) << i;
        EXPECT_FALSE(Shown("RuleOkBtn"));
        const double ok = WaitUntil([&] { return Shown("RuleOkBtn"); });
        EXPECT_NEAR(ok - shownAt, 0.5, kSlack);
        if (page == 4) {
            EXPECT_EQ(Key("hasSeenTutorial"), -99);
        }
        Run("tap RuleOkBtn");
    }
    // The pages close on the level, which a first-time player now plays.
    EXPECT_FALSE(Shown("RuleBg"));
    EXPECT_FALSE(Shown("FirstBg"));
    EXPECT_EQ(Key("hasSeenTutorial"), 1);
    for (const char* shown : {"BackBtn", "UndoBtn", "RestartBtn", "HintBtn"})
        EXPECT_TRUE(Shown(shown)) << shown;
    EXPECT_FALSE(Shown("TutorialTxtBg"));
    EXPECT_FALSE(Shown("FingerSprite"));
    Drag({"0,3", "0,2"});
    EXPECT_EQ(gm().GetBoardItem({0, 2})->mNum, 3);

    std::vector<std::string> tutorialEvents;
    for (const auto& e : Events()) {
        if (e.name == "ShowRule")
            tutorialEvents.push_back("ShowRule " + e.params.at(0).first + "=" +
                                     e.params.at(0).second);
        else if (e.name == "TutorialFinished")
            tutorialEvents.push_back(e.name);
    }
    EXPECT_EQ(tutorialEvents,
              (std::vector<std::string>{"ShowRule RuleImgNum=0_", "ShowRule RuleImgNum=1_",
                                        "ShowRule RuleImgNum=2_", "ShowRule RuleImgNum=3_",
                                        "TutorialFinished", "ShowRule RuleImgNum=4_"}));
}

TEST_F(Tutorial, AShownCoverTakesThePressOfItsCellAndAHiddenOneLetsItThrough) {
    FirstRun();
    const struct {
        int state;
        std::set<std::pair<int, int>> open;
    } cases[] = {
        {0, {{0, 0}, {0, 1}}},
        {1, {{0, 2}, {1, 2}, {1, 1}}},
        {2, {{2, 2}, {2, 1}, {2, 0}, {1, 0}}},
        {3, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
        {-1, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
        {7, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
    };
    for (const auto& c : cases) {
        ui().mTutorialMask->SetMaskState(c.state);
        EXPECT_EQ(Covers().size(), c.state >= 0 && c.state <= 2 ? 13u - c.open.size() : 0u);
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
                EXPECT_EQ(PressReaches(x, y), c.open.count({x, y}) == 1)
                    << "state " << c.state << ", cell " << x << "," << y;
    }
}

TEST_F(Tutorial, AReplayFromTheFirstScreenShowsBackSendsNoFirstRunEventsAndEndsOnTheFirstScreen) {
    Start({{{"hasSeenTutorial", 1}, {"mapNum", 2}, {"levelNum", 5}}});
    WaitUntil([&] { return game::GameManager::instance && Shown("FirstBg"); }, 4);
    // An earlier run ended on its closing text and the last step's drag.
    ui().TutorialTxtStr = kFinished;
    game::ui::SetText(ui().TutorialTxt, kFinished);
    game::ui::PlayAnim(ui().FingerSprite, "FingerMove2");
    // An earlier run left the mask in its hidden state.
    ui().mTutorialMask->HideAll();
    Wait(0.5);
    ASSERT_EQ(ui().mTutorialMask->node->anim().alpha, 0);
    // The first screen's tutorial button brings the mask back and loads the board.
    Run("tap FTutorialBtn");
    Wait(0.1);
    EXPECT_EQ(ui().mTutorialMask->node->anim().alpha, 1);
    EXPECT_EQ(Covers(), kStep0);
    // It opens on the first step's prompt and drag, not on the last run's closing text.
    EXPECT_EQ(Text(ui().TutorialTxt), kPrompt);
    EXPECT_EQ(ui().FingerSprite->animator()->current(), "FingerMove0");
    EXPECT_TRUE(Shown("BackBtn"));
    EXPECT_FALSE(Shown("UndoBtn"));

    Drag({"0,1", "0,0"});
    Wait(1.3);
    Drag({"0,2", "1,2", "1,1"});
    Wait(1.3);
    Drag({"2,2", "2,1", "2,0", "1,0"});
    Wait(0.7);
    Run("tap TutorialNextBtn");
    EXPECT_EQ(Text(ui().GameLevelNumTxt), "Level 6");  // the stored level, under the pages
    for (int page = 1; page <= 4; ++page) {
        Wait(0.55);
        Run("tap RuleOkBtn");
    }
    EXPECT_FALSE(Shown("RuleBg"));
    EXPECT_TRUE(Shown("FirstBg"));  // back where the player started the replay
    std::vector<std::string> rules;
    for (const auto& e : Events())
        if (e.name == "ShowRule") rules.push_back(e.params.at(0).second);
    EXPECT_EQ(rules, (std::vector<std::string>{"1_", "2_", "3_", "4_"}));
    EXPECT_EQ(Sent("TutorialFinished"), 0u);
}

TEST_F(Tutorial, BackOnAReplayedTutorialOpensTheFirstScreenOverTheBoard) {
    Start({{{"hasSeenTutorial", 1}}});
    WaitUntil([&] { return game::GameManager::instance && Shown("FirstBg"); }, 4);
    ui().FirstBg->SetActive(false);
    gm().LoadTheGame(0);
    Wait(0.1);
    Run("tap BackBtn");
    EXPECT_TRUE(Shown("FirstBg"));
    EXPECT_EQ(gm().TutorialNum, 0);  // the tutorial board stays loaded behind it
}

TEST_F(Tutorial, AnAdvertCoverLeftUpOverASolvedTutorialGoesWithTheNextButton) {
    FirstRun();
    Drag({"0,1", "0,0"});
    Wait(1.3);
    Drag({"0,2", "1,2", "1,1"});
    Wait(1.3);
    Drag({"2,2", "2,1", "2,0", "1,0"});
    // As after an advert: the cover is up when the way on is offered.
    ui().LoadingView->SetActive(true);
    WaitUntil([&] { return Shown("TutorialNextBtn"); });
    EXPECT_FALSE(Shown("LoadingView"));
    Run("tap TutorialNextBtn");
    EXPECT_TRUE(Shown("RuleBg"));
}

// A step's change, due a second after the step, belongs to the tutorial run and the step
// it was scheduled for: left for a level within that second, the level gets no finger, no
// text box and no covers; restarted within it, the new run keeps its text box and its own
// step changes come at their own time.
TEST_F(Tutorial, AStepsChangeActsOnlyOnTheRunAndTheStepItWasDueFor) {
    const struct {
        const char* what;
        const char* then;  // pressed on the first screen within the second
        bool stepAtOnce;   // the new run's step 0 done while the old change is pending
    } cases[] = {
        {"left for the stored level", "FContinueBtn", false},
        {"restarted", "FTutorialBtn", false},
        {"restarted and step 0 done again", "FTutorialBtn", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start({{{"hasSeenTutorial", 1}, {"mapNum", 2}, {"levelNum", 5}}});
        WaitUntil([&] { return game::GameManager::instance && Shown("FirstBg"); }, 4);
        Run("tap FTutorialBtn");
        Wait(0.1);
        Drag({"0,1", "0,0"});
        ASSERT_EQ(gm().TutorialNum, 1);
        Wait(0.3);
        Lines({"tap BackBtn", (std::string("tap ") + c.then).c_str()});
        if (std::string(c.then) == "FContinueBtn") {
            ASSERT_EQ(Text(ui().GameLevelNumTxt), "Level 6");
            Wait(1.0);
            EXPECT_FALSE(Shown(ui().FingerSprite));
            EXPECT_FALSE(Shown(ui().TutorialTxtBg));
            EXPECT_TRUE(Covers().empty());
            continue;
        }
        ASSERT_EQ(gm().TutorialNum, 0);
        if (!c.stepAtOnce) {
            Wait(1.0);
            EXPECT_TRUE(Shown(ui().TutorialTxtBg));
            EXPECT_EQ(Covers(), kStep0);
            EXPECT_EQ(ui().FingerSprite->animator()->current(), "FingerMove0");
            continue;
        }
        Drag({"0,1", "0,0"});
        const double t0 = Now();
        const double opened = WaitUntil([&] { return Covers() == kStep1; });
        EXPECT_NEAR(opened - t0, 1.0, kSlack);
        EXPECT_TRUE(Shown(ui().TutorialTxtBg));
        EXPECT_TRUE(Shown(ui().FingerSprite));
        EXPECT_EQ(ui().FingerSprite->animator()->current(), "FingerMove1");
    }
}

// The same for the closing step: the next button comes at 0.6 s, before the closing change
// at 1 s, and the level it loads gets no finger under the rules pages.
TEST_F(Tutorial, TheClosingStepsChangeStaysOffTheLevelTheNextButtonLoads) {
    FirstRun();
    PlayStep({"0,1", "0,0"}, kStep1, 0);
    PlayStep({"0,2", "1,2", "1,1"}, kStep2, 1);
    Drag({"2,2", "2,1", "2,0", "1,0"});
    WaitUntil([&] { return Shown("TutorialNextBtn"); });
    MaskLog();
    Run("tap TutorialNextBtn");
    ASSERT_TRUE(Shown("RuleBg"));
    Wait(1.0);
    EXPECT_FALSE(Shown(ui().FingerSprite));
    EXPECT_FALSE(Shown(ui().TutorialTxtBg));
    EXPECT_EQ(MaskLog(), std::vector<std::string>{"SetMaskState -1"}) << "only the level's load";
}

// A step counts only while its path is complete when the finger lifts: pulled back in the
// same drag, or again while its cells are still open, the step is open again with its
// prompt, finger and covers, and the tutorial ends only on a covered board.
TEST_F(Tutorial, AStepCountsOnlyWhileItsPathIsCompleteAtRelease) {
    FirstRun();
    const struct {
        const char* what;
        std::vector<const char*> lines;
    } cases[] = {
        {"pulled back in the same drag",
         {"down cell:0,1", "drag cell:0,0", "drag cell:0,1", "up cell:0,1"}},
        {"laid, then pulled back at once",
         {"down cell:0,1", "drag cell:0,0", "up cell:0,0", "wait 0.3", "down cell:0,0",
          "drag cell:0,1", "up cell:0,1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* line : c.lines) Run(line);
        EXPECT_EQ(gm().TutorialNum, 0);
        Wait(1.3);
        EXPECT_EQ(Covers(), kStep0);
        EXPECT_EQ(Text(ui().TutorialTxt), kPrompt);
        EXPECT_TRUE(Shown(ui().TutorialTxtBg));
        EXPECT_TRUE(Shown(ui().FingerSprite));
        EXPECT_EQ(ui().FingerSprite->animator()->current(), "FingerMove0");
    }
    // The same for step 1, then the whole board played through.
    PlayStep({"0,1", "0,0"}, kStep1, 0);
    Lines({"down cell:0,2", "drag cell:1,2", "drag cell:1,1", "drag cell:1,2", "up cell:1,2"});
    EXPECT_EQ(gm().TutorialNum, 1);
    Wait(1.3);
    EXPECT_EQ(Covers(), kStep1);
    Lines({"down cell:1,2", "drag cell:1,1", "up cell:1,1"});
    EXPECT_EQ(gm().TutorialNum, 2);
    Wait(1.3);
    Drag({"2,2", "2,1", "2,0", "1,0"});
    EXPECT_FALSE(gm().IsGameEnable) << "every cell covered: the board is solved";
    EXPECT_GT(WaitUntil([&] { return Text(ui().TutorialTxt) == kFinished; }), 0);
    EXPECT_TRUE(Shown("TutorialNextBtn"));
}

// One reference picture per tutorial screen: step 1 with its covers and the finger on its
// way, and a rules page.
TEST_F(Tutorial, StepAndRulesPagePicturesMatchTheReferences) {
    FirstRun();
    Drag({"0,1", "0,0"});
    Wait(1.0 + 0.6);  // the finger halfway along its drag
    ExpectLooksLike("tutorial_step1_540x960");
    Drag({"0,2", "1,2", "1,1"});
    Wait(1.3);
    Drag({"2,2", "2,1", "2,0", "1,0"});
    Wait(0.7);
    Run("tap TutorialNextBtn");
    Wait(0.55);
    Run("tap RuleOkBtn");
    Wait(0.6);
    ExpectLooksLike("tutorial_rules2_540x960");
}

}  // namespace
