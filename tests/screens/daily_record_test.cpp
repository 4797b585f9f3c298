// The daily record: streaks over sequences of solved days (the clock going back and forward
// among them), damaged stored values, and a daily finish on the game screen that writes the
// record in one go and touches nothing of the catalogue's progress.
#include "screens/daily_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "content/daily.h"
#include "scripted_game.h"

namespace {

using game::DailyRecord;

TEST(DailyStreak, SequencesOfSolvedDays) {
    struct Solve {
        int32_t day, today;
    };
    struct Case {
        const char* what;
        std::vector<Solve> solves;
        int32_t shownOn;  // the day the streak is read
        int32_t streak, best;
    };
    const Case cases[] = {
        {"one day", {{100, 100}}, 100, 1, 1},
        {"three days running", {{100, 100}, {101, 101}, {102, 102}}, 102, 3, 3},
        {"still standing the day after", {{100, 100}, {101, 101}}, 102, 2, 2},
        {"broken by a missed day", {{100, 100}, {101, 101}}, 103, 0, 2},
        {"a new run after a gap", {{100, 100}, {101, 101}, {104, 104}}, 104, 1, 2},
        {"the same day twice counts once", {{100, 100}, {100, 100}}, 100, 1, 1},
        {"a past day solved later mends nothing", {{100, 100}, {102, 102}, {101, 102}}, 102, 1, 1},
        {"clock set back: no day added, none lost", {{100, 100}, {101, 101}, {99, 99}}, 99, 2, 2},
        {"clock set back then right again",
         {{100, 100}, {101, 101}, {95, 95}, {102, 102}},
         102,
         3,
         3},
        {"clock set forward breaks the run once", {{100, 100}, {110, 110}}, 110, 1, 1},
        {"back from the future keeps the stored run",
         {{100, 100}, {110, 110}, {101, 101}},
         101,
         1,
         1},
    };
    for (const Case& c : cases) {
        DailyRecord r;
        for (const Solve& s : c.solves) r = r.Solved(s.day, s.today);
        EXPECT_EQ(r.StreakOn(c.shownOn), c.streak) << c.what;
        EXPECT_EQ(r.best, c.best) << c.what;
        for (const Solve& s : c.solves)
            EXPECT_TRUE(r.IsSolved(s.day) || r.maskDay - s.day >= 30) << c.what;
    }
}

TEST(DailyStreak, TheMaskKeepsThirtyDaysAndShiftsWithTheCalendar) {
    DailyRecord r;
    r = r.Solved(100, 100).Solved(90, 100).Solved(71, 100);
    EXPECT_TRUE(r.IsSolved(100));
    EXPECT_TRUE(r.IsSolved(90));
    EXPECT_TRUE(r.IsSolved(71));
    EXPECT_FALSE(r.IsSolved(70));
    EXPECT_FALSE(r.IsSolved(99));
    r = r.Solved(110, 110);  // ten days on: 71 has left the window, 90 and 100 stay
    EXPECT_FALSE(r.IsSolved(71));
    EXPECT_TRUE(r.IsSolved(90));
    EXPECT_TRUE(r.IsSolved(100));
    r = r.Solved(200, 200);
    EXPECT_EQ(r.mask, 1);
    EXPECT_EQ(r.maskDay, 200);
}

class DailyGame : public scripted::ScriptedGame {};

TEST_F(DailyGame, DamagedValuesReadAsNoStreak) {
    struct Case {
        const char* what;
        int32_t last, streak, best, mask, maskDay;
        int32_t wantStreak, wantBest, wantMask;
    };
    const Case cases[] = {
        {"sound", 20820, 3, 5, 7, 20820, 3, 5, 7},
        {"negative streak", 20820, -4, 5, 7, 20820, 0, 5, 7},
        {"streak longer than the calendar", 20, 500, 500, 0, 20, 0, 500, 0},
        {"streak above the best", 20820, 9, 5, 0, 20820, 0, 5, 0},
        {"last day past 9999", 2147483647, 3, 5, 0, 0, 0, 5, 0},
        {"negative best", 20820, 3, -1, 0, 0, 0, 0, 0},
        {"mask bits past thirty", 20820, 1, 1, -1, 20820, 1, 1, 0},
        {"mask with no day", 20820, 1, 1, 5, -7, 1, 1, 0},
    };
    for (const Case& c : cases) {
        Start({{{"hasSeenTutorial", 1},
                {DailyRecord::kLastKey, c.last},
                {DailyRecord::kStreakKey, c.streak},
                {DailyRecord::kBestKey, c.best},
                {DailyRecord::kMaskKey, c.mask},
                {DailyRecord::kMaskDayKey, c.maskDay}}});
        const DailyRecord r = DailyRecord::Read(&eng());
        EXPECT_EQ(r.StreakOn(20820), c.wantStreak) << c.what;
        EXPECT_EQ(r.best, c.wantBest) << c.what;
        EXPECT_EQ(r.mask, c.wantMask) << c.what;
        // The daily screen shows them without trouble.
        Wait(2);
        Run("tap FDailyBtn");
        Wait(0.5);
        EXPECT_TRUE(Shown("DailyPlayBtn")) << c.what;
    }
}

// Today's board from the daily screen, played to the end: the record is written, the
// catalogue's progress, score and analytics are untouched, and Share hands over one line.
TEST_F(DailyGame, ADailyFinishKeepsItsOwnRecordAndNothingElse) {
    Start({{{"hasSeenTutorial", 1}}});
    Wait(2);
    const auto all = store().All();
    const std::map<std::string, int32_t> before(all.begin(), all.end());
    Events().clear();
    Lines({"tap FDailyBtn", "wait 0.5", "tap DailyPlayBtn", "wait 0.5", "tap HintBtn"});
    ASSERT_TRUE(gm().IsDaily);
    EXPECT_EQ(gm().DailyHintPaths, 1);
    EXPECT_TRUE(Shown("UndoBtn"));
    EXPECT_FALSE(Shown("LoadingView")) << "no advert step for a daily hint";
    // The paths laid write nothing; the finish writes its five keys in one durable write.
    int writes = 0;
    store().SetOnWritten([&writes] { ++writes; });
    PlaySolution();
    Wait(1.5);
    store().SetOnWritten(nullptr);
    EXPECT_EQ(writes, 1);
    const int32_t today = ui().DailyToday();
    EXPECT_EQ(Key(DailyRecord::kLastKey), today);
    EXPECT_EQ(Key(DailyRecord::kStreakKey), 1);
    EXPECT_EQ(Key(DailyRecord::kBestKey), 1);
    EXPECT_EQ(Key(DailyRecord::kMaskKey), 1);
    for (const auto& [key, value] : store().All()) {
        if (std::string(key).rfind("daily", 0) == 0) continue;
        const auto was = before.find(key);
        ASSERT_NE(was, before.end()) << key << " is new";
        EXPECT_EQ(value, was->second) << key;
    }
    EXPECT_TRUE(Shown("ShareBtn"));
    EXPECT_FALSE(Shown("NextBtn"));
    EXPECT_FALSE(Shown("RateDialogCover"));
    Run("tap ShareBtn");
    EXPECT_NE(ui().DailyShared.find(content::daily::EncodeCode(gm().DailyBoard.ref)),
              std::string::npos)
        << ui().DailyShared;
    EXPECT_NE(ui().DailyShared.find("streak 1"), std::string::npos) << ui().DailyShared;
    EXPECT_TRUE(Events().empty()) << "no analytics event, first: " << Events().front().name;
    EXPECT_NE(driver_->Dump().find("\"streak\":1"), std::string::npos);
    // Back on the daily screen, today is marked; the back key leaves it for the first screen.
    Run("tap DailyDoneBtn");
    Wait(0.5);
    EXPECT_EQ(Text(ui().DailyStreakTxt), "1");
    EXPECT_EQ(ui().DailyDayBtns[0]->sprite()->color, game::UiManager::kInterfaceColors[2]);
    Run("key back");
    Wait(0.5);
    EXPECT_FALSE(Shown("DailyBg"));
    EXPECT_TRUE(Shown("FContinueBtn"));
}

}  // namespace
