// The board check after every move, and finishing a level: conflicts and their marks,
// sounds and vibration, the tutorial steps, the stored progress and the score.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "board_fixture.h"
#include "screens/level_btn.h"

namespace board_test {
namespace {

namespace fs = std::filesystem;
using game::BoardItem;
using Sounds = std::vector<std::string>;
const Sounds kChord = {"C3", "E3", "G3", "C4"};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

int32_t Value(const std::vector<std::pair<std::string, int32_t>>& all, const std::string& key) {
    for (const auto& [k, v] : all)
        if (k == key) return v;
    return -999;
}

bool ErrorTextShown() {
    auto* ui = game::UiManager::instance;
    return ui && ui->ErrorTxt && ui->ErrorTxt->active();
}

TEST(BoardCheck, WhichNeighboursConflict) {
    BoardWorld w;
    // Rows from the top:   3/1 .   2/1
    //                      .   .   .
    //                      2/2 .   1/9
    w.LoadGrids({{3, 0, 2}, {0, 0, 0}, {2, 0, 1}}, {{1, 0, 1}, {0, 0, 0}, {2, 0, 9}});
    w.Gesture({0, 2}, {{1, 2}, {1, 1}});  // colour 1 beside the other colour-1 root
    w.Gesture({0, 0}, {{0, 1}});
    game::GameManager& gm = w.gm();
    struct Case {
        const char* name;
        Vec2 a, b;
        bool ok;
    } cases[] = {
        {"consecutive cells of one path", {0, 2}, {1, 2}, true},
        {"consecutive, the other way round", {1, 1}, {1, 2}, true},
        {"two paths of one colour", {1, 2}, {2, 2}, false},
        {"different colours", {0, 1}, {0, 2}, true},
        {"different colours, laid cells", {0, 1}, {1, 1}, true},
        {"a path cell and a free cell", {1, 1}, {2, 1}, true},
        {"an outside cell and a free cell", {2, 0}, {2, 1}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(gm.CheckTwoBoardItem(c.a, c.b), c.ok) << c.name;
    EXPECT_FALSE(w.Cell(1, 2).IsValid);
    EXPECT_FALSE(w.Cell(2, 2).IsValid);
    EXPECT_TRUE(w.Cell(1, 2).ErrorRight->active());  // the left one of the pair
    EXPECT_FALSE(w.Cell(2, 2).ErrorRight->active());
    EXPECT_EQ(gm.BoardInvalidNum, 2);
}

TEST(BoardCheck, SideBySidePathsAreMarkedAndNeverComplete) {
    BoardWorld w({.fullScene = true});
    // Two colour-1 roots of 2 on a diagonal: every cell gets covered, but the laid cells
    // each touch the other path's root.
    w.LoadGrids({{2, 0}, {0, 2}}, {{1, 0}, {0, 1}});
    w.Gesture({0, 1}, {{1, 1}});
    EXPECT_FALSE(w.Cell(1, 0).IsValid);  // root under the laid cell
    EXPECT_FALSE(w.Cell(1, 1).IsValid);
    EXPECT_TRUE(w.Cell(1, 0).ErrorUp->active());  // the lower cell shows it
    EXPECT_FALSE(w.Cell(1, 1).ErrorUp->active());
    EXPECT_TRUE(ErrorTextShown());
    EXPECT_EQ(game::UiManager::instance->ErrorTxt->label()->text,
              "Invalid move!\nDots colored the same should not touch!");
    w.Gesture({1, 0}, {{0, 0}});
    for (auto& col : w.gm().BoardItemList)
        for (auto* c : col) EXPECT_EQ(c->mNum, 1);
    EXPECT_FALSE(w.gm().IsBoardAllOne);
    EXPECT_TRUE(w.gm().IsGameEnable);  // not finished
    EXPECT_EQ(w.gm().BoardInvalidNum, 4);
    EXPECT_EQ(CheckInvariants(w.gm()), "");
}

TEST(BoardCheck, PathTouchingItselfConflictsButCornersDoNot) {
    BoardWorld w;
    // A root of 4 that bends round a 2 x 2 square: its first and fourth cells touch.
    w.LoadGrids({{0, 0, 2}, {0, 0, 0}, {4, 0, 0}}, {{0, 0, 3}, {0, 0, 0}, {3, 0, 0}});
    w.Gesture({0, 0}, {{1, 0}, {1, 1}, {0, 1}});
    EXPECT_FALSE(w.Cell(0, 0).IsValid);
    EXPECT_FALSE(w.Cell(0, 1).IsValid);
    EXPECT_TRUE(w.Cell(0, 0).ErrorUp->active());
    EXPECT_TRUE(w.Cell(1, 0).IsValid);
    EXPECT_TRUE(w.Cell(1, 1).IsValid);  // touches the colour-3 root at (2, 2) only at a corner
    EXPECT_TRUE(w.Cell(2, 2).IsValid);
    EXPECT_EQ(w.gm().BoardInvalidNum, 2);
}

TEST(BoardCheck, SoundsAndVibrationFollowTheInvalidCount) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        BoardWorld w({.fullScene = true});
        w.gm().IsSoundOn = soundOn;
        // Rows from the top:  3/1 .   .   .
        //                     .   .   2/1 .
        w.LoadGrids({{3, 0, 0, 0}, {0, 0, 2, 0}}, {{1, 0, 0, 0}, {0, 0, 1, 0}});
        auto sounds = [&](Sounds want) { return soundOn ? want : Sounds{}; };
        w.Press(0, 1);
        w.Drag(1, 1);  // 0 invalid
        EXPECT_EQ(w.Sounds(), sounds({"SetBoardItem"}));
        EXPECT_TRUE(w.Vibrations().empty());
        w.Drag(2, 1);  // beside the other colour-1 root: 0 -> 2
        EXPECT_EQ(w.Sounds(), sounds({"HasError"}));
        EXPECT_EQ(w.Vibrations(), std::vector<int>{40});
        EXPECT_TRUE(ErrorTextShown());
        w.Release(2, 1);
        w.Press(2, 0);
        w.Drag(3, 0);  // still 2
        EXPECT_EQ(w.Sounds(), sounds({"SetBoardItem"}));
        EXPECT_TRUE(w.Vibrations().empty());
        w.Release(3, 0);
        w.Press(1, 1);  // pulls (2, 1) back: 2 -> 0, in silence
        EXPECT_EQ(w.gm().BoardInvalidNum, 0);
        EXPECT_TRUE(w.Sounds().empty());
        EXPECT_FALSE(ErrorTextShown());
        w.Release(1, 1);
        w.gm().Undo();  // brings the conflict back: 0 -> 2
        EXPECT_EQ(w.Sounds(), sounds({"HasError"}));
        EXPECT_EQ(w.Vibrations(), std::vector<int>{40});
        EXPECT_TRUE(ErrorTextShown());
        w.gm().Undo();  // the colour-1 cell at (3, 0) goes: still 2
        EXPECT_EQ(w.Sounds(), sounds({"SetBoardItem"}));
        EXPECT_TRUE(w.Vibrations().empty());
    }
}

TEST(BoardCheck, CompletingStepPlaysTheChordOnly) {
    BoardWorld w;
    w.LoadGrids({{3, 0, 0}}, {{2, 0, 0}});
    w.Press(0, 0);
    w.Drag(1, 0);
    EXPECT_EQ(w.Sounds(), Sounds{"SetBoardItem"});
    w.Drag(2, 0);
    EXPECT_EQ(w.Sounds(), kChord);
    EXPECT_FALSE(w.gm().IsGameEnable);
    // The finish animation on every cell.
    int finishes = 0;
    for (auto& a : w.rec.anims.Take()) finishes += a.state == "BoardItemFinish";
    EXPECT_EQ(finishes, 3);
}

TEST(BoardCheck, ChecksAfterFoldBackAndUndoNeverFinish) {
    BoardWorld w;
    // A lone cell showing 1: the board is complete from the start.
    w.LoadGrids({{1}}, {{2}});
    w.Press(0, 0);  // fold-back onto itself: its check says complete
    EXPECT_TRUE(w.gm().IsBoardAllOne);
    EXPECT_TRUE(w.gm().IsGameEnable);
    EXPECT_TRUE(w.Sounds().empty());
    w.Release(0, 0);
    ASSERT_EQ(w.gm().OldDataLists.size(), 1u);
    w.gm().Undo();
    EXPECT_EQ(w.Sounds(), kChord);
    EXPECT_TRUE(w.gm().IsGameEnable);
}

TEST(BoardCheck, TutorialStepsOnePerCheck) {
    BoardWorld w;
    w.LoadTutorial();
    game::GameManager& gm = w.gm();
    ASSERT_EQ(gm.TutorialNum, 0);
    // The second step's path first: its watched cell (1, 1) is not watched yet.
    w.Gesture({0, 2}, {{1, 2}, {1, 1}});
    EXPECT_EQ(gm.TutorialNum, 0);
    w.Gesture({0, 1}, {{0, 0}});
    EXPECT_EQ(gm.TutorialNum, 1);  // one step, though (1, 1) already shows 1
    w.Press(2, 2);
    w.Drag(2, 1);
    EXPECT_EQ(gm.TutorialNum, 2);
    w.Drag(2, 0);
    EXPECT_EQ(gm.TutorialNum, 2);
    w.Drag(1, 0);
    EXPECT_EQ(gm.TutorialNum, 3);
    EXPECT_FALSE(gm.IsGameEnable);
    w.Release(1, 0);
}

// Finishing levels: the keys, the score and the event.
class BoardFinish : public ::testing::Test {
  protected:
    BoardWorld w{{.fullScene = true}};
    int Key(const std::string& k, int def = 0) { return w.store().GetInt(k, def); }
    std::vector<engine::AnalyticsRecord> Events() { return w.rec.events.Take(); }
};

TEST_F(BoardFinish, FirstPassStoresTheLevelAndAddsTheMapScore) {
    w.store().SetInt("totalScore", 100);
    w.store().SetInt("gameTimes", 14);
    w.gm().GameTimes = 14;
    w.LoadLevel(2, 5);
    w.PlaySolution();
    EXPECT_FALSE(w.gm().IsGameEnable);
    EXPECT_EQ(Key("levelPass25"), 1);
    EXPECT_EQ(Key("hasPassedNum2"), 1);
    EXPECT_EQ(Key("totalScore"), 260);
    EXPECT_EQ(game::UiManager::instance->OldTotalScore, 100);
    EXPECT_EQ(Key("gameTimes"), 15);
    EXPECT_EQ(w.gm().GameTimes, 15);
    EXPECT_EQ(Key("levelNum"), 6);
    EXPECT_EQ(Key("mapNum"), 2);
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "GameFinish");
    const std::vector<std::pair<std::string, std::string>> params = {{"LevelNum", "2 - 5_"},
                                                                     {"GameTimes", "15_"}};
    EXPECT_EQ(events[0].params, params);
    // A first pass shows the score after a moment.
    w.Frames(45);
    EXPECT_TRUE(game::UiManager::instance->GameScoreTxt->active());
}

TEST_F(BoardFinish, RepeatedPassAddsNothingButCountsAndMovesOn) {
    w.store().SetInt("levelPass25", 1);
    w.store().SetInt("hasPassedNum2", 7);
    w.store().SetInt("totalScore", 100);
    w.LoadLevel(2, 5);
    w.PlaySolution();
    EXPECT_EQ(Key("levelPass25"), 1);
    EXPECT_EQ(Key("hasPassedNum2"), 7);
    EXPECT_EQ(Key("totalScore"), 100);
    EXPECT_EQ(Key("gameTimes"), 1);
    EXPECT_EQ(Key("levelNum"), 6);
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].params[0].second, "2 - 5_");
    w.Frames(45);
    EXPECT_FALSE(game::UiManager::instance->GameScoreTxt->active());  // got -1: no score
}

