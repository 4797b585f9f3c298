// The way into the game, driven headless through the script driver as a player would:
// start-up, the first screen and its settings panel, the map list, the level lists, and
// the ways between them and the game screen. Each step checks what is shown, the labels,
// the stored keys and the analytics events; the reference pictures keep the look.
// To accept a deliberate change of look: TESSADOT_UPDATE_GOLDEN=1 ./test_screens
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "../app/app_test_util.h"
#include "../golden_image.h"
#include "app/app.h"
#include "app/script_driver.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/store.h"
#include "platform/backend/recorder.h"
#include "screens/init_scene.h"
#include "screens/level_btn.h"
#include "screens/map_btn.h"
#include "screens/style_tables.h"
#include "screens/ui_manager.h"

namespace {

namespace fs = std::filesystem;
using game::GameManager;
using game::UiManager;

// ---- reading the dump ----------------------------------------------------------------------

// The text of the JSON value that follows `"key":` (an array, object or string), or "".
std::string Part(const std::string& dump, const std::string& key) {
    // The search takes the first place where the quoted key is followed by a colon, at whatever
    // depth, so callers narrow the text first: Part(Part(dump, "ui"), "shown") looks for the inner
    // key within the ui object alone.
    size_t at = dump.find("\"" + key + "\":");
    if (at == std::string::npos) return "";
    // Steps over the key, its two quotes and the colon. For the key ui that is 2 + 3 = 5
    // characters, which lands on the first character of the value, as long as the dump writes no
    // space after the colon.
    at += key.size() + 3;
    const char open = dump[at];
    const char close = open == '[' ? ']' : open == '{' ? '}' : '"';
    int depth = 0;
    bool inString = false;
    // The scan starts on the opening character itself, so an array or object raises depth to 1 in
    // the first pass, and a string value sets inString there.
    for (size_t i = at; i < dump.size(); ++i) {
        char c = dump[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote inside a string does
            // not end it.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            // A string value comes back without its quotes and with its escapes left as written,
            // while arrays and objects keep their brackets. That is why tests can compare an empty
            // array with "[]".
            if (open == '"' && !inString && i > at) return dump.substr(at + 1, i - at - 1);
            // Brackets inside a string, such as those in a log line, must not reach the depth
            // count below, or the value would be cut at the wrong place.
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c == open) ++depth;
        // Nested brackets of the same kind are balanced by depth: for [[1],[2]] it runs 1, 2, 1,
        // 2, 1, 0 and the text is returned at the last bracket. Only the value's own kind of
        // bracket is counted.
        if (c == close && --depth == 0) return dump.substr(at, i - at + 1);
    }
    // Text that ends before the value closes gives the same empty result as a missing key.
    return "";
}

// One state of the app as text, taken at the moment of the dump. Each query searches that text
// again and does not follow the running app, so a test needs a new View after further steps. What
// happened before the previous dump is not in it.
struct View {
    std::string dump;
    bool Shown(const std::string& member) const {
        // The name is matched together with both its quotes, so an entry for MapBtnList:0 does not
        // count as MapBtn.
        return Part(Part(dump, "ui"), "shown").find("\"" + member + "\"") != std::string::npos;
    }
    std::string Label(const std::string& member) const {
        const std::string labels = Part(Part(dump, "ui"), "labels");
        const std::string key = "\"" + member + "\":\"";
        size_t at = labels.find(key);
        // A label that is absent differs from one that is present but empty: a finished map's
        // reward label is expected to be "", not this marker.
        if (at == std::string::npos) return "<none>";
        at += key.size();
        // The label runs to the next quote with no unescaping, which suits labels that hold no
        // quote of their own.
        return labels.substr(at, labels.find('"', at) - at);
    }
    // The stored value, or `none` when the key was never written.
    int Stored(const std::string& key, int none = -999) const {
        // The search is kept to the store object, so the same key elsewhere in the dump cannot
        // answer for it.
        const std::string store = Part(dump, "store");
        const std::string k = "\"" + key + "\":";
        size_t at = store.find(k);
        // std::stoi reads the sign and digits and stops at the comma or brace after them. The
        // default of -999 keeps a key that is absent apart from a stored -1, which isLogEnable
        // takes at start-up.
        return at == std::string::npos ? none : std::stoi(store.substr(at + k.size()));
    }
    // Event names in the order they were sent since the previous dump.
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        const std::string events = Part(dump, "events");
        // Matching the brace together with the name field relies on the name being the first field
        // of an event, and keeps a parameter called name further inside from being taken for
        // another event.
        const std::string k = "{\"name\":\"";
        for (size_t at = events.find(k); at != std::string::npos; at = events.find(k, at + 1)) {
            size_t from = at + k.size();
            names.push_back(events.substr(from, events.find('"', from) - from));
        }
        return names;
    }
    bool Logged(const std::string& line) const {
        // The quotes at both ends make this a match of a whole log entry. Tests that know just a
        // part of a line search the log text themselves.
        return Part(dump, "log").find("\"" + line + "\"") != std::string::npos;
    }
    bool Played(const std::string& object, const std::string& state) const {
        // Object and state have to stand together in one entry, in this order. A show of one
        // object and a hide of another cannot combine into a match.
        return Part(dump, "anims")
                   .find("{\"object\":\"" + object + "\",\"state\":\"" + state + "\"}") !=
               std::string::npos;
    }
    // Rests on the dump writing null for the board when none is built.
    bool HasBoard() const { return dump.find("\"board\":null") == std::string::npos; }
};

