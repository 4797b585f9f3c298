// The local analytics service of the desktop and headless bundles: its readiness check on
// a worker, its event file and what it hands to the recorder.
#include "platform/backend/analytics_local.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/store.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// What the log and the service hand to their sinks, kept for the tests to read back.
class Recorder {
  public:
    // Holds its own copies, because the sink receives references that need not outlive the call.
    struct Event {
        std::string name;
        std::vector<std::pair<std::string, std::string>> params;
    };
    struct Events {
        std::vector<Event> items;
        // Leaves the list empty, so the next call returns just the events that came after this
        // one.
        std::vector<Event> Take() { return std::exchange(items, {}); }
    };

    // The lock lets lines arrive from another thread while the test reads. The text is copied
    // because a string_view does not own it.
    Log::Sink LogSink() {
        return [this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex_);
            log_.emplace_back(line);
        };
    }
    // Unlike the log sink this one takes no lock, so events must be sent from the thread that
    // reads them.
    LocalAnalytics::EventSink EventSink() {
        return [this](const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& params) {
            events.items.push_back(Event{name, params});
        };
    }
    std::vector<std::string> TakeLog() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(log_, {});
    }

    Events events;

  private:
    std::mutex mutex_;
    std::vector<std::string> log_;
};

// Gives each test its own folder path, recorder and log. The folder is removed but not created in
// SetUp, so a test that puts files there first has to create it, and the others show that the
// service can start without it.
class AnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id keep tests that run in parallel processes out of each
        // other's folders.
        dir_ = fs::path(::testing::TempDir()) /
               ("td_analytics_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    Recorder rec_;
    // Declared after rec_ because its sink points into rec_: members are destroyed in reverse
    // order, so the recorder outlives the log.
    Log log_{false, rec_.LogSink()};
};