TEST_F(BoardFinish, LastLevelOfAMapMovesToTheNextMap) {
    struct Case {
        int map, level;
        int nextMap, nextLevel;
        int score;
    } cases[] = {{9, 19, 0, 0, 450}, {4, 19, 5, 0, 500}, {0, 18, 0, 19, 40}, {5, 19, 6, 0, 40}};
    int total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.map) + " level " + std::to_string(c.level));
        w.LoadLevel(c.map, c.level);
        w.PlaySolution();
        total += c.score;
        EXPECT_EQ(Key("mapNum", -1), c.nextMap);
        EXPECT_EQ(Key("levelNum", -1), c.nextLevel);
        EXPECT_EQ(Key("totalScore"), total);
        EXPECT_EQ(Key(game::keys::LevelPass(c.map, c.level)), 1);
        // NextLevel loads what was stored; the finish has already moved MapNum on.
        w.gm().NextLevel();
        EXPECT_EQ(game::UiManager::instance->TempMapNum, c.nextMap);
        EXPECT_EQ(w.gm().MapNum, c.nextMap);
        EXPECT_EQ(w.gm().LevelNum, c.nextLevel);
        EXPECT_TRUE(w.gm().IsGameEnable);
    }
}

// The store edited or damaged while a level is played: the finish reads the bad "mapNum"
// or "levelNum" as 0 for the score and for the next level, and never indexes past the
// catalogue.
TEST_F(BoardFinish, DamagedStoredMapOrLevelAtTheFinishReadsAsZero) {
    struct Case {
        int storedMap, storedLevel;
        int score;                     // the map score added
        int nextMapKey, nextLevelKey;  // what the store holds afterwards
        const char* diagnostic;
    } cases[] = {
        {2, 57, 160, 2, 1, "stored \"levelNum\" = 57 is out of range 0..19; using 0"},
        {2, -1, 160, 2, 1, "stored \"levelNum\" = -1 is out of range 0..19; using 0"},
        {-4, 5, 40, -4, 6, "stored \"mapNum\" = -4 is out of range 0..9; using 0"},
        // The last level of a map: the next map is counted from the default map 0.
        {12, 19, 40, 1, 0, "stored \"mapNum\" = 12 is out of range 0..9; using 0"},
    };
    int level = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedMap) + "/" + std::to_string(c.storedLevel));
        w.LoadLevel(3, level);  // a first pass every time
        w.store().SetInt("mapNum", c.storedMap);
        w.store().SetInt("levelNum", c.storedLevel);
        const int total = Key("totalScore");
        w.PlaySolution();
        ASSERT_FALSE(w.gm().IsGameEnable);
        EXPECT_EQ(Key(game::keys::LevelPass(3, level)), 1);
        EXPECT_EQ(Key("totalScore"), total + c.score);
        EXPECT_EQ(Key("mapNum", -99), c.nextMapKey);
        EXPECT_EQ(Key("levelNum", -99), c.nextLevelKey);
        const auto log = w.Log();
        EXPECT_TRUE(std::find(log.begin(), log.end(), c.diagnostic) != log.end()) << c.diagnostic;
        ++level;
    }
}