using Events = std::vector<std::string>;

// Runs the real app headless. Open creates the app and its driver, Do runs one script line, and
// After runs several and then takes a dump. Most tests begin with OpenOnFirstScreen, whose own
// dump clears away the start-up events, so that later event lists hold just the test's steps.
class MenusTest : public ::testing::Test {
  protected:
    // A returning player (or a first run) at a phone's size, in a data folder of its own;
    // `settings` is written to settings.txt first.
    void Open(std::vector<std::pair<std::string, int32_t>> sets = {{"hasSeenTutorial", 1}},
              int w = 540, int h = 960, const std::string& settings = "") {
        dir_ = apptest::FreshFolder("menus");
        // The settings file has to be there before the app is constructed below. With empty
        // settings no file is written, and the app uses its built-in values.
        if (!settings.empty()) std::ofstream(dir_ / "settings.txt") << settings;
        app::Options o = apptest::HeadlessOptions(dir_);
        o.width = w;
        o.height = h;
        o.sets = std::move(sets);
        // Read here once, so a test that wants another mode sets analytics_ before it calls Open.
        o.analytics = analytics_;
        // The house advert loads while the first screen settles, so that its event is not
        // mixed into the events of the menus' own steps.
        o.adLoadSeconds = 0.1;
        app_ = std::make_unique<app::App>(o);
        ASSERT_TRUE(app_->ok()) << app_->error();
        driver_ = std::make_unique<app::ScriptDriver>(*app_);
    }
    void TearDown() override {
        // The driver was made from the app, so it goes first.
        driver_.reset();
        app_.reset();
        // The folder name is empty if Open did not run. A second call is harmless too: both
        // pointers are already null, and removing a folder that is gone does nothing.
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void Do(const std::string& line) {
        // A fatal assertion leaves just this method, not the test that called it. After therefore
        // checks for the failure itself.
        ASSERT_EQ(driver_->RunLine(line), app::ScriptDriver::kOk)
            << line << ": " << driver_->lastError();
    }
    // Runs the lines, then reads the state (and empties the lists of what happened).
    View After(std::initializer_list<std::string> lines) {
        for (const std::string& l : lines) {
            Do(l);
            // Stops at the first line that failed, so that later taps do not run from a screen the
            // script did not expect. The dump is still taken.
            if (HasFatalFailure()) break;
        }
        return View{driver_->Dump()};
    }
    View OpenOnFirstScreen(std::vector<std::pair<std::string, int32_t>> sets = {}, int w = 540,
                           int h = 960, const std::string& settings = "") {
        // Without this key the app would take the first-run path into the tutorial, as the test
        // with an empty list shows. It is put ahead of the test's own values.
        sets.insert(sets.begin(), {"hasSeenTutorial", 1});
        Open(std::move(sets), w, h, settings);
        return After({"wait 1.2"});  // the first screen has settled
    }
    static std::vector<std::pair<std::string, int32_t>> Progress() {
        // Map 0 complete; some levels of maps 1, 7 and 9 passed.
        std::vector<std::pair<std::string, int32_t>> sets;
        // The key is the map's digit followed by the level's zero-based number, with nothing
        // between them: level 13 of map 0 is levelPass013, and level 4 of map 1 is levelPass14.
        for (int l = 0; l < 20; ++l) sets.push_back({"levelPass0" + std::to_string(l), 1});
        for (int l : {0, 1, 2, 4, 6}) sets.push_back({"levelPass1" + std::to_string(l), 1});
        for (int l : {0, 3}) sets.push_back({"levelPass7" + std::to_string(l), 1});
        for (int l : {0, 1, 2}) sets.push_back({"levelPass9" + std::to_string(l), 1});
        // These counts are stored apart from the flags above and have to agree with them: 20, 5, 2
        // and 3 flags for maps 0, 1, 7 and 9. Change a list above and its count changes here.
        for (auto [map, n] : {std::pair{0, 20}, {1, 5}, {7, 2}, {9, 3}})
            sets.push_back({"hasPassedNum" + std::to_string(map), n});
        sets.push_back({"totalScore", 2370});
        return sets;
    }

    engine::LocalAnalytics::Mode analytics_ = engine::LocalAnalytics::Mode::Ready;
    fs::path dir_;
    std::unique_ptr<app::App> app_;
    // Declared after app_, so it is also destroyed before it when the fixture goes away without a
    // TearDown.
    std::unique_ptr<app::ScriptDriver> driver_;
};

// ---- start-up
// ------------------------------------------------------------------------------------

TEST_F(MenusTest, FirstRunShowsTheTitleForOneSecondAndOpensTheTutorialAt1_8Seconds) {
    // The empty list replaces the default one, so hasSeenTutorial is not set and this counts as a
    // first run.
    Open({});
    // The waits add up to 0.95, 1.05, 1.75 and 1.85 seconds, so each of the two moments, 1 s and
    // 1.8 s, is checked from 0.05 s before and 0.05 s after.
    View v = After({"wait 0.95"});
    EXPECT_TRUE(v.Played("GameName", "GameNameShow"));
    EXPECT_FALSE(v.Played("GameName", "GameNameHide"));
    EXPECT_EQ(v.Stored("isLogEnable"), 1);  // -1 at start, then the headless service's answer
    v = After({"wait 0.1"});
    EXPECT_TRUE(v.Played("GameName", "GameNameHide")) << "hide starts at 1 s";
    v = After({"wait 0.7"});  // 1.75 s
    EXPECT_FALSE(v.Logged("StartApp"));
    EXPECT_FALSE(v.HasBoard());
    v = After({"wait 0.1"});  // 1.85 s
    EXPECT_TRUE(v.Logged("StartApp"));
    EXPECT_TRUE(v.HasBoard()) << "tutorial board 0 is on screen at once";
    EXPECT_FALSE(v.Shown("FirstBg"));
    EXPECT_FALSE(v.Shown("MapsBg"));
    EXPECT_FALSE(v.Played("FirstBg", "FirstBgShow") && v.Shown("FirstBg"));
    // The screen controller took its place before the board controller.
    const std::string log = Part(v.dump, "log");
    // Compares positions in the log text, so the smaller one was written first. If the UiManager
    // line were absent, find would give npos, the largest value, and the check would fail.
    EXPECT_LT(log.find("UiManager instance null"), log.find("GameManager instance null"));
    EXPECT_NE(log.find("CameraController instance null"), std::string::npos);
}

TEST_F(MenusTest, ReturningPlayerReachesTheFirstScreenAt0_6SecondsWithNoBoard) {
    // Set before Open, which reads it. With no answer from the service, the -1 written at start-up
    // stays in the store and can be seen below; in the first-run test the answer has already
    // turned it into 1.
    analytics_ = engine::LocalAnalytics::Mode::Never;  // the readiness check never answers
    // The stored 1 stands for what an earlier run left behind. Finding -1 later shows that
    // start-up overwrites it.
    Open({{"hasSeenTutorial", 1}, {"isLogEnable", 1}});
    // 0.55 s and then 0.65 s lie on either side of the 0.6 s at which the first screen is due.
    View v = After({"wait 0.55"});
    EXPECT_FALSE(v.Logged("StartApp"));
    EXPECT_EQ(v.Stored("isLogEnable"), -1) << "reset at every start, whatever was left";
    v = After({"wait 0.1"});
    EXPECT_TRUE(v.Logged("StartApp"));
    EXPECT_FALSE(v.Played("GameName", "GameNameHide"));
    EXPECT_TRUE(v.Shown("FirstBg"));
    EXPECT_TRUE(v.Played("FirstBg", "FirstBgShow"));
    EXPECT_FALSE(v.HasBoard());
    EXPECT_EQ(v.Label("FScoreTxt"), "Score: 0");
    for (const char* b :
         {"FContinueBtn", "FNewGameBtn", "FTutorialBtn", "FSettingBtn", "FMoreGameBtn"})
        EXPECT_TRUE(v.Shown(b)) << b;
    EXPECT_FALSE(v.Shown("FSettingView"));
    // The lists are built, hidden under the first screen.
    UiManager* ui = UiManager::instance;
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->MapBtnList.size(), 10u);
    EXPECT_EQ(ui->LevelBtnList.size(), 20u);
    EXPECT_EQ(ui->DotsImgList.size(), 10u);
    EXPECT_TRUE(ui->IsSelectingMap);
    EXPECT_FALSE(ui->ContinueBtn->active());
    EXPECT_EQ(ui->LastInterstitialTime, UiManager::kNeverTime);
}

