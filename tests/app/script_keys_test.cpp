// The script driver's `key` command (the window's Escape, back and Ctrl+Z paths) and the
// dump's screen geometry: `ui.rects` of every shown object and each board cell's `screen`.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/script_driver.h"
#include "app_test_util.h"
#include "board/board_dump.h"
#include "board/board_item.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "screens/ui_manager.h"

namespace {

using app::ScriptDriver;

// Drives a headless app with the script driver's text commands, then reads the result back from
// the engine, the board and the UI. Start builds app and driver and waits until the game
// singletons exist, so a test calls it before it sends commands or reads cells; the first-screen
// test fills the same members by hand instead. Commands that must succeed go through Run, while
// lines expected to fail go straight to RunLine. The last test compares the text of one dump with
// the live geometry.
class ScriptKeys : public ::testing::Test {
  protected:
    // The game screen of map 0, level `level` + 1, for a returning player.
    void Start(int width = 540, int height = 960, int level = 0) {
        app::Options o = apptest::HeadlessOptions(apptest::FreshFolder("keys"));
        // A returning player's title hands over after about 0.6 s instead of 1.8 s, well inside
        // the wait below.
        o.sets = {{"hasSeenTutorial", 1}};
        o.map = 0;
        o.level = level;
        o.width = width;
        o.height = height;
        app_ = std::make_unique<app::App>(o);
        ASSERT_TRUE(app_->ok()) << app_->error();
        driver_ = std::make_unique<ScriptDriver>(*app_, out_, err_);
        Run("wait 2.5");
        ASSERT_NE(game::GameManager::instance, nullptr);
        ASSERT_NE(game::UiManager::instance, nullptr);
    }
    void Run(const std::string& line) {
        // A failed ASSERT returns from this helper only; the test body goes on.
        ASSERT_EQ(driver_->RunLine(line), ScriptDriver::kOk)
            << line << ": " << driver_->lastError();
    }
    bool Shown(const std::string& name) const {
        return app_->engine().FindShownMember(name) != nullptr;
    }
    int CellNum(int x, int y) const {
        // Indexed column first and without a bounds check, so x and y must lie on the current
        // board. An empty cell reads 0.
        return game::GameManager::instance->BoardItemList[x][y]->mNum;
    }
    std::ostringstream out_, err_;
    std::unique_ptr<app::App> app_;
    // Built from the app and both streams, so it is declared last and destroyed before them.
    std::unique_ptr<ScriptDriver> driver_;
};

TEST_F(ScriptKeys, BackClosesAnOpenSettingsPanelBeforeItLeavesTheScreen) {
    for (const char* key : {"escape", "back"}) {
        SCOPED_TRACE(key);
        Start();
        // Fetched after Start, because each pass of the loop builds a new app.
        game::UiManager* ui = game::UiManager::instance;
        ASSERT_TRUE(Shown("BackBtn"));
        Run("tap SettingBtn");
        Run("wait 0.5");
        ASSERT_TRUE(ui->IsSettingViewShow);

        Run(std::string("key ") + key);
        // Checked with no wait after the key, so the panel's flag has to drop within the command
        // itself.
        EXPECT_FALSE(ui->IsSettingViewShow) << "the first press shuts the panel";
        EXPECT_FALSE(Shown("MapsBg")) << "and stays on the game screen";
        EXPECT_TRUE(Shown("BackBtn"));

        Run("wait 0.5");
        Run(std::string("key ") + key);
        EXPECT_TRUE(Shown("MapsBg")) << "the second press goes back as the back button does";
    }
}

TEST_F(ScriptKeys, KeysPressNothingBeneathTheRatingPrompt) {
    // Level 8 asks for a rating over the game screen; in a landscape window the prompt's
    // cover is the portrait column's, not the whole window's.
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // Levels count from zero here, so 7 opens level 8.
        Start(w, h, 7);
        ASSERT_TRUE(Shown("RateDialogCover"));
        // Run demands kOk, so a key that changes nothing must still count as a command that
        // succeeded.
        for (const char* key : {"escape", "back", "ctrl+z"}) Run(std::string("key ") + key);
        // Gives a wrongly started screen change time to show before the checks.
        Run("wait 0.5");
        EXPECT_FALSE(Shown("MapsBg")) << "back beneath the prompt";
        EXPECT_TRUE(Shown("RateDialogCover"));
    }
}