TEST_F(AnalyticsTest, ReadinessCompletesOnAWorkerWithTheModeStatus) {
    struct Case {
        LocalAnalytics::Mode mode;
        bool setTimeout;
        AnalyticsStatus want;
    };
    // Fail reports NetworkError by default; the third case replaces that status through
    // SetFailStatus before the check starts.
    const std::vector<Case> cases = {
        {LocalAnalytics::Mode::Ready, false, AnalyticsStatus::Available},
        {LocalAnalytics::Mode::Fail, false, AnalyticsStatus::NetworkError},
        {LocalAnalytics::Mode::Fail, true, AnalyticsStatus::Timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.want));
        LocalAnalytics analytics(dir_, c.mode, log_, 0.01);
        if (c.setTimeout) analytics.SetFailStatus(AnalyticsStatus::Timeout);
        // Carries the status and the calling thread's id out of the callback. A second set_value
        // would throw, so this also relies on the callback running once.
        std::promise<std::pair<AnalyticsStatus, std::thread::id>> done;
        auto result = done.get_future();
        analytics.CheckReadiness([&done](AnalyticsStatus s) {
            done.set_value({s, std::this_thread::get_id()});
        });
        // Generous guard against a hang; not a measure of speed.
        ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        auto [status, thread] = result.get();
        EXPECT_EQ(status, c.want);
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST_F(AnalyticsTest, PendingCheckIsDroppedOnDestruction) {
    // Never gives no answer by itself, while Ready has one scheduled far in the future;
    // destruction has to drop both.
    for (auto mode : {LocalAnalytics::Mode::Never, LocalAnalytics::Mode::Ready}) {
        // Declared outside the inner block so that it outlives the service whose callback refers
        // to it.
        std::atomic<bool> called{false};
        {
            // Ready with an hour's delay: destruction must not wait it out.
            LocalAnalytics analytics(dir_, mode, log_, 3600);
            analytics.CheckReadiness([&called](AnalyticsStatus) { called = true; });
        }
        EXPECT_FALSE(called.load());
    }
    // Never started at all.
    LocalAnalytics unused(dir_, LocalAnalytics::Mode::Never, log_);
}

TEST_F(AnalyticsTest, SecondReadinessCheckIsRefused) {
    LocalAnalytics analytics(dir_, LocalAnalytics::Mode::Ready, log_, 0);
    std::promise<void> first;
    // The first callback adds 1 and the refused one would add 100, so a final count of 1 shows
    // that the first ran once and the second not at all. If both ran it would be 101.
    std::atomic<int> calls{0};
    analytics.CheckReadiness([&](AnalyticsStatus) {
        if (calls++ == 0) first.set_value();
    });
    analytics.CheckReadiness([&](AnalyticsStatus) { calls += 100; });
    ASSERT_EQ(first.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    auto lines = rec_.TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("already started"), std::string::npos);
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(AnalyticsTest, EventsAreAppendedAsJsonLinesAndRecorded) {
    // A fixed start in milliseconds makes the stamps predictable: advancing by 1.5 seconds turns
    // 1700000000000 into 1700000001500.
    VirtualClock clock(1700000000000);
    const std::vector<std::pair<std::string, std::string>> level = {{"LevelNum", "0 - 6_"},
                                                                    {"GameTimes", "15_"}};
    // Covers quote, backslash, named escapes, control bytes and UTF-8, which must pass through
    // unchanged. The space after \x7f also ends the hex escape; without it the letters c, a and f
    // would be read as further hex digits.
    const std::vector<std::pair<std::string, std::string>> odd = {
        {"IsTrue", "say \"hi\"\\ \n\t\r\x01\x7f caf\xc3\xa9"}};
    {
        LocalAnalytics analytics(dir_ / "nested", LocalAnalytics::Mode::Ready, log_, 0.3,
                                 rec_.EventSink(), &clock);
        analytics.SendEvent("GameFinish", level);
        clock.Advance(1.5);
        analytics.SendEvent("GooglePlayRate", odd);
        analytics.SendEvent("TutorialFinished", {});
    }
    {
        // A later run appends.
        LocalAnalytics analytics(dir_ / "nested", LocalAnalytics::Mode::Ready, log_, 0.3, nullptr,
                                 &clock);
        // The clock has not moved since the last event, so the stamp repeats. This service has no
        // event sink, which is why the file ends with four lines but the recorder holds three
        // events.
        analytics.SendEvent("ClickMapBtn", {{"GameTimes", "-3_"}});
    }
    std::ifstream in(dir_ / "nested" / LocalAnalytics::kFileName);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(),
              "{\"t_ms\":1700000000000,\"event\":\"GameFinish\",\"params\":[[\"LevelNum\",\"0 - "
              "6_\"],[\"GameTimes\",\"15_\"]]}\n"
              "{\"t_ms\":1700000001500,\"event\":\"GooglePlayRate\",\"params\":[[\"IsTrue\","
              "\"say \\\"hi\\\"\\\\ \\n\\t\\r\\u0001\\u007f caf\xc3\xa9\"]]}\n"
              "{\"t_ms\":1700000001500,\"event\":\"TutorialFinished\",\"params\":[]}\n"
              "{\"t_ms\":1700000001500,\"event\":\"ClickMapBtn\",\"params\":[[\"GameTimes\","
              "\"-3_\"]]}\n");

    auto events = rec_.events.Take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "GameFinish");
    EXPECT_EQ(events[0].params, level);
    EXPECT_EQ(events[1].params, odd);
    EXPECT_TRUE(events[2].params.empty());
    EXPECT_TRUE(rec_.TakeLog().empty());
}

TEST_F(AnalyticsTest, UnwritableFolderIsReportedOnceAndEventsStillRecorded) {
    fs::create_directories(dir_);
    // A regular file in the folder's place makes opening fail whatever rights the test runs with,
    // which removing write permission would not do for root.
    std::ofstream(dir_ / "blocker") << "a file where the folder should be";
    LocalAnalytics analytics(dir_ / "blocker", LocalAnalytics::Mode::Ready, log_, 0.3,
                             rec_.EventSink());
    analytics.SendEvent("Undo", {});
    analytics.SendEvent("Restart", {});
    auto lines = rec_.TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot open"), std::string::npos);
    EXPECT_EQ(rec_.events.Take().size(), 2u);
}

