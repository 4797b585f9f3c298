// The analytics gate: readiness read from the store until it settles, the developer flag
// read once, and every value sent with its "_" mark, parameters in the order given.
#include "services/log_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/store.h"
#include "services/common_usage.h"

namespace {

namespace fs = std::filesystem;
using game::CommonUsage;
using game::LogManager;
using Params = std::vector<std::pair<std::string, std::string>>;

// Stands in for the real service by keeping what reaches it in memory, in sending order. Tests
// compare that list with what they expect, so a dropped, extra or reordered event shows up.
class RecordingAnalytics : public engine::AnalyticsService {
  public:
    struct Event {
        std::string name;
        Params params;
        // Compares the name and then the parameter pairs position by position, so the same pairs
        // in another order count as a different event.
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
    // The callback is never called. Tests play the readiness answer themselves by writing
    // isLogEnable to the store.
    void CheckReadiness(std::function<void(engine::AnalyticsStatus)>) override {}
    void SendEvent(const std::string& name, const Params& params) override {
        events.push_back({name, params});
    }
};

// The gate's cached answers are static and outlive a fixture object, so they are reset both before
// and after each test.
class LogManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so two different tests never share a store file.
        dir_ = fs::temp_directory_path() /
               ("td-log-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        NewRun();
    }
    void TearDown() override {
        engine_.reset();
        LogManager::ResetForTests();
        fs::remove_all(dir_);
    }
    // A fresh run: empty store, both caches back to their start.
    void NewRun() {
        // The engine holds raw pointers to the store, log and recorder, so it goes before the
        // store it points to is replaced.
        engine_.reset();
        fs::remove_all(dir_);
        LogManager::ResetForTests();
        analytics_.events.clear();
        store_ = std::make_unique<engine::Store>(dir_ / "store.txt", log_);
        engine_ = std::make_unique<engine::Engine>();
        engine_->platform.log = &log_;
        engine_->platform.store = store_.get();
        engine_->platform.analytics = &analytics_;
    }
    void Set(const char* key, int32_t v) { store_->SetInt(key, v); }
    // Returns how many events this one call added, 1 when the gate let it through and 0 when it
    // did not. Counting the difference lets a test probe repeatedly without clearing the list.
    size_t SendProbe() {
        size_t before = analytics_.events.size();
        LogManager::LogEvent(engine_.get(), "Probe", "IsTrue", 1);
        return analytics_.events.size() - before;
    }

