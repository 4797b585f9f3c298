// The game screen on the real game scene: the screen controller's single instance, the
// error message, the undo/restart/hint switching, the buttons driven by touches, the end
// of a solved board, the tutorial prompt and the rules pages.
#include "screens/ui_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/board_item.h"
#include "board/game_manager.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/store.h"
#include "platform/backend/recorder.h"
#include "screens/game_scene.h"
#include "screens/level_btn.h"
#include "screens/style_tables.h"
#include "services/log_manager.h"
#include "sound/sound_manager.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using game::GameManager;
using game::UiManager;
using Params = std::vector<std::pair<std::string, std::string>>;

// Stands in for the platform's sound: nothing is played, but the ids of played effects and the
// play and pause calls for music are kept in order, so a test can count one sound or compare the
// music's whole history.
class CountingAudio : public engine::AudioService {
  public:
    std::vector<int32_t> played;
    std::vector<std::string> music;
    // Each loaded effect gets the next number from 1 up, so no two share an id and counting one id
    // in `played` counts exactly one sound.
    int32_t next = 1;
    void CreatePool(int) override {}
    int32_t LoadEffect(const std::string&) override { return next++; }
    int32_t PlayEffect(int32_t id, float, float, int, int, float) override {
        played.push_back(id);
        return 1;
    }
    void UnloadEffect(int32_t) override {}
    void ReleasePool() override {}
    int32_t LoadMusic(const std::string&) override { return 50; }
    void SetLooping(int32_t, bool) override {}
    void PlayMusic(int32_t) override { music.push_back("play"); }
    void PauseMusic(int32_t) override { music.push_back("pause"); }
    void ReleaseMusic(int32_t) override {}
};

// Keeps each sent event instead of sending it. `names` and `params` run side by side, so index i
// in one belongs to index i in the other; a test that clears only `names` must not pair the two
// afterwards.
class NamesAnalytics : public engine::AnalyticsService {
  public:
    std::vector<std::string> names;
    std::vector<Params> params;
    // The callback is dropped without being called, so code waiting for a readiness answer gets
    // none; SendEvent records regardless.
    void CheckReadiness(std::function<void(engine::AnalyticsStatus)>) override {}
    void SendEvent(const std::string& name, const Params& p) override {
        names.push_back(name);
        params.push_back(p);
    }
};

class GameScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("td-ui-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Each test has a folder of its own name; clearing it first means keys left by a run that
        // stopped early cannot turn a first run into a returning one.
        fs::remove_all(dir_);
        // The log comes first because the store is constructed with a reference to it. Keys can be
        // set from here on, before Open builds the scene that reads them.
        log_ = std::make_unique<engine::Log>(false, rec_.LogSink());
        store_ = std::make_unique<engine::Store>(dir_ / "store.txt", *log_);
        store_->SetInt("isLogEnable", 1);
        game::LogManager::ResetForTests();
    }
    void TearDown() override {
        // The engine goes first, while the log, store, audio and analytics that its platform
        // points at still exist.
        engine_.reset();
        game::LogManager::ResetForTests();
        fs::remove_all(dir_);
    }

    // Opens the game scene as the start-up scene would, at a phone's pixel size.
    void Open(bool returning, int w = 540, int h = 960) {
        if (returning) store_->SetInt("hasSeenTutorial", 1);
        engine_ = std::make_unique<engine::Engine>();
        engine::Platform& p = engine_->platform;
        p.log = log_.get();
        p.store = store_.get();
        p.audio = &audio_;
        p.analytics = &analytics_;
        engine_->animationObserver = engine::RecordAnimations(rec_);
        engine_->SetScreenSize(w, h);
        engine_->RegisterScene(1, game::BuildGameScene);
        engine_->LoadScene(1);
        Frame();
        ui = UiManager::instance;
        gm = GameManager::instance;
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(gm, nullptr);
    }
    void Frame() { engine_->Step(1.0 / 60); }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) Frame();
    }
    void Touch(engine::TouchPhase phase, engine::Vec2 at) {
        engine_->DispatchInput(engine::InputEvent{phase, at, 0});
    }
    void Tap(Node* n) {
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(n->ActiveInHierarchy()) << n->name;
        engine::Vec2 c = engine_->NodeScreenCentre(*n);
        Touch(engine::TouchPhase::Down, c);
        Touch(engine::TouchPhase::Up, c);
        Frame();
    }
    engine::Vec2 CellOnScreen(engine::Vec2 pos) const {
        return engine_->WorldToScreen(gm->GetAbsPos(pos));
    }
    static bool Shown(const Node* n) { return n && n->ActiveInHierarchy(); }
    static std::string Text(const Node* n) { return n && n->label() ? n->label()->text : "<none>"; }
    bool Sent(const std::string& name) const {
        return std::find(analytics_.names.begin(), analytics_.names.end(), name) !=
               analytics_.names.end();
    }
    // Loads a level as the level list would, with the first screen out of the way.
    void LoadLevel(int32_t map, int32_t level) {
        ui->FirstBg->SetActive(false);
        gm->SetMapNum(map);
        gm->SetLevelNum(level);
        gm->LoadTheGame(-1);
        Frame();
    }

    fs::path dir_;
    engine::Recorder rec_;
    std::unique_ptr<engine::Log> log_;
    std::unique_ptr<engine::Store> store_;
    CountingAudio audio_;
    NamesAnalytics analytics_;
    std::unique_ptr<engine::Engine> engine_;
    UiManager* ui = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(GameScreenTest, OneScreenControllerPerScene) {
    Open(true);
    auto lines = rec_.TakeLog();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "UiManager instance null"), lines.end());
    Node* extra = engine_->canvasRoot().NewChild("Extra");
    // A second controller is added to the live scene and woken at once. It must notice the
    // existing instance and destroy its own node, leaving `UiManager::instance` as it was.
    extra->AddBehaviour<UiManager>();
    engine_->AwakePending();
    lines = rec_.TakeLog();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "UiManager instance destroy"), lines.end());
    EXPECT_TRUE(extra->destroyed());
    Frame();
    EXPECT_EQ(UiManager::instance, ui);
    // The map table and the twenty level buttons are ready before the board controller ran.
    EXPECT_EQ(ui->MapScoreList,
              (std::vector<int32_t>{40, 90, 160, 250, 500, 40, 120, 140, 270, 450}));
    EXPECT_EQ(ui->MapNamesList.back(), "Diamond 52");
    ASSERT_EQ(ui->LevelBtnList.size(), 20u);
    // Levels count from 0 inside and from 1 on screen, so button 7 reads "8".
    EXPECT_EQ(Text(ui->LevelBtnList[7]->NumTxt), "8");
}

TEST_F(GameScreenTest, ContinueOnTheFirstScreenLoadsTheStoredLevel) {
    store_->SetInt("mapNum", 7);
    store_->SetInt("levelNum", 3);
    Open(true);
    EXPECT_TRUE(Shown(ui->FirstBg));
    EXPECT_EQ(Text(ui->FScoreTxt), "Score: 0");
    Tap(engine_->FindShownMember("FContinueBtn"));
    EXPECT_FALSE(Shown(ui->FirstBg));
    EXPECT_EQ(Text(ui->GameLevelNumTxt), "Level 4");
    EXPECT_EQ(Text(ui->GameMapNameTxt), "Diamond 24");
    // The name is text of the theme.
    EXPECT_EQ(ui->GameMapNameTxt->label()->color,
              game::theme::Light().At(engine::Role::Caption).text);
    EXPECT_TRUE(Sent("FClickContinueBtn"));
    for (Node* n : {ui->BackBtn, ui->UndoBtn, ui->RestartBtn, ui->HintBtn}) EXPECT_TRUE(Shown(n));
    for (Node* n : {ui->ErrorTxt, ui->NextBtn, ui->TutorialTxtBg}) EXPECT_FALSE(Shown(n));
}

