// The daily board's generation time: every date of a run of consecutive days, one board each,
// timed one by one on one thread. Prints `key value` lines for bench/run.
//
//   bench_perf_daily [--from YYYY-MM-DD] [--days N]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "content/daily.h"

// Times one MakeBoard call per day, keeps each duration for the sorted statistics, and tracks the
// worst per weekday and the highest attempt count along the way.
int main(int argc, char** argv) {
    namespace daily = content::daily;
    std::string from = "2027-01-01";
    int days = 3650;
    // Arguments are taken in pairs: a last flag without a value is ignored, and an unknown flag is
    // skipped with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--from") from = argv[i + 1];
        if (a == "--days") days = std::atoi(argv[i + 1]);
    }
    const auto start = daily::ParseDate(from);
    // atoi turns non-numeric text into 0, which is rejected here; at least one day also keeps
    // sorted.back() valid below.
    if (!start || days < 1) {
        std::cerr << "bench_perf_daily: --from YYYY-MM-DD --days N\n";
        return 2;
    }
    const int32_t first = daily::DayNumber(*start);
    std::vector<double> ms;
    std::array<double, 7> worstByDay{};
    int32_t worstDay = first;
    int mostAttempts = 0;
    for (int32_t d = first; d < first + days; ++d) {
        const auto t0 = std::chrono::steady_clock::now();
        const daily::Board b = daily::MakeBoard(daily::DailyRef(d));
        const double t =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        // Compared before t is stored, outside the timed span; the strict > keeps the earliest
        // date on a tie.
        if (ms.empty() || t > *std::max_element(ms.begin(), ms.end())) worstDay = d;
        ms.push_back(t);
        const size_t w = static_cast<size_t>(daily::Weekday(d));
        worstByDay[w] = std::max(worstByDay[w], t);
        mostAttempts = std::max(mostAttempts, b.attempts);
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // For an even count the median is the upper middle value: 3650 days give index 1825.
    std::cout << "daily_worst_ms " << sorted.back() << "\n"
              << "daily_median_ms " << sorted[sorted.size() / 2] << "\n"
              << "daily_worst_date " << daily::FormatDate(daily::DateOf(worstDay)) << "\n"
              << "daily_most_attempts " << mostAttempts << "\n";
    static const char* kNames[7] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    // A weekday outside a run shorter than seven days prints 0.
    for (size_t w = 0; w < 7; ++w)
        std::cout << "daily_worst_ms_" << kNames[w] << " " << worstByDay[w] << "\n";
    return 0;
}