// The advertising service is started once, at creation of the start-up scene, and never
// waited for.
TEST(MenusStartup, InitStartsTheAdvertisingServiceWithACompletionThatDoesNothing) {
    // Keeps the completion callbacks instead of calling them, so the test decides when the service
    // finishes. Initialize returning with nothing done also shows that the scene does not wait for
    // it.
    struct Ads : engine::AdService {
        std::vector<std::function<void()>> calls;
        void Initialize(std::function<void()> done) override { calls.push_back(std::move(done)); }
        std::unique_ptr<engine::InterstitialAd> CreateInterstitial(const std::string&) override {
            return nullptr;
        }
    } ads;
    engine::Recorder rec;
    engine::Log log(false, rec.LogSink());
    const fs::path dir = apptest::FreshFolder("ads");
    engine::Store store(dir / "progress.txt", log);
    // Declared after the log, the store and the fake service, so it is destroyed before them: the
    // platform fields set below are plain pointers to those objects.
    engine::Engine eng;
    eng.platform.log = &log;
    eng.platform.store = &store;
    eng.platform.ads = &ads;
    eng.SetScreenSize(540, 960);
    eng.RegisterScene(0, game::BuildInitScene);
    eng.LoadScene(0);
    // Checked before the first Step, so the call must come from building the scene and not from a
    // later frame.
    ASSERT_EQ(ads.calls.size(), 1u);
    eng.Step(1.0 / 60);
    ASSERT_TRUE(ads.calls[0]);
    ads.calls[0]();  // completes late: nothing changes
    // The default of 0 would show if the key had not been written, so -1 here proves both that
    // start-up wrote it and that the late completion left it alone.
    EXPECT_EQ(store.GetInt("isLogEnable", 0), -1);
    EXPECT_EQ(ads.calls.size(), 1u);
    fs::remove_all(dir);
}

// ---- the typical paths
// -----------------------------------------------------------------------------

