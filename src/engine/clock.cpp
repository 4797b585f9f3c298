#include "engine/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace engine {

namespace {
constexpr int64_t kNanosPerMilli = 1000000;
}

int64_t SystemClock::NowMillis() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int32_t SystemClock::UtcOffsetMinutes(int64_t epochMillis) const {
    const std::time_t t = static_cast<std::time_t>(epochMillis / 1000);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int32_t>(local.tm_gmtoff / 60);
}

int32_t LocalDayNumber(const LocalClock& clock) {
    constexpr int64_t kDayMillis = 86400000;
    const int64_t now = clock.NowMillis();
    const int64_t local = now + int64_t{clock.UtcOffsetMinutes(now)} * 60000;
    // Floor division: a moment before 1970 is on a day below 0.
    return static_cast<int32_t>(local >= 0 ? local / kDayMillis
                                           : -((-local + kDayMillis - 1) / kDayMillis));
}

VirtualClock::VirtualClock(int64_t epochMillis) : nanos_(epochMillis * kNanosPerMilli) {}

void VirtualClock::SetEpoch(int64_t epochMillis) {
    nanos_.store(epochMillis * kNanosPerMilli);
}

void VirtualClock::Advance(double seconds) {
    // Also refuses steps so large that they would overflow (about 292 years).
    if (!(seconds > 0) || seconds > 9.0e9) return;
    nanos_.fetch_add(std::llround(seconds * 1e9));
}

int64_t VirtualClock::NowMillis() const {
    int64_t n = nanos_.load();
    // Floor, so that a clock just short of a millisecond boundary does not show it.
    return n >= 0 ? n / kNanosPerMilli : -((-n + kNanosPerMilli - 1) / kNanosPerMilli);
}

}  // namespace engine