TEST_F(GameScreenTest, ErrorTextShowsTheTwoLineMessageOnlyWhileTheBoardIsInvalid) {
    Open(true);
    LoadLevel(0, 0);
    ui->GameError(true);
    EXPECT_TRUE(Shown(ui->ErrorTxt));
    EXPECT_EQ(Text(ui->ErrorTxt), "Invalid move!\nDots colored the same should not touch!");
    ui->GameError(false);
    EXPECT_FALSE(Shown(ui->ErrorTxt));
    // Raised again so that the load below has a message to hide.
    ui->GameError(true);
    gm->LoadTheGame(-1);  // every board load hides it
    EXPECT_FALSE(Shown(ui->ErrorTxt));
}

TEST_F(GameScreenTest, ErrorTextSitsBetweenTheBoardAndTheBottomBar) {
    const struct {
        int w, h;
        int32_t map;
    } cases[] = {{540, 960, 4},   {540, 960, 9},   {1080, 2340, 4},
                 {1080, 2340, 9}, {1080, 2520, 9}, {720, 1280, 0}};
    for (const auto& c : cases) {
        // Open constructs the new engine before its assignment frees the old one, so without this
        // reset two engines would briefly be alive together.
        engine_.reset();
        Open(true, c.w, c.h);
        LoadLevel(c.map, 0);
        ui->GameError(true);
        Frame();
        engine::Vec2 ec, es, bc, bs;
        engine_->CanvasRect(*ui->ErrorTxt, ec, es);
        engine_->CanvasRect(*ui->BottomBar, bc, bs);
        // Screen y grows downwards and row 0 is the board's lowest, so half a cell below the
        // centre of cell 0,0 is the board's bottom edge. CanvasRect gives a centre and a size in
        // the same pixels, hence the half heights below.
        const float boardBottom = CellOnScreen({0, 0}).y + 0.5f * engine_->PixelsPerWorldUnit();
        EXPECT_GE(ec.y - es.y * 0.5f, boardBottom) << c.w << "x" << c.h << " map " << c.map;
        EXPECT_LE(ec.y + es.y * 0.5f, bc.y - bs.y * 0.5f) << c.w << "x" << c.h << " map " << c.map;
    }
}

TEST_F(GameScreenTest, UndoAndRestartWorkOnlyWhenAskedAndTheGameIsOn) {
    Open(true);
    LoadLevel(0, 0);
    const struct {
        bool enable, gameEnable;
        bool undoOn, hintOn;
    } cases[] = {{true, true, true, true},
                 {false, true, false, true},
                 {true, false, false, false},
                 {false, false, false, false}};
    for (const auto& c : cases) {
        gm->IsGameEnable = c.gameEnable;
        ui->SetRestartAndUndoBtn(c.enable);
        const engine::Color undoTint =
            c.undoOn ? engine::Color{113, 113, 113, 255} : engine::Color{204, 204, 204, 255};
        const engine::Color hintTint =
            c.hintOn ? engine::Color{113, 113, 113, 255} : engine::Color{204, 204, 204, 255};
        EXPECT_EQ(ui->UndoBtn->button()->interactable, c.undoOn);
        EXPECT_EQ(ui->RestartBtn->button()->interactable, c.undoOn);
        EXPECT_EQ(ui->UndoBtnIcon->sprite()->color, undoTint);
        EXPECT_EQ(ui->RestartBtnIcon->sprite()->color, undoTint);
        EXPECT_EQ(ui->HintBtn->button()->interactable, c.hintOn);
        EXPECT_EQ(ui->HintBtnIcon->sprite()->color, hintTint);
    }
}