TEST_F(MenusTest, NewGameLeadsThroughTheMapListAndALevelListToTheGameScreen) {
    OpenOnFirstScreen();
    View v = After({"tap FNewGameBtn", "wait 0.3"});
    // The list is compared whole, so an extra event fails the test as surely as a missing one.
    EXPECT_EQ(v.Events(), Events{"FClickNewGameBtn"});
    EXPECT_FALSE(v.Shown("FirstBg"));
    EXPECT_TRUE(v.Shown("MapsBg"));
    EXPECT_TRUE(v.Shown("MapBtnsScrollView"));
    EXPECT_FALSE(v.Shown("LevelBtnsScrollView"));
    EXPECT_FALSE(v.Shown("MapInfoView"));
    EXPECT_EQ(v.Label("MapBgTitle"), "Maps");
    EXPECT_EQ(v.Label("MapScoreTxt"), "Score: 0");
    EXPECT_TRUE(v.Played("MapsBg", "MapsBgShow"));
    // The label's path is the list member, the zero-based index after the colon, and then the
    // button's own field after the slash.
    EXPECT_EQ(v.Label("MapBtnList:0/mMapNameTxt"), "Classic 12");
    EXPECT_EQ(v.Label("MapBtnList:0/mDotsNumTxt"), "12 dots");
    EXPECT_EQ(v.Label("MapBtnList:0/mLevelsNumTxt"), "0 / 20");
    EXPECT_EQ(v.Label("MapBtnList:0/mRewardScoreTxt"), "+ 40");
    EXPECT_TRUE(UiManager::instance->IsSelectingMap);

    // Map 8 lies below the fold: the driver scrolls it into view, as a finger would.
    v = After({"tap MapBtnList:8", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"ClickMapBtn"});
    EXPECT_EQ(v.Label("MapBgTitle"), "Levels");
    EXPECT_TRUE(v.Shown("LevelBtnsScrollView"));
    EXPECT_TRUE(v.Shown("MapInfoView"));
    EXPECT_FALSE(v.Shown("MapBtnsScrollView"));
    EXPECT_EQ(v.Label("MapNameTxt"), "Diamond 37");
    EXPECT_EQ(v.Label("MapDotsNumTxt"), "37 dots");
    EXPECT_EQ(v.Label("LevelBtnList:0/NumTxt"), "1");
    EXPECT_EQ(v.Label("LevelBtnList:19/NumTxt"), "20");
    EXPECT_EQ(v.Label("LevelBtnList:19/DescTxt"), "PLAY");
    EXPECT_FALSE(UiManager::instance->IsSelectingMap);
    // TempMapNum is the map being looked at. The stored mapNum changes when a level is tapped, so
    // going through the lists does not alter where the player left off.
    EXPECT_EQ(UiManager::instance->TempMapNum, 8);
    // The name is text in the theme's title colour; the map's colour is on its picture.
    EXPECT_EQ(UiManager::instance->MapNameTxt->label()->color,
              game::theme::Light().At(engine::Role::Title).text);
    // Maps share five colours, and the pairs in these tests fit the map number modulo 5: map 8
    // takes entry 3.
    EXPECT_EQ(UiManager::instance->MapDotsView->sprite()->color, UiManager::kInterfaceColors[3]);

    v = After({"tap LevelBtnList:17", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"ClickLevelBtn"});
    EXPECT_EQ(v.Stored("mapNum"), 8);
    // Levels are stored from 0 and shown from 1, so 17 in the store reads as Level 18 on the game
    // screen.
    EXPECT_EQ(v.Stored("levelNum"), 17);
    EXPECT_FALSE(v.Shown("MapsBg"));
    EXPECT_TRUE(v.HasBoard());
    EXPECT_EQ(v.Label("GameLevelNumTxt"), "Level 18");
    EXPECT_EQ(v.Label("GameMapNameTxt"), "Diamond 37");
}

TEST_F(MenusTest, BackFromALevelOpensItsMapsLevelListAndContinueReturnsToTheBoard) {
    OpenOnFirstScreen({{"mapNum", 4}, {"levelNum", 11}});
    View v = After({"tap FContinueBtn", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"FClickContinueBtn"});
    EXPECT_EQ(v.Label("GameLevelNumTxt"), "Level 12");
    EXPECT_FALSE(v.Shown("FirstBg"));
    EXPECT_FALSE(v.Shown("MapsBg"));

    v = After({"tap BackBtn", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"ClickGameBackBtn"});
    EXPECT_TRUE(v.Shown("MapsBg"));
    EXPECT_TRUE(v.Shown("LevelBtnsScrollView"));
    EXPECT_TRUE(v.Shown("ContinueBtn"));
    EXPECT_EQ(v.Label("MapBgTitle"), "Levels");
    EXPECT_EQ(v.Label("MapNameTxt"), "Classic 64");

    v = After({"tap ContinueBtn", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"ClickLevelsBtn"});
    EXPECT_FALSE(v.Shown("MapsBg"));
    EXPECT_EQ(v.Label("GameLevelNumTxt"), "Level 12") << "the same board, not a new one";
    // Still the map of the board: opening the level list from the game screen set it to 4, and
    // returning does not change it.
    EXPECT_EQ(UiManager::instance->TempMapNum, 4);
}

