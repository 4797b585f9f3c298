/*
 * Turns five stored integers into a record whose fields agree with one another, and moves that
 * record on as boards are solved. Solved works on a copy and stores nothing, so its result has to
 * be kept and passed through Write to last. StreakOn and IsSolved only compute from the fields.
 */
#include "screens/daily_record.h"

#include <algorithm>

#include "keys/keys.h"

namespace game {
namespace {

// 9999-12-31: later days are damage, not dates.
constexpr int32_t kLastDay = 2932896;
constexpr int32_t kMaskBits = (int32_t{1} << DailyRecord::kDays) - 1;

}  // namespace

DailyRecord DailyRecord::Read(const engine::Engine* engine) {
    DailyRecord r;
    const int32_t last = keys::GetInt(engine, kLastKey, -1);
    const int32_t streak = keys::GetInt(engine, kStreakKey, 0);
    const int32_t best = keys::GetInt(engine, kBestKey, 0);
    const int32_t mask = keys::GetInt(engine, kMaskKey, 0);
    const int32_t maskDay = keys::GetInt(engine, kMaskDayKey, -1);
    // Checked first because the streak is accepted only up to r.best: a bad best stays 0 and so
    // rejects the streak too.
    if (best >= 0 && best <= kLastDay + 1) r.best = best;
    // Days count from 0, so a streak ending on day `last` can hold at most last + 1 days.
    const bool streakSound =
        last >= 0 && last <= kLastDay && streak >= 1 && streak <= last + 1 && streak <= r.best;
    if (streakSound) {
        r.last = last;
        r.streak = streak;
    }
    if (maskDay >= 0 && maskDay <= kLastDay && mask >= 0 && (mask & ~kMaskBits) == 0) {
        r.mask = mask;
        r.maskDay = maskDay;
    }
    return r;
}

void DailyRecord::Write(const engine::Engine* engine) const {
    keys::Batch batch(engine);
    keys::SetInt(engine, kLastKey, last);
    keys::SetInt(engine, kStreakKey, streak);
    keys::SetInt(engine, kBestKey, best);
    keys::SetInt(engine, kMaskKey, mask);
    keys::SetInt(engine, kMaskDayKey, maskDay);
}

DailyRecord DailyRecord::Solved(int32_t day, int32_t today) const {
    DailyRecord r = *this;
    if (day < 0 || today < 0 || day > kLastDay || today > kLastDay) return r;
    // The mask follows the latest day the device has shown, so a clock set back keeps it.
    const int32_t anchor = std::max({r.maskDay, today, day});
    // With maskDay 100, mask 1 and an anchor of 102, the mask becomes binary 100, and solving day
    // 102 then makes it 101. The shift is unsigned because high bits may run past 31 before they
    // are masked off.
    if (r.maskDay < 0 || anchor - r.maskDay >= kDays)
        r.mask = 0;
    else
        r.mask = static_cast<int32_t>((static_cast<uint32_t>(r.mask) << (anchor - r.maskDay)) &
                                      static_cast<uint32_t>(kMaskBits));
    r.maskDay = anchor;
    if (anchor - day < kDays) r.mask |= int32_t{1} << (anchor - day);
    // The streak counts a day's board solved on its own day, in calendar order.
    if (day == today && day > r.last) {
        // With last 10 and streak 3, solving day 11 gives 4 and day 13 gives 1.
        r.streak = (r.last >= 0 && day == r.last + 1) ? r.streak + 1 : 1;
        r.last = day;
        r.best = std::max(r.best, r.streak);
    }
    return r;
}

int32_t DailyRecord::StreakOn(int32_t today) const {
    if (last < 0) return 0;
    return today <= last + 1 ? streak : 0;
}

bool DailyRecord::IsSolved(int32_t day) const {
    if (maskDay < 0 || day > maskDay || maskDay - day >= kDays) return false;
    return (mask >> (maskDay - day)) & 1;
}

}  // namespace game
