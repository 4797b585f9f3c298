// The board played with keys: the cursor, taking hold, laying and folding through the
// drag path (the same board, sounds, vibrations and undo step as the drag), the diagonal
// chord, letting go, a touch taking over, and the dump's focus.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/script_driver.h"
#include "app_test_util.h"
#include "board/board_cursor.h"
#include "board/board_dump.h"
#include "board/board_item.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "engine/store.h"
#include "platform/backend/recorder.h"
#include "screens/key_input.h"

namespace {

using app::ScriptDriver;

// Map 0, level 1 (3 x 4): roots 4 at 0,3, 5 at 1,3 and 3 at 2,3 along the top row, the
// rest free. The cursor first shows on the top left root.
class BoardKeys : public ::testing::Test {
  protected:
    // The tag gives each start its own data folder, so keys stored by one run cannot reach another
    // with a different tag. A failed ASSERT leaves only this helper, not the test that called it.
    void Start(const std::string& tag = "board_keys") {
        app::Options o = apptest::HeadlessOptions(apptest::FreshFolder(tag));
        o.sets = {{"hasSeenTutorial", 1}};
        o.map = 0;
        // Levels count from 0 here, so this is the level 1 described above the class.
        o.level = 0;
        app_ = std::make_unique<app::App>(o);
        ASSERT_TRUE(app_->ok()) << app_->error();
        driver_ = std::make_unique<ScriptDriver>(*app_);
        Run("wait 2.5");
        ASSERT_NE(game::GameManager::instance, nullptr);
        // The three root checks pin the layout that the cell coordinates in the tests rely on; a
        // changed map fails here rather than in a puzzling way later.
        ASSERT_EQ(Cell(0, 3), 4);
        ASSERT_EQ(Cell(1, 3), 5);
        ASSERT_EQ(Cell(2, 3), 3);
    }
    void Run(const std::string& line) {
        ASSERT_EQ(driver_->RunLine(line), ScriptDriver::kOk)
            << line << ": " << driver_->lastError();
    }
    void Lines(const std::vector<std::string>& lines) {
        for (const auto& l : lines) {
            Run(l);
            // A fatal failure inside Run returns from Run alone. Without this test the remaining
            // lines would still be played on a board in the wrong state.
            if (HasFatalFailure()) return;
        }
    }
    // The column comes first and rows count upwards, so 0,3 is the top left cell and "key down"
    // leads from it to 0,2.
    int Cell(int x, int y) const { return game::GameManager::instance->BoardItemList[x][y]->mNum; }
    std::string Focus() { return game::FocusJson(app_->engine()); }
    game::BoardCursor* Cursor() { return game::BoardCursor::Of(app_->engine(), false); }
    // A missing cursor counts as not holding.
    bool Holding() { return Cursor() && Cursor()->holding(); }

    // What a gesture leaves behind that a player could tell: the board, the sounds and
    // vibrations, the stored keys, and the board after an undo.
    struct Outcome {
        std::string board, sounds, vibrations, store, undone;
    };
    // Plays one gesture in a new app and gathers its traces. The board and the stored keys are
    // read before the undo, since the undo would change what the gesture left; the undone board is
    // read last.
    Outcome Play(const std::vector<std::string>& lines, const std::string& tag) {
        Start(tag);
        // What was recorded during start-up is taken and thrown away, so only the gesture's own
        // sounds and vibrations are compared.
        app_->recorder().sounds.Take();
        app_->recorder().vibrations.Take();
        Lines(lines);
        Outcome o;
        o.board = game::DumpBoardJson();
        for (const auto& s : app_->recorder().sounds.Take()) o.sounds += s + " ";
        for (int v : app_->recorder().vibrations.Take()) o.vibrations += std::to_string(v) + " ";
        for (const auto& [k, v] : app_->store().All()) o.store += k + "=" + std::to_string(v) + " ";
        Run("key ctrl+z");
        o.undone = game::DumpBoardJson();
        return o;
    }

