// The daily board and board codes: dates, codes and their mistakes, boards that are the same
// on every machine (a committed set of 30 dates, also read by the browser tests), and ten
// years of daily boards that each have one solution and yield to reasoning alone.
#include "content/daily.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/dump.h"
#include "content/grader.h"
#include "content/solver.h"

namespace {

namespace daily = content::daily;

TEST(DailyDates, DayNumbersRoundTripAndWeekdaysFollowTheCalendar) {
    struct Case {
        const char* text;
        int32_t day;
        int weekday;  // 0 Monday
    };
    const Case cases[] = {{"1970-01-01", 0, 3},     {"2000-02-29", 11016, 1},
                          {"2027-01-02", 20820, 5}, {"2027-01-04", 20822, 0},
                          {"2100-03-01", 47541, 0}, {"9999-12-31", 2932896, 4}};
    for (const Case& c : cases) {
        const auto d = daily::ParseDate(c.text);
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(daily::DayNumber(*d), c.day) << c.text;
        EXPECT_EQ(daily::FormatDate(daily::DateOf(c.day)), c.text);
        EXPECT_EQ(daily::Weekday(c.day), c.weekday) << c.text;
    }
    for (const char* bad : {"", "2027-1-02", "2027-02-29", "2027-13-01", "2027-00-10", "1969-12-31",
                            "2027/01/02", "2027-01-32", "２027-01-02"})
        EXPECT_FALSE(daily::ParseDate(bad)) << bad;
}

TEST(BoardCodes, RoundTripAndTypingSlipsThatStillRead) {
    for (int map = 0; map < levels::kMapCount; ++map) {
        for (uint32_t seed : {0u, 1u, 12345u, (1u << daily::kSeedBits) - 1}) {
            const daily::BoardRef ref{map, seed};
            const std::string code = daily::EncodeCode(ref);
            EXPECT_LE(code.size(), 12u) << code;
            std::string error;
            const auto back = daily::DecodeCode(code, &error);
            ASSERT_TRUE(back) << code << ": " << error;
            EXPECT_EQ(*back, ref) << code;
        }
    }
    // Lower case, spaces for the dash, O for 0 and I or L for 1 read as meant.
    const std::string code = daily::EncodeCode({9, 0x1001});
    EXPECT_EQ(code, "D52-000401B") << "this test's slips are written for this code";
    for (const char* typed :
         {"d52-000401b", "D52 000401B", "D52000401B", "D52-OOO4O1B", "D52-00040IB", "d52-00040lb"})
        EXPECT_TRUE(daily::DecodeCode(typed, nullptr)) << typed;
}

TEST(BoardCodes, BadCodesAreRefusedWithAReason) {
    struct Case {
        const char* code;
        const char* reason;  // a part of the message
    };
    const Case cases[] = {
        {"", "empty"},
        {"D52-000401", "10 letters and digits"},
        {"D52-000401BB", "10 letters and digits"},
        {"D52-0004U1B", "'U' is not in a board code"},
        {"D52-0004#1B", "'#' is not in a board code"},
        {"D52\n000401B", "only letters and digits"},
        {"X52-000401B", "X52 is not a board shape"},
        {"S52-000401B", "S52 is not a board shape"},
        {"D52-000401C", "mistyped"},  // the check character
        {"D52-000410B", "mistyped"},  // two neighbours swapped
        {"D25-000401B", "not a board shape"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(daily::DecodeCode(c.code, &error)) << c.code;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.code << ": " << error;
    }
}

// The committed lines were printed by `tessadot --dump-daily`; a library, compiler or
// machine that draws other numbers makes other boards and fails here. The browser tests
// compare their boards with the same file.
TEST(DailyBoards, ThirtyFixedDatesGiveTheCommittedBoards) {
    std::ifstream in(std::string(TESSADOT_SOURCE_DIR) + "/tests/content/golden/daily_boards.jsonl");
    ASSERT_TRUE(in);
    int lines = 0;
    for (std::string want; std::getline(in, want); ++lines) {
        const size_t at = want.find("\"date\":\"");
        ASSERT_NE(at, std::string::npos) << want;
        const std::string date = want.substr(at + 8, 10);
        std::ostringstream got;
        const int32_t day = daily::DayNumber(*daily::ParseDate(date));
        content::WriteBoardJson(got, daily::MakeBoard(daily::DailyRef(day)), date);
        EXPECT_EQ(got.str(), want + "\n") << date;
    }
    EXPECT_EQ(lines, 30);
}

TEST(DailyBoards, TenYearsOfDaysAreUniqueFairAndFollowTheWeek) {
    const int32_t first = daily::DayNumber(*daily::ParseDate("2027-01-01"));
    std::set<std::pair<levels::Grid, levels::Grid>> seen;
    std::vector<std::string> repeats;
    for (int32_t day = first; day < first + 3650; ++day) {
        const daily::BoardRef ref = daily::DailyRef(day);
        ASSERT_EQ(ref.map, daily::WeekMaps()[static_cast<size_t>(daily::Weekday(day))]);
        const daily::Board b = daily::MakeBoard(ref);
        const std::string date = daily::FormatDate(daily::DateOf(day));
        std::string error;
        const levels::Board board = levels::Board::FromGrids(b.nums, b.colors, &error);
        ASSERT_TRUE(error.empty()) << date << ": " << error;
        // Checked again here with the exact solver and the grader, not taken on trust.
        levels::SolveOptions all;
        all.limit = 2;
        const levels::SolveResult solved = levels::Solve(board, all);
        EXPECT_EQ(solved.solutions, 1) << date;
        levels::GradeOptions rulesOnly;
        rulesOnly.maxTrialDepth = 0;
        EXPECT_EQ(levels::GradeBoard(board, rulesOnly).grade, levels::Grade::kFair) << date;
        EXPECT_EQ(levels::CheckSolution(board, b.solution), "") << date;
        if (!seen.insert({b.nums, b.colors}).second) repeats.push_back(date);
    }
    // The small shapes early in the week (16 and 21 dots) have few fair boards of their
    // root counts, so a day there may meet an earlier day's board again, rarely; a larger
    // shape repeating one would be a fault.
    for (const std::string& date : repeats)
        EXPECT_LE(daily::Weekday(daily::DayNumber(*daily::ParseDate(date))), 1) << date;
    EXPECT_LE(repeats.size(), 3u);
}

}  // namespace
