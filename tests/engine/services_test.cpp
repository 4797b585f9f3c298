// The small platform services: developer log, local clock, address check, local
// analytics. The backends' own services are tested in tests/platform.
#include "engine/services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/url.h"
#include "recorded.h"

namespace fs = std::filesystem;
using namespace engine;
using enginetest::Recorder;

namespace {

// Four threads write 200 numbered lines each into one log. The recorder must end up with all 800,
// none torn or lost.
TEST(ServicesLog, CapturesWholeLinesFromManyThreads) {
    Recorder rec;
    Log log(false, rec.LogSink());
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The log is shared by reference, but the thread number is copied, because the loop
        // changes it while the threads run.
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i) {
                log.Write("thread " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    // All writers must be finished before the lines are taken, or the count would depend on
    // timing.
    for (auto& th : threads) th.join();
    auto lines = rec.TakeLog();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // Each thread's lines arrive whole and in its own order.
    std::vector<int> next(kThreads, 0);
    // Lines of different threads may mix freely. For each thread, next holds the number its next
    // line must carry, so a lost, doubled or swapped line fails.
    for (const std::string& l : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(l.c_str(), "thread %d line %d", &t, &i), 2) << l;
        ASSERT_EQ(i, next[t]++);
    }

    // The recorder was emptied by TakeLog above, so anything found in it afterwards must have come
    // through the removed sink.
    log.SetSink(nullptr);
    log.Write("not captured");
    EXPECT_TRUE(rec.TakeLog().empty());
    Log silent;  // no sink at all
    silent.Write("goes nowhere");
}

TEST(ServicesLog, PrintableEscapesWhatWouldBreakALine) {
    EXPECT_EQ(Printable("plain text"), "plain text");
    // Control characters and bytes outside ASCII turn into \x and two hex digits. The backslash is
    // doubled, so text that already holds such a sequence cannot be mistaken for an escaped byte.
    EXPECT_EQ(Printable("a\nb\tc\\d\x7f\xc3"), "a\\x0ab\\x09c\\\\d\\x7f\\xc3");
    // The limit counts the text that is kept; the three dots come on top of it.
    EXPECT_EQ(Printable("abcdef", 3), "abc...");
}

TEST(ClockTest, VirtualClockStepsWithGameTime) {
    VirtualClock clock;
    EXPECT_EQ(clock.NowMillis(), VirtualClock::kDefaultEpochMillis);
    // Sixty additions of 1/60 need not give exactly 1 in binary, yet the clock must show the full
    // 1000 ms.
    for (int i = 0; i < 60; ++i) clock.Advance(1.0 / 60);
    EXPECT_EQ(clock.NowMillis(), VirtualClock::kDefaultEpochMillis + 1000);
    clock.Advance(0.0004);  // below a millisecond: kept, not shown yet
    clock.Advance(0.0004);
    EXPECT_EQ(clock.NowMillis(), VirtualClock::kDefaultEpochMillis + 1000);
    // Three times 0.4 ms is 1.2 ms, so one whole millisecond shows now. Had each small step been
    // rounded away, the clock would stand still.
    clock.Advance(0.0004);
    EXPECT_EQ(clock.NowMillis(), VirtualClock::kDefaultEpochMillis + 1001);
    // Negative and NaN steps are ignored: time neither runs back nor turns into NaN, which would
    // spoil every later sum.
    clock.Advance(-5);
    clock.Advance(std::nan(""));
    EXPECT_EQ(clock.NowMillis(), VirtualClock::kDefaultEpochMillis + 1001);
    // A new epoch also drops the time gathered so far: 50 + 51250 gives 51300, with nothing left
    // of the earlier second.
    clock.SetEpoch(50);
    clock.Advance(51.25);
    EXPECT_EQ(clock.NowMillis(), 51300);
}

TEST(ClockTest, SystemClockReadsWallTime) {
    using namespace std::chrono;
    auto ms = [] {
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    };
    SystemClock clock;
    // The clock is read between two direct readings. All three may fall in the same millisecond,
    // so equality is allowed.
    int64_t before = ms();
    int64_t now = clock.NowMillis();
    int64_t after = ms();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(UrlTest, OnlyHttpAndHttpsWithAHostAreAllowed) {
    struct Case {
        // A std::string and not a C string, so that one case can hold a zero byte: its 22
        // characters are the 20 of the address, the zero and an x.
        std::string url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://example.com/app?id=1", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"HtTp://example.com:8080/path#frag", true},
        {"https://[::1]:8080/", true},
        {"https://example.com/a%20b?q=%C3%A9&x=(1);y=*,!$'~", true},
        // A user part makes an address read as another site's.
        {"https://user@example.com/", false},
        {"https://good@evil/", false},
        {"https://good.example.com:pw@evil.example/", false},
        // Bytes outside the URI character set, raw or badly escaped.
        {"https://example.com/caf\xc3\xa9", false},
        {"https://example.com/\"onload", false},
        {"https://example.com/<script>", false},
        {"https://example.com/a\\b", false},
        {"https://example.com/{x}|^`", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        {"https://example.com/[x]", false},
        {"https://example.com:80x/", false},
        {"https://[::1]x/", false},
        {"http://", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"https://user@/", false},
        {"https://[/", false},
        {"", false},
        {"example.com", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"market://details?id=com.example", false},
        {"ftp://example.com", false},
        {"http:/example.com", false},
        {" https://example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com/\nrm -rf", false},
        {"https://example.com/\t", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7f", false},
    };
    for (const Case& c : cases) {
        // Some of the addresses hold line breaks and control bytes, so they are escaped before
        // they go into the failure message.
        EXPECT_EQ(IsAllowedUrl(c.url), c.allowed) << Printable(c.url);
    }
}

// Keeps the addresses it is asked to open instead of opening them, so a test can see exactly what
// got past the check.
class FakeUrl : public UrlService {
  public:
    void Open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

TEST(UrlTest, OpenUrlHandsOverAllowedAndLogsRefused) {
    Recorder rec;
    Log log(false, rec.LogSink());
    FakeUrl url;
    EXPECT_TRUE(OpenUrl(url, log, "https://example.com/dev"));
    EXPECT_FALSE(OpenUrl(url, log, "market://details?id=x\nforged line"));
    EXPECT_EQ(url.opened, std::vector<std::string>{"https://example.com/dev"});
    auto lines = rec.TakeLog();
    // Just one line for two calls: an address that is handed over writes nothing to the log.
    ASSERT_EQ(lines.size(), 1u);
    // The line break inside the address is logged as \x0a, so the rest of it cannot pass for a log
    // line of its own.
    EXPECT_NE(lines[0].find("refused \"market://details?id=x\\x0aforged line\""), std::string::npos)
        << lines[0];
}

// Compares characters with EXPECT_STREQ, since EXPECT_EQ on C strings would compare their
// addresses.
TEST(AnalyticsStatusTest, EveryStatusHasItsName) {
    EXPECT_STREQ(ToString(AnalyticsStatus::Available), "Available");
    EXPECT_STREQ(ToString(AnalyticsStatus::Unavailable), "Unavailable");
    EXPECT_STREQ(ToString(AnalyticsStatus::NetworkError), "NetworkError");
    EXPECT_STREQ(ToString(AnalyticsStatus::Timeout), "Timeout");
}

}  // namespace