TEST_F(BoardFinish, TutorialFinishSavesNothing) {
    w.store().SetInt("mapNum", 3);
    w.store().SetInt("levelNum", 4);
    w.LoadTutorial();
    const auto before = w.store().All();
    // In the guided order: the tutorial's mask opens one step's cells at a time.
    w.Gesture({0, 1}, {{0, 0}});
    w.Frames(70);
    w.Gesture({0, 2}, {{1, 2}, {1, 1}});
    w.Frames(70);
    w.Gesture({2, 2}, {{2, 1}, {2, 0}, {1, 0}});
    EXPECT_FALSE(w.gm().IsGameEnable);
    EXPECT_EQ(w.store().All(), before);
    EXPECT_TRUE(Events().empty());
    int finishes = 0;
    for (auto& a : w.rec.anims.Take()) finishes += a.state == "BoardItemFinish";
    EXPECT_EQ(finishes, 9);
    w.Frames(45);
    EXPECT_FALSE(game::UiManager::instance->GameScoreTxt->active());
}

TEST_F(BoardFinish, SettersAndEventWrappers) {
    w.gm().SetMapNum(7);
    w.gm().SetLevelNum(12);
    EXPECT_EQ(Key("mapNum"), 7);
    EXPECT_EQ(Key("levelNum"), 12);
    EXPECT_EQ(w.gm().MapNum, 7);
    EXPECT_EQ(w.gm().LevelNum, 12);
    w.gm().GameTimes = 15;
    Events();
    w.gm().LogLevelEvent("Restart", "not sent");
    w.gm().LogEvent("ClickSoundBtn", "not sent");
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    const std::vector<std::pair<std::string, std::string>> level = {{"LevelNum", "7 - 12_"},
                                                                    {"GameTimes", "15_"}};
    const std::vector<std::pair<std::string, std::string>> plain = {{"GameTimes", "15_"}};
    EXPECT_EQ(events[0].name, "Restart");
    EXPECT_EQ(events[0].params, level);
    EXPECT_EQ(events[1].name, "ClickSoundBtn");
    EXPECT_EQ(events[1].params, plain);
}

