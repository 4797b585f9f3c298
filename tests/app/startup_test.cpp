// The start-up scene: the "isLogEnable" handshake with the analytics service, the
// title's animations and the hand-over to the game scene at the right moment.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/script_driver.h"
#include "app_test_util.h"
#include "engine/engine.h"
#include "engine/store.h"
#include "platform/backend/recorder.h"

namespace {

using Mode = engine::LocalAnalytics::Mode;

// What one watched run showed. An empty optional means the step was not seen in the time watched,
// which is the expected result for `hidden` when a returning player starts.
struct Timeline {
    std::optional<double> shown, hidden, started;  // game seconds of each first sighting
    int sceneAtEnd = -1;
};

// Runs frame by frame for `seconds` and notes when each start-up step happened.
Timeline Watch(app::App& a, double seconds) {
    Timeline tl;
    // Adding 0.5 rounds to the nearest whole frame at 60 a second: 2.5 s gives 150.5, cut to 150
    // frames.
    auto frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) {
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(a.Frame());
        double t = a.GameSeconds();
        // The records are read after every frame, so a step gets the time of the frame that ran
        // it. The `!tl.shown` style checks keep the first sighting if a step repeats.
        for (const auto& anim : a.recorder().anims.Take()) {
            if (anim.object != "GameName") continue;
            if (anim.state == "GameNameShow" && !tl.shown) tl.shown = t;
            if (anim.state == "GameNameHide" && !tl.hidden) tl.hidden = t;
        }
        for (const auto& line : a.recorder().TakeLog())
            if (line == "StartApp" && !tl.started) tl.started = t;
    }
    tl.sceneAtEnd = a.engine().sceneIndex();
    return tl;
}

TEST(Startup, TitleTimingDependsOnWhetherThePlayerHasSeenTheTutorial) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int32_t>> sets;
        // Empty when the title must not play its hide animation at all.
        std::optional<double> hideAt;
        double startAt;
    };
    const Case cases[] = {
        {"first run, empty store", {}, 1.0, 1.8},
        {"returning player", {{"hasSeenTutorial", 1}}, std::nullopt, 0.6},
        {"any non-zero value counts", {{"hasSeenTutorial", -3}}, std::nullopt, 0.6},
    };
    const double frame = app::App::kHeadlessFrameSeconds;
    // The scene's start runs in the first frame, so each step falls in the frame at or
    // just after its time.
    auto near = [&](double got, double want) {
        // The window is one frame wide: a step due at 1.8 s passes from 1.8 s to 1.8 s plus a
        // frame. The 1e-9 absorbs rounding in the summed frame times.
        return got >= want - 1e-9 && got <= want + frame + 1e-9;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::Options o = apptest::HeadlessOptions(apptest::FreshFolder(c.what));
        o.sets = c.sets;
        app::App a(o);
        ASSERT_TRUE(a.ok()) << a.error();
        // Long enough for the latest step, at 1.8 s, with 0.7 s left for the scene to change.
        Timeline tl = Watch(a, 2.5);
        // Fatal, since the next line dereferences the optional.
        ASSERT_TRUE(tl.shown);
        EXPECT_NEAR(*tl.shown, frame, 1e-9) << "the title fades in from the first frame";
        EXPECT_EQ(tl.hidden.has_value(), c.hideAt.has_value());
        if (tl.hidden && c.hideAt) {
            EXPECT_PRED2(near, *tl.hidden, *c.hideAt);
        }
        ASSERT_TRUE(tl.started);
        EXPECT_PRED2(near, *tl.started, c.startAt);
        EXPECT_EQ(tl.sceneAtEnd, 1);
        EXPECT_EQ(a.engine().FindShownMember("GameName"), nullptr) << "the title scene is gone";
    }
}