TEST_F(MenusTest, AfterAFinishedLevelTheMapButtonOpensTheMapListOutsideItsMapListState) {
    OpenOnFirstScreen({{"mapNum", 2}, {"levelNum", 5}});
    After({"tap FContinueBtn", "wait 0.2"});
    // The board's own finish (tested with the board) hands over to the screens.
    GameManager::instance->GameFinish();
    View v = After({"wait 2.5"});
    ASSERT_TRUE(v.Shown("MapBtn")) << v.dump;
    // The digits are map 2 and level 5, not level 25.
    EXPECT_EQ(v.Stored("levelPass25"), 1);

    v = After({"tap MapBtn", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"ClickSelectMapBtn"});
    EXPECT_TRUE(v.Shown("MapsBg"));
    EXPECT_TRUE(v.Shown("MapBtnsScrollView"));
    EXPECT_TRUE(v.Shown("ContinueBtn"));
    EXPECT_EQ(v.Label("MapBgTitle"), "Maps");
    EXPECT_EQ(v.Label("MapBtnList:2/mLevelsNumTxt"), "1 / 20") << "reloaded on showing";
    // No totalScore was stored for this run, so the whole 160 comes from this one finish.
    EXPECT_EQ(v.Label("MapScoreTxt"), "Score: 160");
    // The map list is visible while the flag says otherwise, and the flag decides what the buttons
    // do. Continue below sends ClickLevelsBtn and goes back to the board; from the map-list state
    // it sends ClickMapsConBtn and opens a level list.
    EXPECT_FALSE(UiManager::instance->IsSelectingMap);

    // Continue from here returns to the finished level.
    v = After({"tap ContinueBtn", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"ClickLevelsBtn"});
    EXPECT_FALSE(v.Shown("MapsBg"));
    EXPECT_TRUE(v.Shown("NextBtn"));

    // Again: map, then a map and a level.
    v = After({"tap MapBtn", "wait 0.3", "tap MapBtnList:6", "wait 0.3", "tap LevelBtnList:2",
               "wait 0.3"});
    // All three taps ran before one dump, so their events arrive together, in the order of the
    // taps.
    EXPECT_EQ(v.Events(), (Events{"ClickSelectMapBtn", "ClickMapBtn", "ClickLevelBtn"}));
    EXPECT_EQ(v.Stored("mapNum"), 6);
    EXPECT_EQ(v.Stored("levelNum"), 2);
    EXPECT_EQ(v.Label("GameMapNameTxt"), "Diamond 21");
    EXPECT_EQ(v.Label("GameLevelNumTxt"), "Level 3");
}

TEST_F(MenusTest, BackPressesFromTheMapListAfterAFinishedLevel) {
    OpenOnFirstScreen();
    After({"tap FContinueBtn", "wait 0.2"});
    GameManager::instance->GameFinish();
    After({"wait 2.5", "tap MapBtn", "wait 0.3"});
    // First back: the map list stays, now in its map-list state.
    View v = After({"tap MapsBackBtn", "wait 0.3"});
    // The event is that of the level list's back button although the map list is on screen,
    // because IsSelectingMap was still false when the button was pressed.
    EXPECT_EQ(v.Events(), Events{"ClickLevelsBackBtn"});
    EXPECT_TRUE(v.Shown("MapBtnsScrollView"));
    EXPECT_FALSE(v.Shown("FirstBg"));
    EXPECT_TRUE(UiManager::instance->IsSelectingMap);
    // Second back: the first screen, over the maps screen.
    v = After({"tap MapsBackBtn", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"ClickMapsBackBtn"});
    EXPECT_TRUE(v.Shown("FirstBg"));
    // Asks the node directly. The maps screen stays active, and the first screen is drawn over it.
    EXPECT_TRUE(UiManager::instance->MapsBg->active()) << "left beneath the first screen";
}

TEST_F(MenusTest, ContinueOnTheMapListOpensTheLevelListOfTheStoredMap) {
    OpenOnFirstScreen({{"mapNum", 7}});
    // Opens map 3's list while the stored map is 7, so that the two differ and the name shown
    // after Continue tells which one was used.
    After({"tap FNewGameBtn", "wait 0.3", "tap MapBtnList:3", "wait 0.3"});
    View v = After({"tap MapsBackBtn", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"ClickLevelsBackBtn"});
    EXPECT_TRUE(v.Shown("ContinueBtn")) << "the map list shows its continue button";
    v = After({"tap ContinueBtn", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"ClickMapsConBtn"});
    EXPECT_EQ(v.Label("MapNameTxt"), "Classic 36") << "the map whose list was shown last";
    EXPECT_EQ(v.Label("MapBgTitle"), "Levels");
    EXPECT_EQ(v.Stored("mapNum"), 7) << "looking is not choosing";
}