// A finish is one save. The process is killed after each single durable step of the
// finish's writes in turn (from the same stored start each time); what the store then
// loads is either everything before the finish or everything after it.
TEST_F(BoardFinish, KillAtAnyMomentOfAFinishKeepsAllOrNothing) {
    w.store().SetInt("totalScore", 100);
    w.store().SetInt("gameTimes", 14);
    w.LoadLevel(4, 19);  // the last level of a map: all six keys change
    const fs::path file = w.store().File();
    const fs::path backup = w.store().BackupFile();
    const std::string savedMain = ReadFile(file), savedBackup = ReadFile(backup);
    const auto before = w.store().All();

    std::vector<std::vector<std::pair<std::string, int32_t>>> killed;
    std::vector<std::pair<std::string, int32_t>> after;
    int killAt = 1;
    for (;; ++killAt) {
        ASSERT_LT(killAt, 100) << "the finish never ended";
        // Back to the stored start, byte for byte.
        WriteFile(file, savedMain);
        WriteFile(backup, savedBackup);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int steps = 0;
            w.store().SetWriteHookForTesting([&](engine::Store::WriteStep) {
                if (++steps == killAt) ::raise(SIGKILL);
            });
            w.PlaySolution();
            ::_exit(w.gm().IsGameEnable ? 3 : 0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        engine::Recorder rec;
        engine::Log log(false, rec.LogSink());
        engine::Store loaded(file, log);
        EXPECT_EQ(rec.TakeLog(), std::vector<std::string>{}) << "step " << killAt;
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the level was not finished";
            after = loaded.All();
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        killed.push_back(loaded.All());
    }
    ASSERT_NE(after, before);
    EXPECT_EQ(Value(after, "levelPass419"), 1);
    EXPECT_EQ(Value(after, "hasPassedNum4"), 1);
    EXPECT_EQ(Value(after, "totalScore"), 600);
    EXPECT_EQ(Value(after, "gameTimes"), 15);
    EXPECT_EQ(Value(after, "mapNum"), 5);
    EXPECT_EQ(Value(after, "levelNum"), 0);
    for (size_t i = 0; i < killed.size(); ++i) {
        SCOPED_TRACE("killed at step " + std::to_string(i + 1));
        EXPECT_TRUE(killed[i] == before || killed[i] == after);
    }
    // One durable write of four steps: a kill at its first two keeps the start, from its
    // rename on the finish is there.
    EXPECT_EQ(killed.size(), 4u);
}

TEST_F(BoardFinish, ChoosingALevelStoresMapAndLevelInOneWrite) {
    auto* ui = game::UiManager::instance;
    ASSERT_GE(ui->LevelBtnList.size(), 20u);
    w.store().SetInt("mapNum", 1);
    w.store().SetInt("levelNum", 9);
    ui->TempMapNum = 6;
    std::vector<std::vector<std::pair<std::string, int32_t>>> onDisk;
    w.store().SetWriteHookForTesting([&](engine::Store::WriteStep step) {
        if (step != engine::Store::WriteStep::Durable) return;
        engine::Log quiet;
        onDisk.push_back(engine::Store(w.store().File(), quiet).All());
    });
    ui->LevelBtnList[12]->ClickLevelBtn();
    w.store().SetWriteHookForTesting(nullptr);
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(Value(onDisk[0], "mapNum"), 6);
    EXPECT_EQ(Value(onDisk[0], "levelNum"), 12);
    EXPECT_EQ(w.gm().MapNum, 6);
    EXPECT_EQ(w.gm().LevelNum, 12);
}

// A damaged or hand-edited file with every counter at the 32-bit limit: a first pass
// keeps them there (no overflow, so the sanitizer build stays quiet) and the count-up
// runs to its end.
TEST_F(BoardFinish, FirstPassWithEveryCounterAtTheLimitSaturates) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    for (const char* key : {"totalScore", "gameTimes", "hasPassedNum2"})
        w.store().SetInt(key, kMax);
    w.gm().GameTimes = kMax;
    w.LoadLevel(2, 5);
    w.PlaySolution();
    ASSERT_FALSE(w.gm().IsGameEnable);
    EXPECT_EQ(Key("levelPass25"), 1);
    EXPECT_EQ(Key("hasPassedNum2"), kMax);
    EXPECT_EQ(Key("totalScore"), kMax);
    EXPECT_EQ(Key("gameTimes"), kMax);
    EXPECT_EQ(w.gm().GameTimes, kMax);
    EXPECT_EQ(Key("levelNum"), 6);
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].params[1].second, "2147483647_");
    auto* ui = game::UiManager::instance;
    for (int i = 0; i < 240 && !ui->NextBtn->active(); ++i) w.Frame();
    EXPECT_TRUE(ui->NextBtn->active());
    EXPECT_EQ(ui->GameScoreTxt->label()->text, "Score: 2147483647");

    // Just below the limit the map's score still stops at it.
    w.store().SetInt("totalScore", kMax - 10);
    w.LoadLevel(2, 6);
    w.PlaySolution();
    EXPECT_EQ(Key("totalScore"), kMax);
}

TEST_F(BoardFinish, CountUpHoldsAnyTotalsAndSteps) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    auto* ui = game::UiManager::instance;
    struct Case {
        int32_t old, total, step;
        const char* shows;
    } cases[] = {
        {kMin, kMax, 0, "Score: -2147483648"},
        {kMin, kMax, 10, "Score: 2147483647"},
        {kMin, kMax, 5, "Score: 0"},
        {kMax, kMax, 7, "Score: 2147483647"},
        {0, kMax, kMax, "Score: 2147483647"},
        {kMax, 0, kMin, "Score: 2147483647"},
        {kMin, kMin, kMin, "Score: -2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.old) + " " + std::to_string(c.total) + " " +
                     std::to_string(c.step));
        ui->OldTotalScore = c.old;
        ui->TotalScore = c.total;
        ui->AddScoreStep = c.step;
        ui->AddScore();
        EXPECT_EQ(ui->GameScoreTxt->label()->text, c.shows);
    }
}

}  // namespace
}  // namespace board_test