TEST_F(ScriptKeys, BackClosesTheFirstScreensSettingsPanelAndStaysThere) {
    // Start is not used because it sets a map and level, which opens a board; without them the app
    // stops at the first screen.
    app::Options o = apptest::HeadlessOptions(apptest::FreshFolder("keys_first"));
    o.sets = {{"hasSeenTutorial", 1}};
    app_ = std::make_unique<app::App>(o);
    ASSERT_TRUE(app_->ok()) << app_->error();
    driver_ = std::make_unique<ScriptDriver>(*app_, out_, err_);
    Run("wait 1.5");
    Run("tap FSettingBtn");
    Run("wait 0.5");
    ASSERT_TRUE(Shown("FSettingView"));
    Run("key escape");
    EXPECT_FALSE(Shown("FSettingView"));
    EXPECT_TRUE(Shown("FirstBg"));
}

TEST_F(ScriptKeys, CtrlZUndoesTheLastGestureAsTheUndoButtonDoes) {
    Start();
    // Level 1 of map 0 has a root in its top left corner and a free cell below it.
    const int root = CellNum(0, 3);
    // The cell drawn next to the root gets root - 1. With a root of 1 that would be 0, the same as
    // an empty cell, and the checks below could not tell a drawn line from none.
    ASSERT_GT(root, 1);
    ASSERT_EQ(CellNum(0, 2), 0);
    // Down, drag and up form one gesture. With a root of 4, cell 0,2 goes from 0 to 3, and the
    // single undo returns it to 0 while the root keeps its 4.
    Run("down cell:0,3");
    Run("drag cell:0,2");
    Run("up cell:0,2");
    ASSERT_EQ(CellNum(0, 2), root - 1);
    Run("key ctrl+z");
    EXPECT_EQ(CellNum(0, 2), 0);
    EXPECT_EQ(CellNum(0, 3), root);
}

TEST_F(ScriptKeys, UnknownKeysDoNotRead) {
    Start();
    // A missing name, an unknown name, one word too many and the wrong case: names match exactly,
    // in lower case.
    for (const char* line : {"key", "key f1", "key escape escape", "key Escape"}) {
        EXPECT_EQ(driver_->RunLine(line), ScriptDriver::kBadLine) << line;
    }
}

TEST_F(ScriptKeys, DumpGivesEveryShownObjectsRectAndEveryCellsScreenCentre) {
    Start(1080, 2340);
    engine::Engine& eng = app_->engine();
    // Taken once, with no frame run afterwards, so the live values read below still describe the
    // same moment.
    const std::string d = driver_->Dump();
    ASSERT_TRUE(apptest::JsonChecker(d).Valid()) << d;

    // The same names as ui.shown, in the same order, each with its rect.
    for (engine::Node* n : eng.ShownMembers()) {
        const engine::ScreenRect r = eng.NodeScreenRect(*n);
        // Rounds each number on its own, halves away from zero: a rect of 10.4, 20.5, 99.6, 48 is
        // looked up as [10,21,100,48].
        const std::string entry =
            "\"" + n->MemberPath() + "\":[" + std::to_string(std::lround(r.x)) + "," +
            std::to_string(std::lround(r.y)) + "," + std::to_string(std::lround(r.w)) + "," +
            std::to_string(std::lround(r.h)) + "]";
        EXPECT_NE(d.find(entry), std::string::npos) << entry;
    }
    // A button's rect holds its centre, where a tap lands.
    engine::Node* undo = eng.FindShownMember("UndoBtn");
    ASSERT_NE(undo, nullptr);
    const engine::ScreenRect r = eng.NodeScreenRect(*undo);
    const engine::Vec2 c = eng.NodeScreenCentre(*undo);
    EXPECT_NEAR(r.x + r.w * 0.5f, c.x, 0.01f);
    EXPECT_NEAR(r.y + r.h * 0.5f, c.y, 0.01f);
    EXPECT_GT(r.w, 48.0f);

    // Each cell's screen centre is where `cell:` presses.
    const game::GameManager* gm = game::GameManager::instance;
    for (int x = 0; x < gm->BoardWidth; ++x) {
        for (int y = 0; y < gm->BoardHeight; ++y) {
            engine::Vec2 px;
            ASSERT_TRUE(game::CellScreenCentre(x, y, px));
            // The closing comma keeps y 1 from matching y 10.
            const std::string cell =
                "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",";
            const size_t at = d.find(cell);
            ASSERT_NE(at, std::string::npos) << cell;
            const std::string screen = "\"screen\":[" + std::to_string(std::lround(px.x)) + "," +
                                       std::to_string(std::lround(px.y)) + "]}";
            // The text must end exactly at the first closing brace after the cell's start, which
            // makes `screen` the cell's last field and rules out a match in a later cell. For
            // [270,480] the text is 19 characters long, so with the brace at 100 it must start at
            // 82.
            EXPECT_EQ(d.find(screen, at), d.find('}', at) - screen.size() + 1) << cell << screen;
        }
    }
}

}  // namespace