    fs::path dir_;
    engine::Log log_;
    std::unique_ptr<engine::Store> store_;
    RecordingAnalytics analytics_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(LogManagerTest, GateByReadinessAndDeveloperFlag) {
    // -99 as "absent": the key is never written.
    const struct {
        int32_t logEnable;
        int32_t developer;
        bool sent;
    } cases[] = {
        {-99, -99, false}, {-1, -99, false}, {0, -99, false}, {1, -99, true}, {2, -99, false},
        {1, 0, true},      {1, 1, false},    {1, 2, true},    {0, 1, false},  {-1, 0, false},
    };
    for (const auto& c : cases) {
        // Without a new run, the first row that settles the gate would decide the rows after it.
        // The table shows that 1 alone opens readiness (2 does not) and 1 alone marks a developer
        // (2 still sends).
        NewRun();
        if (c.logEnable != -99) Set("isLogEnable", c.logEnable);
        if (c.developer != -99) Set("_IsDeveloper", c.developer);
        EXPECT_EQ(SendProbe(), c.sent ? 1u : 0u)
            << "isLogEnable=" << c.logEnable << " _IsDeveloper=" << c.developer;
    }
}

TEST_F(LogManagerTest, PendingIsReadAgainAtEveryEventUntilItSettles) {
    Set("isLogEnable", -1);
    EXPECT_EQ(SendProbe(), 0u);  // before the readiness check has answered: dropped
    // The cache still holds the pending value, which is why the next event goes back to the store.
    EXPECT_EQ(LogManager::hasInitNum, -1);
    Set("isLogEnable", 1);  // the check answers
    EXPECT_EQ(SendProbe(), 1u);
    Set("isLogEnable", 0);  // too late: ready stands for the run
    EXPECT_EQ(SendProbe(), 1u);
}

TEST_F(LogManagerTest, NotReadyIsKeptForTheRestOfTheRun) {
    Set("isLogEnable", 0);
    EXPECT_EQ(SendProbe(), 0u);
    Set("isLogEnable", 1);
    EXPECT_EQ(SendProbe(), 0u);
    // The map overload has to pass the same gate as the integer one.
    LogManager::LogEvent(engine_.get(), "Probe", LogManager::Dict{{"GameTimes", "1"}});
    EXPECT_TRUE(analytics_.events.empty());
}

TEST_F(LogManagerTest, DeveloperFlagIsReadOnceAndOnlyAfterReadiness) {
    Set("_IsDeveloper", 1);
    EXPECT_EQ(SendProbe(), 0u);  // not ready: the flag is not even looked at
    EXPECT_EQ(CommonUsage::isD, -1);
    // No readiness key existed until now. The event below gets as far as the developer flag, so a
    // missing key counts as pending and does not settle the gate the way 0 does.
    Set("isLogEnable", 1);
    EXPECT_EQ(SendProbe(), 0u);  // developer device
    EXPECT_EQ(CommonUsage::isD, 1);
    Set("_IsDeveloper", 0);
    EXPECT_TRUE(CommonUsage::isDeveloper(engine_.get()));  // cached for the run
    EXPECT_EQ(SendProbe(), 0u);

    NewRun();
    Set("isLogEnable", 1);
    EXPECT_EQ(SendProbe(), 1u);  // normal device
    Set("_IsDeveloper", 1);
    EXPECT_EQ(SendProbe(), 1u);  // read once per run
}

TEST_F(LogManagerTest, IntegerValuesGoOutAsPlainDecimalWithTheMark) {
    Set("isLogEnable", 1);
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {{4, "4_"},
                 {0, "0_"},
                 {-7, "-7_"},
                 {1234567, "1234567_"},
                 {INT32_MAX, "2147483647_"},
                 {INT32_MIN, "-2147483648_"}};
    for (const auto& c : cases) {
        // Leaves this row's event at index 0. The size is asserted before indexing, so a dropped
        // event ends the test instead of reading past an empty list.
        analytics_.events.clear();
        LogManager::LogEvent(engine_.get(), "StarRate", "StarNum", c.value);
        ASSERT_EQ(analytics_.events.size(), 1u);
        EXPECT_EQ(analytics_.events[0],
                  (RecordingAnalytics::Event{"StarRate", {{"StarNum", c.text}}}));
    }
}

TEST_F(LogManagerTest, MapValuesKeepTheirOrderAndEachGetsTheMark) {
    Set("isLogEnable", 1);
    LogManager::LogEvent(engine_.get(), "Undo",
                         LogManager::Dict{{"LevelNum", "0 - 6"}, {"GameTimes", "15"}});
    // Order of adding, not of the alphabet.
    LogManager::LogEvent(engine_.get(), "Zed", LogManager::Dict{{"b", "x"}, {"a", ""}});
    // An empty map still sends the event, just without parameters. Likewise the empty value above
    // still gets its mark and goes out as "_".
    LogManager::LogEvent(engine_.get(), "ClickSoundBtn", LogManager::Dict{});
    const std::vector<RecordingAnalytics::Event> expected = {
        {"Undo", {{"LevelNum", "0 - 6_"}, {"GameTimes", "15_"}}},
        {"Zed", {{"b", "x_"}, {"a", "_"}}},
        {"ClickSoundBtn", {}},
    };
    EXPECT_EQ(analytics_.events, expected);
}

TEST_F(LogManagerTest, WithoutAServiceEventsAreDroppedNotKeptForLater) {
    Set("isLogEnable", 1);
    // Readiness is 1 here, so the missing service is the sole reason the two probes are lost.
    engine_->platform.analytics = nullptr;
    LogManager::LogEvent(engine_.get(), "Probe", "IsTrue", 1);
    LogManager::LogEvent(engine_.get(), "Probe", LogManager::Dict{{"GameTimes", "1"}});
    EXPECT_EQ(LogManager::hasInitNum, 1) << "the gate still ran";
    // The service comes back: only what is sent from now on reaches it.
    engine_->platform.analytics = &analytics_;
    // Had the probes been queued, they would appear ahead of this event and the comparison below
    // would fail.
    LogManager::LogEvent(engine_.get(), "After", "IsTrue", 1);
    EXPECT_EQ(analytics_.events,
              (std::vector<RecordingAnalytics::Event>{{"After", {{"IsTrue", "1_"}}}}));
}

}  // namespace
