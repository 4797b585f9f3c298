#pragma once
// The player's record of daily boards, kept in the store: the last day solved on its own
// day and the streak of such days that ends there, the best streak, and which of the last
// 30 days are solved (bit i of "dailyMask": day "dailyMaskDay" - i). Days are counted
// from 1970-01-01 in the device's local calendar.
#include <cstdint>

namespace engine {
class Engine;
}

namespace game {

struct DailyRecord {
    static constexpr const char* kLastKey = "dailyLast";
    static constexpr const char* kStreakKey = "dailyStreak";
    static constexpr const char* kBestKey = "dailyBest";
    static constexpr const char* kMaskKey = "dailyMask";
    static constexpr const char* kMaskDayKey = "dailyMaskDay";
    static constexpr int kDays = 30;

    int32_t last = -1;  // -1: never
    int32_t streak = 0;
    int32_t best = 0;
    int32_t mask = 0;  // 30 bits
    int32_t maskDay = -1;

    // The stored record; values that cannot be (a streak longer than the calendar, a
    // mask with bits past 30, a best below the streak) read as no streak and no marks,
    // never as a crash. The best survives on its own when it alone is sound.
    static DailyRecord Read(const engine::Engine* engine);
    // One durable write of all five keys.
    void Write(const engine::Engine* engine) const;

    // The record after `day`'s board is solved while the device says it is `today`. Only a
    // day's own board solved on that day grows the streak (by one after yesterday's, else it
    // starts at one); a past day solved later is marked but mends no streak, and a clock set
    // back (today before the last day solved) neither adds a day nor loses one.
    DailyRecord Solved(int32_t day, int32_t today) const;

    // The streak as it stands `today`: broken once a whole day has passed without its board
    // (a clock set back shows the stored streak rather than losing it).
    int32_t StreakOn(int32_t today) const;
    bool IsSolved(int32_t day) const;
};

}  // namespace game