TEST_F(GameScreenTest, TheUndoButtonTakesBackADragAndRestartRebuilds) {
    Open(true);
    LoadLevel(0, 0);
    EXPECT_FALSE(ui->UndoBtn->button()->interactable);  // nothing to undo after a load
    // A root with a free side neighbour.
    game::BoardItem* root = nullptr;
    game::BoardItem* free = nullptr;
    for (int x = 0; x < gm->BoardWidth && !free; ++x)
        for (int y = 0; y < gm->BoardHeight && !free; ++y) {
            auto* c = gm->GetBoardItem({static_cast<float>(x), static_cast<float>(y)});
            if (!c || !c->IsRoot || c->mNum < 2) continue;
            for (engine::Vec2 d : {engine::Vec2{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                auto* n = gm->GetBoardItem(c->Pos + d);
                if (n && n->mNum == 0 && n->mColorType == 0) {
                    root = c;
                    free = n;
                    break;
                }
            }
        }
    ASSERT_NE(free, nullptr);
    const int32_t rootNum = root->mNum;
    Touch(engine::TouchPhase::Down, CellOnScreen(root->Pos));
    Touch(engine::TouchPhase::Move, CellOnScreen(free->Pos));
    Touch(engine::TouchPhase::Up, CellOnScreen(free->Pos));
    Frame();
    ASSERT_EQ(free->mColorType, root->mColorType);
    EXPECT_EQ(free->mNum, rootNum - 1);
    EXPECT_TRUE(ui->UndoBtn->button()->interactable);
    EXPECT_EQ(ui->UndoBtnIcon->sprite()->color, UiManager::kIconWorking);

    Tap(engine_->FindShownMember("UndoBtn"));
    EXPECT_EQ(free->mColorType, 0);
    EXPECT_EQ(free->mNum, 0);
    EXPECT_TRUE(Sent("Undo"));
    EXPECT_FALSE(ui->UndoBtn->button()->interactable);  // the history is empty again

    // Tapping a switched-off button does nothing.
    analytics_.names.clear();
    Tap(engine_->FindShownMember("ClickUndoBtn"));
    EXPECT_FALSE(Sent("Undo"));

    Touch(engine::TouchPhase::Down, CellOnScreen(root->Pos));
    Touch(engine::TouchPhase::Move, CellOnScreen(free->Pos));
    Touch(engine::TouchPhase::Up, CellOnScreen(free->Pos));
    Frame();
    const engine::Vec2 freePos = free->Pos;  // the restart rebuilds every cell
    Tap(engine_->FindShownMember("RestartBtn"));
    EXPECT_TRUE(Sent("Restart"));
    game::BoardItem* again = gm->GetBoardItem(freePos);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mNum, 0);
    EXPECT_FALSE(ui->RestartBtn->button()->interactable);
}

TEST_F(GameScreenTest, ALevelPassedBeforeOffersNextAfterTheDelay) {
    Open(true);
    LoadLevel(0, 4);
    store_->SetInt("levelNum", 5);  // what the board's finish stores
    gm->IsGameEnable = false;
    ui->GameFinish(-1);
    for (Node* n : {ui->UndoBtn, ui->RestartBtn, ui->HintBtn}) EXPECT_FALSE(Shown(n));
    Run(0.5);
    EXPECT_FALSE(Shown(ui->NextBtn));
    Run(0.2);
    EXPECT_TRUE(Shown(ui->NextBtn));
    EXPECT_TRUE(Shown(ui->MapBtn));
    EXPECT_FALSE(Shown(ui->GameScoreTxt));
    // The way on is the one leading-button style.
    EXPECT_EQ(ui->NextBtn->sprite()->color, game::theme::Light().At(engine::Role::Primary).fill);
    Tap(engine_->FindShownMember("NextBtn"));
    EXPECT_EQ(Text(ui->GameLevelNumTxt), "Level 6");
    EXPECT_FALSE(Shown(ui->NextBtn));
    EXPECT_TRUE(Sent("ClickNextBtn"));
}

TEST_F(GameScreenTest, AFirstPassCountsTheScoreUpInElevenStepsThenOffersNext) {
    Open(true);
    // Map 8 is worth 270 in the map table, which takes the old total of 100 to 370. Shown in ten
    // increments that is 27 a time, or eleven texts counting the starting 100.
    LoadLevel(8, 0);
    store_->SetInt("totalScore", 370);
    ui->OldTotalScore = 100;
    ui->GameFinish(370);
    std::vector<std::string> shown;
    // Collects each text once as it changes, frame by frame, and stops when the next button
    // appears or after 150 frames, 2.5 seconds, so a button that never comes fails the test
    // instead of hanging it.
    for (int i = 0; i < 150 && !Shown(ui->NextBtn); ++i) {
        Frame();
        if (Shown(ui->GameScoreTxt) && (shown.empty() || shown.back() != Text(ui->GameScoreTxt)))
            shown.push_back(Text(ui->GameScoreTxt));
    }
    std::vector<std::string> expected;
    for (int s = 0; s <= 10; ++s) expected.push_back("Score: " + std::to_string(100 + 27 * s));
    // Before the count-up the label still holds the total it last showed.
    ASSERT_FALSE(shown.empty());
    if (shown.front() != expected.front()) shown.erase(shown.begin());
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(Shown(ui->NextBtn));
    EXPECT_EQ(std::count(audio_.played.begin(), audio_.played.end(),
                         game::SoundManager::instance->AddScoreId),
              1);
}

TEST_F(GameScreenTest, TutorialStepsChangeThePromptAndTheFinger) {
    Open(false);  // a first run starts on the tutorial board
    EXPECT_NE(gm->TutorialNum, -1);
    EXPECT_TRUE(Shown(ui->TutorialTxtBg));
    EXPECT_TRUE(Shown(ui->FingerSprite));
    for (Node* n : {ui->UndoBtn, ui->RestartBtn, ui->HintBtn, ui->BackBtn, ui->FirstBg})
        EXPECT_FALSE(Shown(n));
    EXPECT_EQ(Text(ui->GameLevelNumTxt), "");

    gm->TutorialNum = 1;
    ui->SetTutorialNumWithDelay();
    EXPECT_FALSE(Shown(ui->FingerSprite));
    Run(0.25);
    EXPECT_EQ(Text(ui->TutorialTxt), "Well done!");
    Run(0.8);
    EXPECT_TRUE(Shown(ui->FingerSprite));
    EXPECT_EQ(ui->FingerSprite->animator()->current(), "FingerMove1");
    Run(0.25);
    EXPECT_EQ(Text(ui->TutorialTxt), "Try to press and pull the dot!");

    gm->TutorialNum = 3;
    ui->SetTutorialNumWithDelay();
    Run(1.3);
    EXPECT_FALSE(Shown(ui->FingerSprite));
    EXPECT_EQ(Text(ui->TutorialTxt), "Great job!\nYou finished the level!");
}

TEST_F(GameScreenTest, TheSolvedTutorialLeadsThroughFourRulesPages) {
    Open(false);
    gm->IsGameEnable = false;
    ui->GameFinish(-1);
    Run(0.7);
    EXPECT_FALSE(Shown(ui->NextBtn));
    Tap(engine_->FindShownMember("TutorialNextBtn"));
    EXPECT_EQ(gm->TutorialNum, -1);
    EXPECT_EQ(Text(ui->GameLevelNumTxt), "Level 1");
    EXPECT_TRUE(Shown(ui->RuleBg));
    EXPECT_EQ(Text(ui->RuleTitle), "Rules (1 / 4)");
    EXPECT_FALSE(Shown(ui->RuleOkBtn));  // held back for a moment
    // Four taps in all: those for 2 to 4 each turn to that page, and the one for 5 closes the last
    // page. The wait outlasts the pause before the OK button appears, without which Tap would
    // fail.
    for (int page = 2; page <= 5; ++page) {
        Run(0.55);
        Tap(engine_->FindShownMember("RuleOkBtn"));
        if (page <= 4) {
            EXPECT_EQ(Text(ui->RuleTitle), "Rules (" + std::to_string(page) + " / 4)");
            EXPECT_TRUE(Shown(ui->RuleImgs[static_cast<size_t>(page - 1)]));
        }
    }
    EXPECT_FALSE(Shown(ui->RuleBg));
    EXPECT_FALSE(Shown(ui->FirstBg));  // a first-time player stays on the level
    EXPECT_EQ(store_->GetInt("hasSeenTutorial", 0), 1);
    std::vector<std::string> rules;
    for (size_t i = 0; i < analytics_.names.size(); ++i)
        if (analytics_.names[i] == "ShowRule") rules.push_back(analytics_.params[i][0].second);
    // Five events for four pages: "0_" marks the opening of the rules on a first run, and each OK
    // tap then sends its own page's number.
    EXPECT_EQ(rules, (std::vector<std::string>{"0_", "1_", "2_", "3_", "4_"}));
    EXPECT_TRUE(Sent("TutorialFinished"));
}

TEST_F(GameScreenTest, SettingsPanelAndTheMusicSwitch) {
    Open(true);
    LoadLevel(0, 0);
    rec_.anims.Take();
    Tap(engine_->FindShownMember("SettingBtn"));
    EXPECT_TRUE(ui->IsSettingViewShow);
    EXPECT_TRUE(Shown(ui->SettingView));
    ui->SetSettingView(true);  // already open: nothing
    auto anims = rec_.anims.Take();
    EXPECT_EQ(std::count_if(anims.begin(), anims.end(),
                            [](auto& a) { return a.state == "SettingViewShow"; }),
              1);
    Run(0.3);
    Node* music = engine_->FindShownMember("MusicBtn");
    ASSERT_NE(music, nullptr);
    const engine::Vec2 musicAt = engine_->NodeScreenCentre(*music);
    Tap(music);
    EXPECT_TRUE(gm->IsMusicOn);
    EXPECT_EQ(store_->GetInt("isMusicOn", 0), 1);
    EXPECT_EQ(ui->MusicBtnIcon->sprite()->picture, ui->spMusicOn);
    EXPECT_EQ(audio_.music, std::vector<std::string>{"play"});
    Tap(engine_->FindShownMember("SoundBtn"));
    EXPECT_FALSE(gm->IsSoundOn);
    EXPECT_EQ(store_->GetInt("isSoundOn", 1), 0);
    EXPECT_EQ(ui->SoundBtnIcon->sprite()->picture, ui->spSoundOff);
    // A press on the board closes the panel.
    Touch(engine::TouchPhase::Down, CellOnScreen({0, 0}));
    Touch(engine::TouchPhase::Up, CellOnScreen({0, 0}));
    EXPECT_FALSE(ui->IsSettingViewShow);
    Run(0.3);
    // Closed, it takes no touches: a tap where the music button was changes nothing.
    Touch(engine::TouchPhase::Down, musicAt);
    Touch(engine::TouchPhase::Up, musicAt);
    EXPECT_TRUE(gm->IsMusicOn);
    Tap(engine_->FindShownMember("SettingBtn"));  // and it opens again
    EXPECT_TRUE(ui->IsSettingViewShow);
    Run(0.3);
    Touch(engine::TouchPhase::Down, musicAt);
    Touch(engine::TouchPhase::Up, musicAt);
    EXPECT_FALSE(gm->IsMusicOn);
    EXPECT_EQ(audio_.music, (std::vector<std::string>{"play", "pause"}));
}

TEST_F(GameScreenTest, LevelButtonsShowPassedLevelsInTheMapsColour) {
    store_->SetInt("levelPass93", 1);
    Open(true);
    ui->SelectMap(9);
    game::LevelBtn* passed = ui->LevelBtnList[3];
    game::LevelBtn* open = ui->LevelBtnList[4];
    const engine::Color map9 = UiManager::kInterfaceColors[4];
    EXPECT_EQ(passed->BtnColor->sprite()->color, map9);
    EXPECT_EQ(passed->NumTxt->label()->color, game::LevelBtn::kWhite);
    EXPECT_EQ(open->BtnColor->sprite()->color, game::LevelBtn::kWhite);
    EXPECT_EQ(open->NumTxt->label()->color, game::LevelBtn::kDarkGrey);
    EXPECT_EQ(open->LevelBtnBorder->sprite()->color, map9);
    // Pressing a level stores it and loads it.
    ui->FirstBg->SetActive(false);
    ui->MapsBg->SetActive(true);
    Tap(engine_->FindShownMember("LevelBtnList:4"));
    EXPECT_EQ(store_->GetInt("mapNum", -1), 9);
    EXPECT_EQ(store_->GetInt("levelNum", -1), 4);
    EXPECT_EQ(Text(ui->GameLevelNumTxt), "Level 5");
    EXPECT_FALSE(Shown(ui->MapsBg));
}

}  // namespace