    std::unique_ptr<app::App> app_;
    // Declared after the app it refers to, so it is destroyed first.
    std::unique_ptr<ScriptDriver> driver_;
};

// Each case is played twice, by touch and by keys, in separate apps, and the two outcomes are
// compared with each other rather than with fixed values. A change in the rules that affects both
// alike passes here; a difference between the two ways of playing does not.
TEST_F(BoardKeys, KeysLayFoldAndRefuseExactlyAsTheDragDoes) {
    struct Case {
        const char* what;
        // Both lists describe one gesture. In the last case the keys show the cursor on 0,3, move
        // to 1,3, take hold, lay 1,2 and 0,2 and let go; then they go up to 0,3, take hold and try
        // 0,2, which the first path now fills. The touches make the same two drags.
        std::vector<std::string> touches, keys;
    };
    // The keys start with one to show the cursor on the top left root and Enter to take
    // hold of it; Enter at the end lets go.
    const std::vector<Case> cases = {
        {"two straight steps",
         {"down cell:0,3", "drag cell:0,2", "drag cell:0,1", "up cell:0,1"},
         {"key right", "key enter", "key down", "key down", "key enter"}},
        {"a fold back onto the cell before the head",
         {"down cell:0,3", "drag cell:0,2", "drag cell:0,1", "drag cell:0,2", "up cell:0,2"},
         {"key right", "key enter", "key down", "key down", "key up", "key enter"}},
        {"the diagonal chord takes the free corner",
         {"down cell:0,3", "drag cell:1,2", "up cell:1,2"},
         {"key right", "key enter", "key shift+down+right", "key enter"}},
        {"the chord in the other order is the same step",
         {"down cell:0,3", "drag cell:1,2", "up cell:1,2"},
         {"key right", "key enter", "key shift+right+down", "key enter"}},
        {"a step onto another root is refused",
         {"down cell:0,3", "drag cell:1,3", "drag cell:0,3", "up cell:0,3"},
         {"key right", "key enter", "key right", "key enter"}},
        {"a diagonal with fewer than three left is refused",
         {"down cell:0,3", "drag cell:0,2", "drag cell:0,1", "drag cell:1,0", "drag cell:0,1",
          "up cell:0,1"},
         {"key right", "key enter", "key down", "key down", "key shift+down+right", "key enter"}},
        {"a step onto another path is refused",
         {"down cell:1,3", "drag cell:1,2", "drag cell:0,2", "up cell:0,2", "down cell:0,3",
          "drag cell:0,2", "up cell:0,2"},
         {"key right", "key right", "key enter", "key down", "key left", "key enter", "key up",
          "key enter", "key down", "key enter"}},
    };
    // The diagonal cases rest on the numbers. From the root 4 at 0,3 the chord reaches 1,2 through
    // 0,2, as the other corner, 1,3, is a root. In the refused one, two steps have brought the 4
    // down to 2 at 0,1, so fewer than three are left for the step to 1,0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome touch = Play(c.touches, "drag");
        // After a fatal failure the outcome is only partly filled, and comparing it would add
        // misleading errors.
        if (HasFatalFailure()) return;
        const Outcome keys = Play(c.keys, "keys");
        if (HasFatalFailure()) return;
        EXPECT_FALSE(Holding()) << "undo lets go";
        EXPECT_EQ(keys.board, touch.board);
        EXPECT_EQ(keys.sounds, touch.sounds);
        EXPECT_EQ(keys.vibrations, touch.vibrations);
        EXPECT_EQ(keys.store, touch.store);
        EXPECT_EQ(keys.undone, touch.undone) << "one hold is one undo step, as one drag";
    }
}

TEST_F(BoardKeys, TheCursorShowsOnTheFirstKeyMovesOverTheBoardAndHidesOnATouch) {
    Start();
    EXPECT_EQ(Focus(), "null");
    Run("key down");
    EXPECT_EQ(Focus(), "{\"cell\":[0,3]}") << "the first key only shows it, on the top left root";
    // Three of the four presses lead from 0,3 to 0,0; the fourth has nowhere to go and must leave
    // the cursor there.
    Lines({"key down", "key down", "key down", "key down"});
    EXPECT_EQ(Focus(), "{\"cell\":[0,0]}") << "it stops at the board's edge";
    // The first key goes from 0,0 to 1,0, and the chord then adds one to both coordinates, giving
    // 2,1.
    Lines({"key right", "key shift+up+right"});
    EXPECT_EQ(Focus(), "{\"cell\":[2,1]}") << "the chord moves a free cursor diagonally";
    EXPECT_EQ(Cell(2, 1), 0) << "a free cursor lays nothing";
    Run("key space");
    EXPECT_FALSE(Holding()) << "a free cell has nothing to hold";
    const std::string dump = driver_->Dump();
    // The commas on both sides are part of the search, so the focus has to stand between other
    // members of the dump.
    EXPECT_NE(dump.find(",\"focus\":{\"cell\":[2,1]},"), std::string::npos) << dump;

    Lines({"down cell:1,1", "up cell:1,1"});
    EXPECT_EQ(Focus(), "null") << "a touch puts the cursor away";
    Run("key up");
    EXPECT_EQ(Focus(), "{\"cell\":[2,1]}") << "and the next key brings it back where it was";
}