// Binary mode keeps the size equal to the bytes on disk. A file that cannot be opened gives an
// empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The newline that ends the last line adds no empty entry, so the size is the number of events in
// the file. A missing file gives no lines.
std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> out;
    std::istringstream in(ReadText(p));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST_F(AnalyticsTest, EventFileIsRotatedAtItsSizeKeepingOneOlderFile) {
    fs::create_directories(dir_);
    const fs::path file = dir_ / LocalAnalytics::kFileName;
    const fs::path older = dir_ / LocalAnalytics::kOlderFileName;
    // An earlier run left the file nearly full, and a link where the older file goes.
    const fs::path victim = dir_ / "victim.txt";
    std::ofstream(victim) << "precious\n";
    // Moving the full file here must replace the link itself; following it would overwrite the
    // victim.
    fs::create_symlink(victim, older);
    // With the newline this is kRotateBytes - 9 bytes, so the first event line no longer fits and
    // forces a rotation.
    std::ofstream(file) << std::string(LocalAnalytics::kRotateBytes - 10, 'x') << "\n";
    VirtualClock clock(1700000000000);
    // Number of the latest event. Event 0 is sent with a literal, so sent + 1 events go out in
    // total.
    int sent = 0;
    {
        LocalAnalytics analytics(dir_, LocalAnalytics::Mode::Ready, log_, 0.3, nullptr, &clock);
        analytics.SendEvent("E", {{"n", "0"}});
        EXPECT_EQ(ReadText(older).size(), LocalAnalytics::kRotateBytes - 9);
        EXPECT_EQ(ReadText(victim), "precious\n");
        // The older file holds kRotateBytes - 9 bytes, so the loop runs while the current one is
        // below kRotateBytes - 91. A line here is about 60 bytes, so the loop stops just short of
        // the next rotation and the hundred events after it cross the limit.
        while (fs::file_size(file) + fs::file_size(older) < 2 * LocalAnalytics::kRotateBytes - 100)
            analytics.SendEvent("E", {{"n", std::to_string(++sent)}});
        // Two rotations later the nearly full file is gone and the count runs on.
        for (int i = 0; i < 100; ++i) analytics.SendEvent("E", {{"n", std::to_string(++sent)}});
    }
    EXPECT_LE(fs::file_size(file), LocalAnalytics::kRotateBytes);
    EXPECT_LE(fs::file_size(older), LocalAnalytics::kRotateBytes);
    // The older file goes first, which puts the lines in the order they were sent.
    std::vector<std::string> lines = Lines(older);
    for (const std::string& l : Lines(file)) lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    // With sent at 250 and 251 lines kept, this gives 250 - 251 + 1 = 0. A lost line would make it
    // larger than 0.
    const int first = sent - static_cast<int>(lines.size()) + 1;
    EXPECT_EQ(first, 0);  // every event since the nearly full file was moved away
    for (size_t i = 0; i < lines.size(); ++i) {
        // The quotes around the number keep event 1 from matching event 12.
        const std::string want = "[\"n\",\"" + std::to_string(first + static_cast<int>(i)) + "\"]";
        ASSERT_NE(lines[i].find(want), std::string::npos) << i << ": " << lines[i];
    }
    EXPECT_TRUE(rec_.TakeLog().empty());
}

