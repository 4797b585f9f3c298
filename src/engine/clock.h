#pragma once
// The device's local clock, kept apart from frame time so that headless runs can step it
// with game time and stay repeatable. Milliseconds since the Unix epoch (UTC).
#include <atomic>
#include <cstdint>

namespace engine {

class LocalClock {
  public:
    virtual ~LocalClock() = default;
    virtual int64_t NowMillis() const = 0;
    // Minutes the device's local time is ahead of UTC at `epochMillis` (the calendar day a
    // player sees). 0 unless the clock knows its zone.
    virtual int32_t UtcOffsetMinutes(int64_t epochMillis) const {
        (void)epochMillis;
        return 0;
    }
};

// The local calendar day of `clock` now, counted from 1970-01-01 (day 0).
int32_t LocalDayNumber(const LocalClock& clock);

class SystemClock final : public LocalClock {
  public:
    int64_t NowMillis() const override;
    int32_t UtcOffsetMinutes(int64_t epochMillis) const override;
};

// Stands still until told to move. Sub-millisecond steps are kept, so sixty steps of
// 1/60 s add exactly one second.
class VirtualClock final : public LocalClock {
  public:
    // 2024-01-01 00:00:00 UTC: a fixed, ordinary date for repeatable runs.
    static constexpr int64_t kDefaultEpochMillis = 1704067200000;

    explicit VirtualClock(int64_t epochMillis = kDefaultEpochMillis);

    // Jumps to `epochMillis` and forgets earlier steps.
    void SetEpoch(int64_t epochMillis);
    // Moves forward. Negative or non-finite steps are ignored: this clock never runs back.
    void Advance(double seconds);

    int64_t NowMillis() const override;

  private:
    std::atomic<int64_t> nanos_;  // since the Unix epoch
};

}  // namespace engine