// With no board built in this run, the level list's Continue loads the stored level as
// the first screen's does: no empty game screen, and back opens the stored map's list.
TEST_F(MenusTest, TheLevelListsContinueWithNoBoardYetLoadsTheStoredLevel) {
    OpenOnFirstScreen({{"mapNum", 7}, {"levelNum", 11}});
    // Two Continue presses are needed. This one, on the map list, opens the level list of map 3;
    // the next one, on the level list, has to load a board because none has been built yet.
    After({"tap FNewGameBtn", "wait 0.3", "tap MapBtnList:3", "wait 0.3", "tap MapsBackBtn",
           "wait 0.3", "tap ContinueBtn", "wait 0.3"});
    View v = After({"tap ContinueBtn", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"ClickLevelsBtn"});
    EXPECT_FALSE(v.Shown("MapsBg"));
    ASSERT_TRUE(v.HasBoard());
    EXPECT_EQ(v.Label("GameLevelNumTxt"), "Level 12");
    EXPECT_EQ(v.Label("GameMapNameTxt"), "Diamond 24");
    EXPECT_EQ(GameManager::instance->MapNum, 7);
    // Loading the stored level also moves the browsed map from 3 to 7. Without that, the back
    // button below would open the list of map 3.
    EXPECT_EQ(UiManager::instance->TempMapNum, 7);
    v = After({"tap BackBtn", "wait 0.3"});
    EXPECT_EQ(v.Label("MapNameTxt"), "Diamond 24");
    // Once a board is up, Continue returns to it and builds nothing.
    v = After({"tap ContinueBtn", "wait 0.3"});
    EXPECT_EQ(v.Label("GameLevelNumTxt"), "Level 12");
    // This log line serves as the mark of a board load. Each dump empties the log, so the check
    // covers the last tap alone.
    EXPECT_FALSE(v.Logged("SetMaskState -1")) << "no second board load";
}

// ---- first screen controls
// ------------------------------------------------------------------------

TEST_F(MenusTest, TheTutorialButtonLoadsTutorialBoardZeroAndItsBackButtonReturns) {
    // Values other than 0, so that a tutorial which overwrote the player's place would be noticed
    // at the end.
    OpenOnFirstScreen({{"mapNum", 3}, {"levelNum", 4}});
    View v = After({"tap FTutorialBtn", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"FClickTutorialBtn"});
    EXPECT_FALSE(v.Shown("FirstBg"));
    EXPECT_TRUE(v.HasBoard());
    EXPECT_EQ(GameManager::instance->TutorialNum, 0);
    v = After({"tap BackBtn", "wait 0.3"});
    EXPECT_TRUE(v.Events().empty()) << "the tutorial's back button sends nothing";
    EXPECT_TRUE(v.Shown("FirstBg"));
    EXPECT_EQ(v.Stored("mapNum"), 3);
    EXPECT_EQ(v.Stored("levelNum"), 4);
}

TEST_F(MenusTest, TheSettingsPanelSharesTheSwitchesWithTheGameScreen) {
    OpenOnFirstScreen();
    View v = After({"tap FSettingBtn", "wait 0.3"});
    EXPECT_EQ(v.Events(), Events{"FClickSettingBtn"});
    EXPECT_TRUE(v.Shown("FSettingView"));
    UiManager* ui = UiManager::instance;
    // With nothing stored for either switch, sound starts on and music off. One tap on each
    // therefore has to give the opposite pair.
    EXPECT_EQ(ui->FSoundBtnIcon->sprite()->picture, ui->spSoundOn);
    EXPECT_EQ(ui->FMusicBtnIcon->sprite()->picture, ui->spMusicOff);
    v = After({"tap FSoundBtn", "tap FMusicBtn", "wait 0.1"});
    EXPECT_EQ(v.Events(), (Events{"ClickSoundBtn", "ClickMusicBtn"}));
    EXPECT_EQ(v.Stored("isSoundOn"), 0);
    EXPECT_EQ(v.Stored("isMusicOn"), 1);
    EXPECT_EQ(ui->FSoundBtnIcon->sprite()->picture, ui->spSoundOff);
    EXPECT_EQ(ui->FMusicBtnIcon->sprite()->picture, ui->spMusicOn);
    // A second press on the settings button closes the panel; so does leaving the screen.
    v = After({"tap FSettingBtn"});
    EXPECT_FALSE(v.Shown("FSettingView"));
    // The panel is opened again and left open on purpose: Continue has to close it on the way to
    // the game screen.
    v = After({"tap FSettingBtn", "tap FContinueBtn", "wait 0.2"});
    EXPECT_FALSE(v.Shown("FSettingView"));
    // The game screen's panel shows the same state.
    EXPECT_EQ(ui->SoundBtnIcon->sprite()->picture, ui->spSoundOff);
    EXPECT_EQ(ui->MusicBtnIcon->sprite()->picture, ui->spMusicOn);
}