TEST_F(AnalyticsTest, LinksAndOddFilesAtTheEventFileAreRefusedNotWrittenThrough) {
    const fs::path victim = dir_ / "victim.txt";
    const fs::path file = dir_ / LocalAnalytics::kFileName;
    // plant puts something odd at the event file's path, and says is the reason the log line must
    // give for refusing it.
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* says;
    };
    // Opening a pipe for writing normally blocks until a reader appears, so the pipe case also
    // needs the service's open to return without one.
    const std::vector<Case> cases = {
        {"symbolic link", [&] { fs::create_symlink(victim, file); }, "symbolic link"},
        {"hard link", [&] { fs::create_hard_link(victim, file); }, "one name"},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the previous case planted would make the next link or pipe creation fail.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(victim) << "precious\n";
        c.plant();
        {
            LocalAnalytics analytics(dir_, LocalAnalytics::Mode::Ready, log_, 0.3,
                                     rec_.EventSink());
            analytics.SendEvent("Undo", {});
            analytics.SendEvent("Restart", {});
        }
        EXPECT_EQ(ReadText(victim), "precious\n");
        auto lines = rec_.TakeLog();
        // Two events were sent, but the refusal is logged once per service.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("cannot open"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_EQ(rec_.events.Take().size(), 2u);  // still recorded
    }
}

TEST_F(AnalyticsTest, NearlyFullDiskDropsEventLinesAndSaysSoOnce) {
    // The probe reads this variable by reference, so the test can change the free space later.
    // Having exactly kKeepFreeBytes free still counts as too full.
    uintmax_t freeBytes = LocalAnalytics::kKeepFreeBytes;
    LocalAnalytics analytics(dir_, LocalAnalytics::Mode::Ready, log_, 0.3, rec_.EventSink());
    analytics.SetFreeSpaceProbeForTesting([&] { return freeBytes; });
    analytics.SendEvent("Undo", {});
    analytics.SendEvent("Restart", {});
    EXPECT_FALSE(fs::exists(analytics.EventFile()));
    auto lines = rec_.TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("events are not written while the disk is this full"),
              std::string::npos);
    // Writing resumes without a new service. The two dropped events are not written afterwards, so
    // the file holds one line while the recorder has all three.
    freeBytes = LocalAnalytics::kKeepFreeBytes * 4;
    analytics.SendEvent("Hint", {});
    EXPECT_EQ(Lines(analytics.EventFile()).size(), 1u);
    EXPECT_EQ(rec_.events.Take().size(), 3u);
    EXPECT_TRUE(rec_.TakeLog().empty());
}

TEST_F(AnalyticsTest, EventLinesWaitForTheSaveOfTheirAction) {
    // Created before the service that keeps a pointer to it, and so destroyed after it.
    Store store(dir_ / "progress.txt", log_);
    LocalAnalytics analytics(dir_, LocalAnalytics::Mode::Ready, log_, 0.3, rec_.EventSink());
    analytics.WriteAfterSavesOf(&store);
    std::vector<size_t> linesAtSave;
    // Notes how many event lines exist at the moment a save becomes durable. The file does not
    // exist yet at that point, which Lines reports as 0.
    store.SetWriteHookForTesting([&](Store::WriteStep step) {
        if (step == Store::WriteStep::Durable)
            linesAtSave.push_back(Lines(analytics.EventFile()).size());
    });
    {
        // Both SetInt calls share one save when this scope ends, and the event's line is held back
        // until that save is done.
        Store::Batch batch(&store);
        store.SetInt("levelPass25", 1);
        analytics.SendEvent("GameFinish", {{"LevelNum", "2 - 5_"}});
        EXPECT_EQ(rec_.events.Take().size(), 1u);  // recorded at once
        store.SetInt("levelNum", 6);
        EXPECT_FALSE(fs::exists(analytics.EventFile()));
    }
    // One element of value 0: a single save took place, and no event line had been written before
    // it.
    EXPECT_EQ(linesAtSave, std::vector<size_t>{0});
    EXPECT_EQ(Lines(analytics.EventFile()).size(), 1u);
    // Outside a batch the line goes straight out.
    analytics.SendEvent("Undo", {});
    EXPECT_EQ(Lines(analytics.EventFile()).size(), 2u);
    EXPECT_TRUE(rec_.TakeLog().empty());
}

}  // namespace