// Escape has two meanings, and a held path takes the first press. The test presses it once while
// holding, takes hold again to show that the path can go on, and then presses it twice to reach
// the maps.
TEST_F(BoardKeys, WhileHeldTheCursorRidesTheHeadAndEscapeLetsGoBeforeItGoesBack) {
    Start();
    Lines({"key right", "key enter", "key down", "key down"});
    EXPECT_TRUE(Holding());
    EXPECT_EQ(Focus(), "{\"cell\":[0,1]}");
    Run("key escape");
    EXPECT_FALSE(Holding());
    EXPECT_EQ(Cell(0, 1), 2) << "letting go keeps what was laid";
    EXPECT_EQ(app_->engine().FindShownMember("MapsBg"), nullptr) << "and stays on the board";
    // Taking hold again on the head goes on from it.
    Lines({"key enter", "key right"});
    // The head held 2 at 0,1, so the next cell gets 1. That shows the old path being continued, as
    // a free cell by itself offers nothing to hold.
    EXPECT_EQ(Cell(1, 1), 1);
    EXPECT_EQ(Focus(), "{\"cell\":[1,1]}");
    Lines({"key escape", "wait 0.5", "key escape"});
    EXPECT_NE(app_->engine().FindShownMember("MapsBg"), nullptr) << "then Escape goes back";
}

// Two paths are laid, one by keys and one by touch, with no Enter or Escape between them. Two
// undos must then take them back one at a time, the newest first.
TEST_F(BoardKeys, ATouchTakesOverFromAHeldPathAndKeepsItsUndoStep) {
    Start();
    Lines({"key right", "key enter", "key down", "key down"});
    ASSERT_TRUE(Holding());
    // The player's finger lands on another root while the keys still hold a path: the
    // keys let go first (their step is saved), and the touch goes where it landed.
    Lines({"down cell:2,3", "drag cell:2,2", "up cell:2,2"});
    EXPECT_FALSE(Holding());
    EXPECT_EQ(Focus(), "null");
    // One step from the root 3 at 2,3 leaves 2 here, while the keys' path from the root 4 still
    // ends in 2 at 0,1.
    EXPECT_EQ(Cell(2, 2), 2);
    EXPECT_EQ(Cell(0, 1), 2);
    Run("key ctrl+z");
    EXPECT_EQ(Cell(2, 2), 0) << "the touch's step goes first";
    EXPECT_EQ(Cell(0, 1), 2);
    Run("key ctrl+z");
    EXPECT_EQ(Cell(0, 1), 0) << "then the keys' own";
    // Undo clears the laid cells, but the root keeps its number.
    EXPECT_EQ(Cell(0, 3), 4);
}

// Checks how key names are read, not what the keys do: only the result of RunLine counts. EXPECT
// is used so that one wrong name does not hide the rest.
TEST_F(BoardKeys, EveryKeyNameReadsAndNothingElseDoes) {
    Start();
    for (const char* name : {"up", "down", "left", "right", "enter", "space", "tab", "shift+tab",
                             "shift+up", "shift+up+left", "shift+up+right", "shift+down+left",
                             "shift+down+right", "shift+left+up", "escape", "back", "ctrl+z"})
        EXPECT_EQ(driver_->RunLine(std::string("key ") + name), ScriptDriver::kOk)
            << name << ": " << driver_->lastError();
    // These names show the limits: case matters, shift comes first and once, and it needs a
    // direction or tab after it. A chord takes one vertical and one horizontal direction, so
    // "shift+up+down" and "shift+up+up" fail, and "up+left" fails for want of shift.
    for (const char* name :
         {"Up", "shift", "shift+", "+up", "up+left", "shift+up+down", "shift+up+up", "shift+enter",
          "shift+space", "shift+up+left+down", "ctrl+tab", "tab+shift", "shift+shift+tab"})
        EXPECT_EQ(driver_->RunLine(std::string("key ") + name), ScriptDriver::kBadLine) << name;
}

}  // namespace