// The key is read at four points: before any frame, then at about 0.25 s, 0.35 s and 1.35 s. The
// answer therefore has to arrive between the second and the third.
TEST(Startup, ReadinessCheckSetsIsLogEnableOnceItAnswers) {
    struct Case {
        Mode mode;
        // The value once the answer is due: 1 for ready, 0 for failed, and still -1 when no answer
        // comes.
        int32_t after;
        std::vector<std::string> lines;  // the diagnostic lines of the answer, in order
    };
    const Case cases[] = {
        {Mode::Ready, 1, {"analytics: service ready"}},
        {Mode::Fail,
         0,
         {"analytics: error: readiness check failed with status NetworkError",
          "analytics: service not ready"}},
        {Mode::Never, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        app::Options o =
            apptest::HeadlessOptions(apptest::FreshFolder(std::to_string(int(c.mode))));
        o.analytics = c.mode;
        // An earlier run's answer must not survive into this one.
        o.sets = {{"isLogEnable", 1}, {"hasSeenTutorial", 1}};
        app::App a(o);
        ASSERT_TRUE(a.ok()) << a.error();
        // The fallback of 99 tells a missing key from a stored -1.
        EXPECT_EQ(a.store().GetInt("isLogEnable", 99), -1) << "reset as the app starts";
        app::ScriptDriver d(a);
        ASSERT_EQ(d.RunLine("wait 0.25"), 0);
        EXPECT_EQ(a.store().GetInt("isLogEnable", 99), -1) << "no answer yet";
        EXPECT_TRUE(a.recorder().TakeLog().empty());
        ASSERT_EQ(d.RunLine("wait 0.1"), 0);
        EXPECT_EQ(a.store().GetInt("isLogEnable", 99), c.after);
        // The whole log is compared, so an extra line fails too. That works here because
        // "StartApp" comes only at 0.6 s or later; after the longer wait below, only the key is
        // checked.
        EXPECT_EQ(a.recorder().TakeLog(), c.lines);
        ASSERT_EQ(d.RunLine("wait 1"), 0);
        EXPECT_EQ(a.store().GetInt("isLogEnable", 99), c.after) << "answered once";
    }
}

// The inner block destroys the first app before the second opens the same folder. The second is
// given no keys and the fallback of 0 matches neither value, so 120 and 1 can only come from what
// the first run saved, without running a frame.
TEST(Startup, KeysGivenOnTheCommandLineArePersistedBeforeStartUp) {
    auto dir = apptest::FreshFolder("persist");
    {
        app::Options o = apptest::HeadlessOptions(dir);
        o.sets = {{"totalScore", 120}, {"_IsDeveloper", 1}};
        app::App a(o);
        ASSERT_TRUE(a.ok()) << a.error();
    }
    app::App again(apptest::HeadlessOptions(dir));
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(again.store().GetInt("totalScore", 0), 120);
    EXPECT_EQ(again.store().GetInt("_IsDeveloper", 0), 1);
}

}  // namespace

namespace {

TEST(Startup, MapAndLevelOnTheCommandLineOpenThatBoard) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int32_t>> sets;
    };
    const Case cases[] = {
        {"over the first screen", {{"hasSeenTutorial", 1}}},
        {"over the tutorial", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::Options o = apptest::HeadlessOptions(apptest::FreshFolder(c.what));
        o.sets = c.sets;
        o.map = 2;  // "Classic 25": a 5 by 5 board
        o.level = 3;
        app::App a(o);
        ASSERT_TRUE(a.ok()) << a.error();
        // Read before any frame, so both keys must be in place once the app is constructed.
        EXPECT_EQ(a.store().GetInt("mapNum", -1), 2);
        EXPECT_EQ(a.store().GetInt("levelNum", -1), 3);
        app::ScriptDriver d(a);
        // Outlasts the 1.8 s start of a first run, the slower of the two cases.
        ASSERT_EQ(d.RunLine("wait 2"), 0);
        std::string dump = d.Dump();
        EXPECT_NE(dump.find("\"board\":{\"width\":5,\"height\":5,"), std::string::npos) << dump;
        // Levels count from 0 in the options and the store but from 1 on screen, so level 3 reads
        // "Level 4".
        EXPECT_NE(dump.find("\"GameLevelNumTxt\":\"Level 4\""), std::string::npos) << dump;
        EXPECT_EQ(a.engine().FindShownMember("FirstBg"), nullptr);
        // Cells run from 0 to 4 on a 5 by 5 board: 4,4 is the last corner and 5,0 lies just
        // outside, so it must be refused.
        EXPECT_EQ(d.RunLine("down cell:4,4"), 0) << d.lastError();
        EXPECT_EQ(d.RunLine("down cell:5,0"), app::ScriptDriver::kCannotAct);
    }
}

}  // namespace