TEST_F(MenusTest, MoreGamesOpensOnlyAnHttpAddressFromTheSettings) {
    const struct {
        // An empty text means no settings file at all, and the built-in address is expected.
        const char* settings;
        const char* opened;  // nullptr: nothing opened
    } cases[] = {
        {"", "https://tessadot.example.org/games"},
        {"# tessadot settings 1: key=value per line\nmoreGamesUrl=https://example.org/more\n",
         "https://example.org/more"},
        {"# tessadot settings 1: key=value per line\nmoreGamesUrl=file:///etc/passwd\n", nullptr},
        {"# tessadot settings 1: key=value per line\nmoreGamesUrl=javascript:alert(1)\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        OpenOnFirstScreen({}, 540, 960, c.settings);
        View v = After({"tap FSettingBtn", "tap FMoreGameBtn", "wait 0.1"});
        EXPECT_EQ(v.Events(), (Events{"FClickSettingBtn", "FClickMoreGameBtn"}));
        EXPECT_FALSE(v.Shown("FSettingView"));
        EXPECT_TRUE(v.Shown("FirstBg")) << "the player stays on the first screen";
        const std::string urls = Part(v.dump, "urls");
        if (c.opened) {
            EXPECT_EQ(urls, std::string("[\"") + c.opened + "\"]");
        } else {
            EXPECT_EQ(urls, "[]");
            // A refusal has to leave a trace in the log as well as open nothing. The text is
            // searched for as a part because the line may say more.
            EXPECT_NE(Part(v.dump, "log").find("url: refused"), std::string::npos);
        }
        // Closes this round's app and removes its folder before the next Open. Without it the old
        // app would still be alive while the new one is constructed, and both would share the
        // screen controllers' static instances. The fixture's own TearDown then runs once more
        // with nothing left to do.
        TearDown();
    }
}

// ---- what the lists show
// ---------------------------------------------------------------------------

TEST_F(MenusTest, MapButtonsShowProgressAndLevelButtonsTheMapsColours) {
    OpenOnFirstScreen(Progress());
    View v = After({"tap FNewGameBtn", "wait 0.3"});
    EXPECT_EQ(v.Label("MapBtnList:0/mLevelsNumTxt"), "20 / 20");
    EXPECT_EQ(v.Label("MapBtnList:0/mRewardScoreTxt"), "") << "a finished map offers nothing";
    EXPECT_TRUE(v.Shown("MapBtnList:0/mDoneIcon"));
    EXPECT_EQ(v.Label("MapBtnList:1/mLevelsNumTxt"), "5 / 20");
    EXPECT_EQ(v.Label("MapBtnList:1/mRewardScoreTxt"), "+ 90");
    EXPECT_FALSE(v.Shown("MapBtnList:1/mDoneIcon"));
    EXPECT_EQ(v.Label("MapBtnList:9/mRewardScoreTxt"), "+ 450");
    UiManager* ui = UiManager::instance;
    // The map-colour rule: map 9 shares entry 4 with map 4, map 5 entry 0 with map 0.
    const struct { int map, entry; } tints[] = {{0, 0}, {4, 4}, {5, 0}, {9, 4}};
    // The entries are the map number modulo 5: 4 stays 4, 5 gives 0 and 9 gives 4.
    for (auto t : tints) {
        game::MapBtn* b = ui->MapBtnList[t.map];
        EXPECT_EQ(b->mColorBorder->sprite()->color, UiManager::kInterfaceColors[t.entry]) << t.map;
        EXPECT_EQ(b->mMapNameTxt->label()->color, game::theme::Light().At(engine::Role::Title).text)
            << t.map;
    }
    // The progress bar fills with the passed share; an empty map shows no fill.
    EXPECT_FLOAT_EQ(ui->MapBtnList[0]->mProgressFill->rect().size.x,
                    ui->MapBtnList[0]->mProgressWidth);
    // Five of the 20 levels are passed, and 5 / 20 = 0.25 of the bar's full width.
    EXPECT_FLOAT_EQ(ui->MapBtnList[1]->mProgressFill->rect().size.x,
                    ui->MapBtnList[1]->mProgressWidth * 0.25f);
    // With no level passed the fill is switched off, not drawn at zero width.
    EXPECT_FALSE(ui->MapBtnList[2]->mProgressFill->active());

    // Level lists recolour for each map: passed filled with the map's colour, white number.
    const game::LevelBtn* first = ui->LevelBtnList[0];
    const game::LevelBtn* fifth = ui->LevelBtnList[4];
    // Index 3 is passed on neither map 1 nor map 9, while index 0 is passed on both. The pointers
    // are kept across the two maps because the same twenty buttons are recoloured for whichever
    // map is opened.
    const game::LevelBtn* fourth = ui->LevelBtnList[3];
    After({"tap MapBtnList:1", "wait 0.3"});
    const engine::Color gold = UiManager::kInterfaceColors[1];
    EXPECT_EQ(first->BtnColor->sprite()->color, gold);
    EXPECT_EQ(first->NumTxt->label()->color, game::LevelBtn::kWhite);
    EXPECT_EQ(fifth->BtnColor->sprite()->color, gold);
    EXPECT_EQ(fourth->BtnColor->sprite()->color, game::LevelBtn::kWhite);
    EXPECT_EQ(fourth->NumTxt->label()->color, game::LevelBtn::kDarkGrey);
    EXPECT_EQ(fourth->LevelBtnBorder->sprite()->color, gold);
    // Goes from a map with one colour to a map with another, so a button that kept its old tint
    // would show up in the checks below.
    After({"tap MapsBackBtn", "wait 0.3", "tap MapBtnList:9", "wait 0.3"});
    const engine::Color blue = UiManager::kInterfaceColors[4];
    EXPECT_EQ(first->BtnColor->sprite()->color, blue);
    EXPECT_EQ(fourth->BtnColor->sprite()->color, game::LevelBtn::kWhite) << "not passed on map 9";
    EXPECT_EQ(fourth->LevelBtnBorder->sprite()->color, blue);
    EXPECT_EQ(ui->MapDotsView->sprite()->picture, ui->DotsImgList[9]);
}

TEST_F(MenusTest, TheMapListFollowsTheFingerAndFlingsWithoutChoosingAMap) {
    OpenOnFirstScreen();
    After({"tap FNewGameBtn", "wait 0.3"});
    // A reference to the live list, so offset and velocity read below are those of the moment,
    // unlike the values in a View.
    const engine::ScrollList& list = *UiManager::instance->MapBtnsScrollView->scroll();
    // A press on map 2 that turns into an upward drag scrolls instead of choosing it.
    View v = After({"down 270 560", "drag 270 540", "drag 270 500", "drag 270 440", "drag 270 380",
                    "up 270 380"});
    EXPECT_TRUE(v.Events().empty()) << "a drag is not a tap";
    EXPECT_TRUE(v.Shown("MapBtnsScrollView"));
    // Copied, since list.offset goes on changing during the fling that follows.
    const float released = list.offset;
    // The finger goes from 560 to 380, and 180 px at 1.5 px a unit is 120 units. The limit of 100
    // leaves some room below the full distance.
    EXPECT_GT(released, 100.0f) << "follows the finger (180 px = 120 units)";
    After({"wait 0.3"});
    EXPECT_GT(list.offset, released) << "keeps moving after the release";
    After({"wait 3"});
    // The fling may reach the end of the list but must not come to rest beyond it.
    EXPECT_LE(list.offset, list.MaxOffset());
    EXPECT_EQ(list.velocity, 0.0f) << "and comes to rest";
    // The last map is reachable by touch alone.
    v = After({"tap MapBtnList:9", "wait 0.3"});
    EXPECT_EQ(v.Label("MapNameTxt"), "Diamond 52");
}

TEST_F(MenusTest, TheMapPicturesShowEachMapsBoardShape) {
    OpenOnFirstScreen();
    UiManager* ui = UiManager::instance;
    ASSERT_EQ(ui->DotsImgList.size(), 10u);
    // Classic maps are full rectangles; diamond maps cut their corners.
    EXPECT_EQ(ui->DotsImgList[0]->text, "dotgrid:ooo/ooo/ooo/ooo");
    // Rows are separated by slashes, o is a dot and a full stop is an empty cell. This one has 2 +
    // 4 + 4 + 2 = 12 dots, as many as the 4 rows of 3 on map 0.
    EXPECT_EQ(ui->DotsImgList[5]->text, "dotgrid:.oo./oooo/oooo/.oo.");
    for (int map = 0; map < 10; ++map) {
        const std::string& t = ui->DotsImgList[map]->text;
        // Ties the picture to the number of dots the map button states. For map 0 the count is 12
        // dots and the one extra letter, 13 in all.
        EXPECT_EQ(static_cast<int32_t>(std::count(t.begin(), t.end(), 'o')),
                  ui->MapDotNumsList[map] + 1)  // the 'o' of "dotgrid" itself
            << map;
    }
}

// ---- the look
// -----------------------------------------------------------------------------------------

void ExpectLooksLike(app::ScriptDriver& d, const std::string& name) {
    const fs::path reference =
        fs::path(TESSADOT_SOURCE_DIR) / "tests/screens/golden" / ("menus_" + name + ".png");
    // Written to the build folder and left there, so that a failed comparison can be looked at
    // beside its reference.
    const fs::path actual = fs::path(TESSADOT_BINARY_DIR) / ("menus_" + name + ".actual.png");
    ASSERT_EQ(d.RunLine("shot " + actual.string()), 0) << d.lastError();
    // When an update is asked for, the function ends here and nothing is compared, so such a run
    // says nothing about the look.
    if (golden::UpdateRequested(actual, reference)) {
        std::cout << "reference picture rewritten: " << reference << "\n";
        return;
    }
    const golden::Pair shots = golden::LoadPair(actual, reference);
    ASSERT_TRUE(shots.ok);
    const golden::Difference diff = golden::Compare(shots.got, shots.want);
    // The two limits catch different changes: the mean rises when a large area shifts slightly,
    // while the count below notices a small part that changed a lot.
    EXPECT_LT(diff.mean, 1.0) << name << ": mean difference; see " << actual;
    // A thousandth of the picture: at 540 x 960 that is 518.4 of 518400 pixels, so 518 strongly
    // different pixels pass and 519 fail.
    EXPECT_LT(static_cast<double>(diff.strong), 0.001 * static_cast<double>(diff.pixels))
        << name << ": " << diff.strong << " pixels differ strongly; see " << actual;
}

TEST_F(MenusTest, EachMenuScreenMatchesItsReferencePicture) {
    // Stored progress puts passed and open levels, filled bars and a finished map into the
    // pictures, which an empty store would leave out.
    OpenOnFirstScreen(Progress());
    ExpectLooksLike(*driver_, "first_540x960");
    Do("tap FSettingBtn");
    // The waits let the panel or screen finish its animation, since a picture taken midway would
    // depend on the exact frame.
    Do("wait 0.4");
    ExpectLooksLike(*driver_, "first_settings_540x960");
    Do("tap FNewGameBtn");
    Do("wait 0.4");
    ExpectLooksLike(*driver_, "maps_540x960");
    Do("tap MapBtnList:0");
    Do("wait 0.4");
    ExpectLooksLike(*driver_, "levels_map0_540x960");
    Do("tap MapsBackBtn");
    Do("wait 0.4");
    // Map 0 shows a list with every level passed in colour entry 0; map 9 shows three passed
    // levels among open ones in entry 4.
    Do("tap MapBtnList:9");
    Do("wait 0.4");
    ExpectLooksLike(*driver_, "levels_map9_540x960");
}

}  // namespace
