// Adverts, the rating prompt and the hint trails on the real game, driven headless: the
// advert pacing and its clock, the house adverts' fill and loading, the first-hint advert,
// what a closed advert resumes, the advert managers, the star row at two window sizes,
// every answer of the prompt, and the hint marks of map 4 level 1 through play.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../app/app_test_util.h"
#include "../golden_image.h"
#include "app/app.h"
#include "app/cli.h"
#include "app/script_driver.h"
#include "board/board_item.h"
#include "board/game_manager.h"
#include "content/solver.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "engine/store.h"
#include "platform/backend/recorder.h"
#include "screens/rate_dialog.h"
#include "screens/ui_manager.h"
#include "services/house_ads.h"
#include "services/interstitial_ads_manager.h"
#include "services/log_manager.h"
#include "services/mediation_ads_manager.h"

namespace {

namespace fs = std::filesystem;
using game::BoardItem;
using game::GameManager;
using game::InterstitialAdsManager;
using game::UiManager;

// Recorder lines such as "LoadAd " plus this name are compared whole, so the text must match the
// interstitial's unit to the letter.
constexpr const char* kUnit = "tessadot-house-interstitial";

// Compares whole lines. Use HasPrefix where the end of a line varies, as with a board position.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// rfind with position 0 can match only at the start of the line, so this is a starts-with test
// that does not search the rest.
bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Runs the real app without a window. Start builds app and driver, Run moves the game and its
// virtual time on through script lines, and Take hands over what the recorder gathered meanwhile.
// Ui and Gm reach into the live objects for state that no script line shows. Start has to come
// first, as the other helpers work on what it creates.
class Game : public ::testing::Test {
  protected:
    // The developer flag and the analytics gate are cached per run: a fresh run each test.
    void SetUp() override { game::LogManager::ResetForTests(); }
    // The driver was built on *app_, so it goes first. The cached flags are cleared last, when no
    // app is left that could fill them again.
    void TearDown() override {
        d_.reset();
        app_.reset();
        game::LogManager::ResetForTests();
    }

    // One drain of the recorder. events repeats the names from records in the same order, so a
    // test can match a name without spelling out its parameters.
    struct Taken {
        std::vector<std::string> log, events, ads, urls;
        std::vector<engine::AnalyticsRecord> records;
    };

    // level is an index from 0, so Start(4, 0) opens map 4 level 1. The caller's sets go in after
    // the tutorial flag. With the default fill an advert is loaded by the time this returns; with
    // "never" the first load has already failed. The function is void because the ASSERT macros
    // return from the function they stand in.
    void Start(int map, int level, std::vector<std::pair<std::string, int32_t>> sets = {},
               const std::string& fill = "always", int w = 540, int h = 960) {
        app::Options o = apptest::HeadlessOptions(apptest::FreshFolder("game"));
        o.sets = {{"hasSeenTutorial", 1}};
        o.sets.insert(o.sets.end(), sets.begin(), sets.end());
        o.map = map;
        o.level = level;
        o.adFill = fill;
        o.width = w;
        o.height = h;
        app_ = std::make_unique<app::App>(o);
        ASSERT_TRUE(app_->ok()) << app_->error();
        d_ = std::make_unique<app::ScriptDriver>(*app_);
        // The title, the game scene and the first advert's load (1 s) are behind us.
        Run("wait 2.5");
        ASSERT_NE(GameManager::instance, nullptr);
        ASSERT_EQ(GameManager::instance->MapNum, map);
        // Drops everything start-up recorded, so a test's first Take holds only what the test
        // itself caused.
        Take();
    }
    // Puts the script line in the failure text, since one test runs dozens of them and the source
    // line alone may sit in a loop.
    void Run(const std::string& line) {
        ASSERT_EQ(d_->RunLine(line), 0) << line << ": " << d_->lastError();
    }
    // Looks the member up anew at each call, so the answer also holds after a board or scene has
    // been loaded again.
    bool Shown(const std::string& member) const {
        return app_->engine().FindShownMember(member) != nullptr;
    }
    // Empties the recorder: each call returns what came since the one before. Keep the result in a
    // variable when several checks concern the same stretch, because a second call would find
    // nothing.
    Taken Take() {
        Taken t;
        engine::Recorder& r = app_->recorder();
        t.log = r.TakeLog();
        t.records = r.events.Take();
        for (const auto& e : t.records) t.events.push_back(e.name);
        t.ads = r.ads.Take();
        t.urls = r.urls.Take();
        return t;
    }
    // Returns def when the key is absent. Tests pass -1 where an absent key must be told from a
    // stored number.
    int32_t Key(const std::string& key, int32_t def) { return app_->store().GetInt(key, def); }
    // Needs a run whose platform clock is a VirtualClock; for another kind of clock the cast
    // yields null.
    engine::VirtualClock& Clock() {
        return *dynamic_cast<engine::VirtualClock*>(app_->engine().platform.clock);
    }
    int64_t Now() { return Clock().NowMillis(); }
    // Read from the static instance each time and not kept, so the reference is the current one
    // even after a scene load.
    UiManager& Ui() { return *UiManager::instance; }
    GameManager& Gm() { return *GameManager::instance; }
    // Solves the board on screen and lays every path with the finger, cell by cell.
    void SolveBoard() {
        // Works from the board's initial numbers and colours and ignores paths already laid, so
        // call it on an untouched board.
        std::string error;
        const levels::Board board =
            levels::Board::FromGrids(Gm().BoardInitNums, Gm().BoardInitColorTypes, &error);
        ASSERT_TRUE(error.empty()) << error;
        levels::SolveOptions so;
        // One solution is enough to play the board. The check below therefore says that it can be
        // solved, not that the solution is unique.
        so.limit = 1;
        const levels::SolveResult r = levels::Solve(board, so);
        ASSERT_EQ(r.solutions, 1);
        auto cell = [](int x, int y) {
            return "cell:" + std::to_string(x) + "," + std::to_string(y);
        };
        // Each path starts at its root and its codes are single steps, with up raising y. A root
        // at 2,1 with the codes right, up becomes down 2,1, drag 3,1, drag 3,2, up 3,2.
        for (const levels::RootPath& path : r.first) {
            int x = path.x, y = path.y;
            Run("down " + cell(x, y));
            for (int32_t code : path.codes) {
                x += code == levels::kRight ? 1 : code == levels::kLeft ? -1 : 0;
                y += code == levels::kUp ? 1 : code == levels::kDown ? -1 : 0;
                Run("drag " + cell(x, y));
            }
            Run("up " + cell(x, y));
        }
    }
    // Makes an advert due at the next advert step: the last one was a minute ago.
    void AdvertDue() { Ui().LastInterstitialTime = Now() - 60000; }

    // Declared before the driver: members are destroyed in reverse order, so the driver goes
    // before the app it refers to.
    std::unique_ptr<app::App> app_;
    std::unique_ptr<app::ScriptDriver> d_;
};

// ---- pacing ----------------------------------------------------------------------------------

TEST_F(Game, ThePacingClockStartsAtTheFirstFinishAndWantsMoreThanFiftySeconds) {
    Start(0, 0);
    // kNeverTime marks a run that has had no advert step yet, which is a different state from an
    // advert long ago.
    EXPECT_EQ(Ui().LastInterstitialTime, UiManager::kNeverTime);
    // The first advert step of a run only starts the clock.
    const int64_t t0 = Now();
    // Called directly, without playing a board, so no virtual time passes after t0 was read and
    // the times can be compared exactly.
    Ui().CheckInterstitial();
    EXPECT_EQ(Ui().LastInterstitialTime, t0);
    EXPECT_TRUE(Shown("NextBtn"));
    EXPECT_FALSE(Has(Take().log, "interstitial try"));

    struct Case {
        const char* what;
        int64_t clockAt;  // local time of the advert step, from the clock's start
        bool attempt;
    };
    // Each row sets the device clock, then takes the advert step at once.
    const Case cases[] = {
        {"exactly 50 s is not enough", 50000, false},
        {"50.1 s is", 50100, true},
        {"a clock set back a minute: negative, nothing due", 50100 - 60000, false},
        {"back to 50 s after the attempt: still nothing", 50100 + 50000, false},
        {"50.1 s after the attempt", 50100 + 50100, true},
    };
    // Elapsed time counts from the last attempt, not from t0. Row two attempts at 50100, so row
    // three sees -9900 - 50100 = -60 s, row four 100100 - 50100 = 50 s, which is still not enough,
    // and row five 50.1 s.
    int64_t last = t0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock().SetEpoch(t0 + c.clockAt);
        Ui().CheckInterstitial();
        const Taken t = Take();
        EXPECT_EQ(Has(t.log, "interstitial try"), c.attempt);
        char elapsed[32];
        // The game logs the elapsed seconds as a line of their own with six decimals, such as
        // "50.100000" or "-60.000000", and the match is on the whole line.
        std::snprintf(elapsed, sizeof elapsed, "%f", (t0 + c.clockAt - last) / 1000.0);
        EXPECT_TRUE(Has(t.log, elapsed)) << "no line " << elapsed;
        EXPECT_EQ(Shown("LoadingView"), c.attempt);
        if (c.attempt) {
            // The clock restarts at the attempt; the advert comes 0.66 s later.
            last = t0 + c.clockAt;
            // The time kept is that of the attempt, not of the advert's appearance or its close,
            // so the seconds spent looking at an advert count towards the next one.
            EXPECT_EQ(Ui().LastInterstitialTime, last);
            Run("wait 0.7");
            EXPECT_TRUE(Shown("HouseAdView"));
            Run("wait 2");
            Run("tap AdCloseBtn");
            EXPECT_TRUE(Shown("NextBtn"));
            EXPECT_FALSE(Shown("LoadingView"));
            Run("wait 1.1");  // the next advert loads
            // The waits above moved the clock on by about 3.8 s (0.7 + 2 + 1.1). This puts it back
            // to the attempt, the point the next row counts from.
            Clock().SetEpoch(last);
        } else {
            // A step that is not due must leave the clock alone. Were it restarted at 50 s, the
            // row at 50.1 s would see only 0.1 s and attempt nothing.
            EXPECT_EQ(Ui().LastInterstitialTime, last);
            EXPECT_TRUE(Shown("NextBtn"));
        }
    }
}

// The same pacing reached through play: the advert step follows from the finished board and its
// count-up, not from a direct call.
TEST_F(Game, FinishedBoardsStartTheClockThenBringAnAdvertPastFiftySeconds) {
    Start(0, 0);
    // The first finish of the run: the count-up, then the advert step only starts the clock.
    SolveBoard();
    Run("wait 2.2");
    EXPECT_TRUE(Shown("NextBtn"));
    EXPECT_FALSE(Has(Take().log, "interstitial try"));
    const int64_t started = Ui().LastInterstitialTime;
    // Only checked for being set, since solving and counting up take virtual time and the exact
    // moment is not known here.
    EXPECT_NE(started, UiManager::kNeverTime);

    // A minute later the next board's finish brings an advert; the way on waits for it.
    Run("tap NextBtn");
    // Set before the board is played, so the finish comes at 60 s or later and is past the limit
    // of 50 s whatever time the moves take.
    Clock().SetEpoch(started + 60000);
    SolveBoard();
    Run("wait 2.2");
    EXPECT_TRUE(Has(Take().log, "interstitial try"));
    EXPECT_TRUE(Shown("LoadingView"));
    // An attempt holds the button back until the advert is closed. The first finish above showed
    // it at once because nothing was attempted.
    EXPECT_FALSE(Shown("NextBtn"));
    Run("wait 0.7");
    EXPECT_TRUE(Shown("HouseAdView"));
    Run("wait 2");
    Run("tap AdCloseBtn");
    EXPECT_TRUE(Shown("NextBtn"));
    EXPECT_FALSE(Shown("LoadingView"));
}

TEST_F(Game, WithNoFillTheFlowResumesAtOnceAndTheCounterIsRaised) {
    Start(0, 0, {}, "never");
    // The service's first load failed: logged and reported, nothing else.
    AdvertDue();
    const int64_t last = Ui().LastInterstitialTime;
    // AdvertDue is called once for both rounds. A failed attempt does not restart the clock, so
    // the second step is still due, and the counter goes 1, then 2.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Ui().CheckInterstitial();
        const Taken t = Take();
        EXPECT_TRUE(Has(t.log, "interstitial try"));
        EXPECT_TRUE(Has(t.events, "InterstitialNotLoaded"));
        // The count is held both in the manager and in the store, and the two must agree after
        // each attempt.
        EXPECT_EQ(InterstitialAdsManager::instance->InterstitialNotLoadedTimes, attempt);
        EXPECT_EQ(Key("InterstitialNotLoadedTimes", 0), attempt);
        EXPECT_TRUE(Shown("NextBtn"));
        EXPECT_FALSE(Shown("LoadingView"));
        // The clock is left alone, so the next finished board tries again; a new load
        // was asked for.
        EXPECT_EQ(Ui().LastInterstitialTime, last);
        EXPECT_TRUE(Has(t.ads, std::string("LoadAd ") + kUnit));
        // Loading takes 1 s, after which this load fails too. Its lines are taken inside the round
        // so that they do not mix with the next attempt's.
        Run("wait 1.1");
        const Taken failed = Take();
        EXPECT_TRUE(
            Has(failed.log, "HandleFailedToReceiveAd event received with message: No fill"));
        EXPECT_TRUE(Has(failed.events, "HandleOnAdFailedToLoad"));
    }
}

TEST_F(Game, ADeveloperDeviceShowsNoAdvertAndRestartsTheClock) {
    Start(0, 0, {{"_IsDeveloper", 1}});
    AdvertDue();
    const int64_t now = Now();
    Ui().CheckInterstitial();
    EXPECT_TRUE(Shown("NextBtn"));
    EXPECT_FALSE(Shown("LoadingView"));
    // Unlike an attempt that finds no fill, this one restarts the clock although no advert is
    // shown.
    EXPECT_EQ(Ui().LastInterstitialTime, now);
    // Longer than the 0.66 s between an attempt and its advert, so an advert on its way would have
    // appeared by now.
    Run("wait 1");
    const Taken t = Take();
    EXPECT_FALSE(Shown("HouseAdView"));
    EXPECT_FALSE(HasPrefix(t.ads, "Show "));
    EXPECT_TRUE(t.events.empty()) << "a developer device sends no events";
}

// One action, one durable write, and the action's event line reaches the analytics file
// only after that write: a kill in between never leaves an event for progress that is not
// on the disk.
TEST_F(Game, EachActionSavesOnceBeforeItsEventLine) {
    struct Case {
        const char* what;
        const char* fill;
        int map, level;
        const char* event;
        std::vector<const char*> keys;  // on the disk after the one write
        std::function<void()> act;
        std::function<void()> setUp = [] {};
    };
    const std::vector<Case> cases = {
        {"the sound switch",
         "always",
         0,
         0,
         "ClickSoundBtn",
         {"isSoundOn"},
         [this] { Ui().ClickSoundBtn(); }},
        {"the music switch",
         "always",
         0,
         0,
         "ClickMusicBtn",
         {"isMusicOn"},
         [this] { Ui().ClickMusicBtn(); }},
        {"a first hint press with no advert loaded",
         "never",
         0,
         0,
         "InterstitialNotLoaded",
         {"HintHasShow0_0", "InterstitialNotLoadedTimes"},
         [this] { Ui().ClickHintBtn(); }},
        {"an advert step with no advert loaded",
         "never",
         0,
         0,
         "InterstitialNotLoaded",
         {"InterstitialNotLoadedTimes"},
         [this] { InterstitialAdsManager::instance->TryToShowInterstitial(); }},
        {"a rating",
         "always",
         0,
         7,
         "StarRate",
         {"starNum"},
         [this] {
             auto& r = *Ui().RateDialogCover->GetBehaviour<game::RateDialog>();
             r.StarNum = 2;
             r.ConfirmSetStar();
         }},
        {"the tutorial's last rule page",
         "always",
         0,
         0,
         "TutorialFinished",
         {"hasSeenTutorial"},
         [this] {
             Ui().RuleImgNum = static_cast<int32_t>(Ui().RuleImgs.size()) - 1;
             Ui().ClickRuleOkBtn();
         },
         [this] { app_->store().SetInt("hasSeenTutorial", 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.map, c.level, {}, c.fill);
        const fs::path events = app_->dataDir() / "analytics.jsonl";
        const std::string quoted = std::string("\"") + c.event + "\"";
        auto eventLines = [&] {
            std::ifstream in(events);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            size_t n = 0;
            for (size_t at = text.find(quoted); at != std::string::npos;
                 at = text.find(quoted, at + 1))
                ++n;
            return n;
        };
        c.setUp();
        const size_t before = eventLines();
        struct Write {
            size_t eventLines;
            std::vector<std::pair<std::string, int32_t>> stored;
        };
        std::vector<Write> writes;
        app_->store().SetWriteHookForTesting([&](engine::Store::WriteStep step) {
            if (step != engine::Store::WriteStep::Durable) return;
            engine::Log quiet;
            writes.push_back({eventLines(), engine::Store(app_->store().File(), quiet).All()});
        });
        c.act();
        app_->store().SetWriteHookForTesting(nullptr);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].eventLines, before) << "the event line went first";
        EXPECT_EQ(eventLines(), before + 1);
        for (const char* key : c.keys) {
            const auto& s = writes[0].stored;
            EXPECT_TRUE(std::any_of(s.begin(), s.end(), [&](const auto& kv) {
                return kv.first == key && kv.second == Key(key, INT32_MIN);
            })) << key;
        }
        d_.reset();
        app_.reset();
        game::LogManager::ResetForTests();
    }
}

// ---- the shown advert ---------------------------------------------------------------------------

TEST_F(Game, TheFirstHintPressAttemptsAnAdvertAndItsCloseOnlyLiftsTheCover) {
    Start(0, 0);
    // This press needs no AdvertDue: the attempt comes with the first hint and does not wait for
    // the pacing clock.
    Run("tap HintBtn");
    EXPECT_TRUE(Gm().IsHintShow) << "the hint comes at once, under the cover";
    EXPECT_TRUE(Shown("LoadingView"));
    EXPECT_EQ(Key("HintHasShow0_0", 0), 1);
    Taken t = Take();
    EXPECT_TRUE(Has(t.log, "interstitial try"));
    EXPECT_TRUE(Has(t.events, "ShowHint"));
    Run("wait 0.7");
    t = Take();
    EXPECT_TRUE(Shown("HouseAdView"));
    EXPECT_TRUE(Has(t.log, "interstitial is loaded"));
    EXPECT_TRUE(Has(t.events, "InterstitialShow"));
    EXPECT_TRUE(Has(t.log, "HandleAdOpened event received"));
    EXPECT_FALSE(Shown("AdCloseBtn")) << "the close button waits two seconds";

    // A real modal: the hint button beneath takes nothing.
    Run("tap HintBtn");
    // The button toggles, so had the tap reached it the hint would now be hidden.
    EXPECT_TRUE(Gm().IsHintShow);
    // The advert opened at 0.66 s of the 0.7 s wait. With this it has been up for about 1.24 s,
    // short of the two seconds, and the next wait brings it to about 2.04 s.
    Run("wait 1.2");
    EXPECT_FALSE(Shown("AdCloseBtn"));
    Run("wait 0.8");
    EXPECT_TRUE(Shown("AdCloseBtn"));
    Run("tap AdCloseBtn");
    t = Take();
    EXPECT_TRUE(Has(t.log, "HandleAdClosed event received"));
    EXPECT_FALSE(Shown("HouseAdView"));
    EXPECT_FALSE(Shown("LoadingView"));
    EXPECT_FALSE(Shown("NextBtn")) << "a hint's advert offers no way on";
    EXPECT_TRUE(Has(t.ads, std::string("LoadAd ") + kUnit)) << "the next advert is asked for";

    // The second press hides the hint, attempts nothing and sends nothing; the third
    // shows it again with its event, still without an advert.
    Run("wait 1.1");
    // Drops what the finished load reported, so the empty event list below speaks for the second
    // press alone.
    Take();
    Run("tap HintBtn");
    t = Take();
    EXPECT_FALSE(Gm().IsHintShow);
    EXPECT_FALSE(Has(t.log, "interstitial try"));
    EXPECT_TRUE(t.events.empty());
    Run("tap HintBtn");
    t = Take();
    EXPECT_TRUE(Gm().IsHintShow);
    EXPECT_FALSE(Has(t.log, "interstitial try"));
    EXPECT_TRUE(Has(t.events, "ShowHint"));
    EXPECT_FALSE(Shown("LoadingView"));
}

TEST_F(Game, AnAdvertClosedAfterAFinishedBoardOffersTheWayOn) {
    Start(0, 0);
    // Makes the ordinary pacing allow the attempt, as after a finished board. The advert is the
    // same as for a hint; what differs is that its close brings up NextBtn.
    AdvertDue();
    Ui().CheckInterstitial();
    EXPECT_TRUE(Shown("LoadingView"));
    EXPECT_FALSE(Shown("NextBtn")) << "the way on waits for the advert";
    Run("wait 0.7");
    EXPECT_TRUE(Shown("HouseAdView"));
    Run("wait 2");
    Run("tap AdCloseBtn");
    EXPECT_TRUE(Shown("NextBtn"));
    EXPECT_FALSE(Shown("LoadingView"));
    // The dump names the advert's calls and events in order.
    Take();
    Run("wait 1.1");
    const std::string dump = d_->Dump();
    // The dump holds what came since the last Take. The close's "LoadAd" line was drained there,
    // so the list has exactly one entry, the finished load, and the closing bracket in the pattern
    // proves that nothing follows it.
    EXPECT_NE(dump.find(std::string(R"("ads":["event loaded )") + kUnit + "\"]"), std::string::npos)
        << dump.substr(dump.find("\"ads\""));
}

TEST_F(Game, TheAdvertManagerIsOneObjectThatOutlivesItsScene) {
    Start(0, 0);
    InterstitialAdsManager* first = InterstitialAdsManager::instance;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsInterstitialLoaded());
    app_->engine().LoadScene(1);
    // Much shorter than the 1 s a load takes. An advert that is ready after this wait must be the
    // one loaded before the scene change.
    Run("wait 0.2");
    const Taken t = Take();
    EXPECT_TRUE(Has(t.log, "InterstitialAdsManager instance destroy"));
    EXPECT_EQ(InterstitialAdsManager::instance, first);
    EXPECT_TRUE(first->IsInterstitialLoaded()) << "the loaded advert survives the scene";
}

// ---- the mediation manager --------------------------------------------------------------------

TEST_F(Game, TheMediationManagerRunsOnlyWhenDriven) {
    Start(0, 0);
    game::MediationAdsManager* m = game::MediationAdsManager::instance;
    ASSERT_NE(m, nullptr);
    Run("wait 1");
    Taken t = Take();
    // The interstitial manager's own calls may be in this list; its unit name contains neither of
    // the two words, so they pass.
    for (const std::string& call : t.ads)
        EXPECT_TRUE(call.find("mediation") == std::string::npos &&
                    call.find("banner") == std::string::npos)
            << "contacted without being driven: " << call;

    // Before its set-up an attempt takes the no-advert path and lifts the cover.
    m->CloseItstAction = "Hint";
    // The manager is called directly here, so the cover that normally goes up before an attempt
    // has to be raised by hand. Otherwise its being gone afterwards would prove nothing.
    Ui().LoadingView->SetActive(true);
    EXPECT_FALSE(m->TryToShowInterstitial());
    t = Take();
    EXPECT_TRUE(Has(t.log, "interstitial try false"));
    EXPECT_TRUE(Has(t.events, "InterstitialNotLoaded"));
    // This is the same store key that the other manager counts in. It starts at 0 here because
    // that manager's advert was loaded and never failed to show.
    EXPECT_EQ(Key("InterstitialNotLoadedTimes", 0), 1);
    EXPECT_FALSE(Shown("LoadingView"));

    m->InitAllAds();
    Run("wait 1.1");
    t = Take();
    EXPECT_TRUE(Has(t.events, "HandleOnAdLoaded"));
    ASSERT_TRUE(m->IsInterstitialLoaded());
    // CloseItstAction has to be set before the attempt, since it decides what the close resumes.
    // "GameFinish" brings up NextBtn.
    m->CloseItstAction = "GameFinish";
    Ui().LoadingView->SetActive(true);
    EXPECT_TRUE(m->TryToShowInterstitial());
    Run("wait 0.7");
    EXPECT_TRUE(Shown("HouseAdView"));
    EXPECT_FALSE(Shown("LoadingView")) << "this manager lifts the cover before its advert";
    Run("wait 2");
    Run("tap AdCloseBtn");
    t = Take();
    EXPECT_TRUE(Has(t.log, "OnInterstitialDismissedEvent"));
    EXPECT_TRUE(Shown("NextBtn"));

    // The top banner: requested, loaded with its height, shown and hidden.
    m->InitBanner();
    m->RequestBanner();
    Run("wait 1.1");
    t = Take();
    EXPECT_TRUE(Has(t.log, "RequestBanner"));
    EXPECT_TRUE(Has(t.log, "OnAdLoadedEvent"));
    EXPECT_TRUE(
        Has(t.ads, "RequestBanner " + game::MediationAdsManager::BannerUnitId + " top 250"));
    EXPECT_TRUE(
        Has(t.ads, "event banner loaded " + game::MediationAdsManager::BannerUnitId + " 56"));
    // A loaded banner stays hidden until SetBannerActive(true) is called.
    EXPECT_FALSE(Shown("HouseBanner"));
    m->SetBannerActive(true);
    EXPECT_TRUE(Shown("HouseBanner"));
    // The picture is only written for looking at; no reference is compared with it.
    Run("shot " + (fs::path(TESSADOT_BINARY_DIR) / "house_banner.actual.png").string());
    m->SetBannerActive(false);
    EXPECT_FALSE(Shown("HouseBanner"));
    // The flag is logged with a capital, as "False", and the comparison is exact.
    EXPECT_TRUE(Has(Take().log, "SetBannerActive False"));
}

// ---- the house service alone ------------------------------------------------------------------

TEST(HouseAds, FillAndLoadingTimeFollowTheSettingsOnTheMainThread) {
    // No app and no scene: the service needs only an engine whose steps move its time on.
    engine::Engine e;
    // Makes 40 loads one after another with a new service and returns one letter for each, L for
    // loaded and F for failed, so that whole sequences can be compared as strings.
    auto run = [&](const char* fill, uint32_t seed) {
        game::HouseAdConfig c;
        EXPECT_TRUE(game::HouseAdConfig::ParseFill(fill, c));
        c.seed = seed;
        c.loadSeconds = 0.5;
        game::HouseAdService s(c);
        s.Attach(e);
        auto ad = s.CreateInterstitial("unit");
        std::string outcomes;
        const auto main = std::this_thread::get_id();
        ad->onAdLoaded = [&] {
            // The engine is stepped on this thread, so the callback has to arrive on it as well
            // and may touch game state without locks.
            EXPECT_EQ(std::this_thread::get_id(), main);
            outcomes += 'L';
        };
        ad->onAdFailedToLoad = [&](const std::string& m) {
            EXPECT_EQ(m, "No fill");
            outcomes += 'F';
        };
        for (int i = 0; i < 40; ++i) {
            ad->LoadAd();
            const size_t before = outcomes.size();
            // At 60 steps a second the 0.5 s load takes 30 steps. 29 steps make about 0.483 s, so
            // nothing may have arrived yet. The two steps after them reach 31 and leave one spare
            // for rounding.
            for (int f = 0; f < 29; ++f) e.Step(1.0 / 60);
            EXPECT_EQ(outcomes.size(), before) << "loaded before its time";
            e.Step(1.0 / 60);
            e.Step(1.0 / 60);
            EXPECT_EQ(outcomes.size(), before + 1) << "not loaded after its time";
            // A failed load must leave the advert not loaded, even when the load before it had
            // succeeded.
            EXPECT_EQ(ad->IsLoaded(), outcomes.back() == 'L');
        }
        return outcomes;
    };
    EXPECT_EQ(run("always", 1), std::string(40, 'L'));
    EXPECT_EQ(run("never", 1), std::string(40, 'F'));
    const std::string half = run("0.5", 7);
    EXPECT_EQ(run("0.5", 7), half) << "the same seed draws the same fills";
    const auto filled = std::count(half.begin(), half.end(), 'L');
    // Forty draws at one half average 20, with a spread of about 3.2. The limits 8 and 32 are
    // nearly four spreads away, and since the seed is fixed the result does not change from run to
    // run.
    EXPECT_GT(filled, 8);
    EXPECT_LT(filled, 32);
    EXPECT_NE(run("0.5", 8), half);
}

TEST(HouseAds, SettingsChooseTheServiceAndBadValuesKeepTheDefaults) {
    struct Case {
        const char* fill;
        const char* seconds;
        game::HouseAdConfig::Fill wantFill;
        double wantSeconds;
    };
    using Fill = game::HouseAdConfig::Fill;
    // The first two rows are valid. "often" and "2" are neither a known word nor a fraction and
    // give Always; "-1" and "soon" are no loading time and give 1 s.
    const Case cases[] = {
        {"never", "0.25", Fill::Never, 0.25},
        {"0.3", "2", Fill::Fraction, 2.0},
        {"often", "-1", Fill::Always, 1.0},
        {"2", "soon", Fill::Always, 1.0},
    };
    for (const Case& c : cases) {
        engine::Settings s;
        s.Set("houseAdFill", c.fill);
        s.Set("houseAdLoadSeconds", c.seconds);
        const game::HouseAdConfig got = game::HouseAdConfig::FromSettings(&s);
        EXPECT_EQ(got.fill, c.wantFill) << c.fill;
        EXPECT_DOUBLE_EQ(got.loadSeconds, c.wantSeconds) << c.seconds;
    }
    // Start-up's completion action comes on the next step, never inside the call.
    engine::Engine e;
    game::HouseAdService service{game::HouseAdConfig{}};
    service.Attach(e);
    int done = 0;
    service.Initialize([&] { ++done; });
    EXPECT_EQ(done, 0);
    // Two steps and still a count of 1: the action comes once and is not repeated on later steps.
    e.Step(1.0 / 60);
    e.Step(1.0 / 60);
    EXPECT_EQ(done, 1);
}

TEST(HouseAds, CommandLineChoosesFillSeedAndLoadingTime) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // Bad values are refused here, while the same kind of value in the settings falls back to a
    // default without an error.
    const Case cases[] = {
        {{"--ad-fill", "always"}, true},
        {{"--ad-fill", "never"}, true},
        {{"--ad-fill", "0.25"}, true},
        {{"--ad-fill", "1.5"}, false},
        {{"--ad-fill", "sometimes"}, false},
        {{"--seed", "42"}, true},
        {{"--seed", "-1"}, false},
        {{"--ad-load-seconds", "0.5"}, true},
        {{"--ad-load-seconds", "-2"}, false},
        {{"--ad-load-seconds", "soon"}, false},
    };
    for (const Case& c : cases) {
        app::Options o;
        std::string error;
        EXPECT_EQ(app::ParseCommandLine(c.args, o, error), c.ok) << c.args[0] << " " << c.args[1];
        if (!c.ok) {
            // The message has to contain the option's name, so the user can tell which argument
            // was refused.
            EXPECT_NE(error.find(c.args[0]), std::string::npos) << error;
        }
    }
}

// ---- the rating prompt ------------------------------------------------------------------------

class Prompt : public Game, public ::testing::WithParamInterface<std::pair<int, int>> {
  protected:
    // The dialog is a behaviour on the cover's node. Check that the cover is shown before using
    // it, as the result is dereferenced at once.
    game::RateDialog& Dialog() { return *Ui().RateDialogCover->GetBehaviour<game::RateDialog>(); }
    // Centre of star k (1..5) on screen.
    std::string At(int k) { return "@Star" + std::to_string(k); }
};

TEST_P(Prompt, TheStarRowFollowsTheFingerFortyUnitsAheadOfEachStar) {
    Start(0, 7, {}, "always", GetParam().first, GetParam().second);
    ASSERT_TRUE(Shown("RateDialogCover"));
    game::RateDialog& r = Dialog();
    const float scale = app_->engine().CanvasScale();
    const float y = app_->engine().NodeScreenCentre(*r.Star1).y;
    const float pos[5] = {r.posX1, r.posX2, r.posX3, r.posX4, r.posX5};
    for (int i = 0; i < 5; ++i) {
        // The positions are the stars' centres in the pointer's units.
        EXPECT_NEAR(pos[i] * scale, app_->engine().NodeScreenCentre(*r.StarList[i]).x, 0.01f);
        if (i > 0) {
            EXPECT_GT(pos[i], pos[i - 1] + 40);
        }
    }
    auto px = [&](float units) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f %.2f", units * scale, y);
        return std::string(buf);
    };
    // Half a pixel either side of each threshold, left to right, then back.
    const float half = 0.5f / scale;
    // Pressed on the first star (the row begins right of its lead), then off to the left.
    Run("down " + px(pos[0]));
    EXPECT_EQ(r.StarNum, 1);
    Run("drag " + px(pos[0] - 40 - half));
    EXPECT_EQ(r.StarNum, 0);
    for (int k = 1; k <= 5; ++k) {
        Run("drag " + px(pos[k - 1] - 40 - half));
        EXPECT_EQ(r.StarNum, k - 1) << "just before threshold " << k;
        Run("drag " + px(pos[k - 1] - 40 + half));
        EXPECT_EQ(r.StarNum, k) << "just past threshold " << k;
    }
    for (int k = 5; k >= 1; --k) {
        Run("drag " + px(pos[k - 1] - 40 + half));
        EXPECT_EQ(r.StarNum, k);
        Run("drag " + px(pos[k - 1] - 40 - half));
        EXPECT_EQ(r.StarNum, k - 1);
    }
    // The star row colours follow the count.
    Run("drag " + px(pos[2]));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.StarList[i]->sprite()->color,
                  i < 3 ? game::RateDialog::kStarOn : game::RateDialog::kStarOff);
    // A finger exactly at a star's position minus 40 counts that star.
    r.SetFingerPos(r.posX4 - 40);
    EXPECT_EQ(r.StarNum, 4);
    // Released with no star chosen: nothing changes, nothing is sent.
    Run("drag " + px(pos[0] - 50));
    Take();
    Run("up " + px(pos[0] - 50));
    const Taken t = Take();
    EXPECT_TRUE(t.events.empty());
    EXPECT_EQ(Key("starNum", -1), -1);
    EXPECT_TRUE(Shown("RateDialogCover"));
}

// One line under the stars says how to set them: on the card, clear of the title and of
// the stars, and gone with the stars once a low rating thanks the player, when the Close
// button keeps to the card and clear of the title too.
TEST_P(Prompt, TheCardSaysToDragAlongTheStarsAndKeepsItsPartsApart) {
    Start(0, 7, {}, "always", GetParam().first, GetParam().second);
    ASSERT_TRUE(Shown("RateDialogCover"));
    game::RateDialog& r = Dialog();
    engine::Engine& eng = app_->engine();
    const engine::Node* hint = r.StarRow->Find("StarHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->ActiveInHierarchy());
    EXPECT_EQ(hint->label()->text, "drag along the stars");
    EXPECT_GE(hint->label()->size, 12.0f);
    EXPECT_EQ(r.Title->label()->text, game::RateDialog::kAskTitle);
    const engine::ScreenRect card = eng.NodeScreenRect(*r.Title->parent());
    auto inside = [&](const engine::ScreenRect& a) {
        return a.x >= card.x && a.x + a.w <= card.x + card.w && a.y >= card.y &&
               a.y + a.h <= card.y + card.h;
    };
    auto apart = [](const engine::ScreenRect& a, const engine::ScreenRect& b) {
        return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    const engine::ScreenRect line = eng.NodeScreenRect(*hint);
    const engine::ScreenRect title = eng.NodeScreenRect(*r.Title);
    EXPECT_TRUE(inside(line));
    EXPECT_TRUE(apart(line, title));
    for (engine::Node* star : r.StarList) {
        const engine::ScreenRect s = eng.NodeScreenRect(*star);
        EXPECT_TRUE(apart(line, s));
        EXPECT_LT(s.y + s.h, line.y) << "under the stars";
    }
    Run("down @Star2");
    Run("up @Star2");
    ASSERT_EQ(r.Title->label()->text, game::RateDialog::kSorryTitle);
    EXPECT_FALSE(hint->ActiveInHierarchy());
    const engine::ScreenRect close = eng.NodeScreenRect(*r.CloseBtn);
    EXPECT_TRUE(inside(close));
    EXPECT_TRUE(apart(close, eng.NodeScreenRect(*r.Title)));
}

// The star row answers where its stars are drawn after the window changes shape under it,
// a landscape column offset included.
TEST_P(Prompt, AResizedWindowMovesTheStarRowsPlacesWithItsStars) {
    Start(0, 7, {}, "always", GetParam().first, GetParam().second);
    ASSERT_TRUE(Shown("RateDialogCover"));
    game::RateDialog& r = Dialog();
    for (const char* size : {"size 1920x1080", "size 900x2100"}) {
        SCOPED_TRACE(size);
        Run(size);
        Run("wait 0.1");
        const float scale = app_->engine().CanvasScale();
        const float pos[5] = {r.posX1, r.posX2, r.posX3, r.posX4, r.posX5};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(pos[i] * scale, app_->engine().NodeScreenCentre(*r.StarList[i]).x, 0.01f);
        Run("down " + At(3));
        EXPECT_EQ(r.StarNum, 3);
        Run("drag " + At(4));
        EXPECT_EQ(r.StarNum, 4);
        Run("drag " + At(1));
        EXPECT_EQ(r.StarNum, 1);
        Run("drag 1 1");  // off to the left: none, so the release answers nothing
        Run("up 1 1");
        EXPECT_EQ(Key("starNum", -1), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, Prompt,
                         ::testing::Values(std::make_pair(540, 960), std::make_pair(1080, 2340),
                                           std::make_pair(1536, 2048), std::make_pair(1920, 1080),
                                           std::make_pair(640, 360)),
                         [](const auto& size) {
                             return std::to_string(size.param.first) + "x" +
                                    std::to_string(size.param.second);
                         });

TEST_F(Game, EveryAnswerOfThePromptAndWhetherItReturns) {
    struct Case {
        const char* what;
        int stars;  // released on this star; 0: a button instead
        const char* button;
        int32_t stored;  // "starNum" afterwards (-1: absent)
        const char* url;
        bool returns;  // shown again at the next load of level index 7
    };
    const Case cases[] = {
        {"five stars", 5, nullptr, 5, "https://tessadot.example.org/rate", false},
        {"four stars", 4, nullptr, 4, "https://tessadot.example.org/rate", false},
        {"two stars, then Close", 2, "CloseBtn", 2, nullptr, true},
        {"Yes", 0, "Yes", 6, "https://tessadot.example.org/games", false},
        {"No", 0, "No", -1, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(0, 7);
        ASSERT_TRUE(Shown("RateDialogCover"));
        auto& r = *Ui().RateDialogCover->GetBehaviour<game::RateDialog>();
        EXPECT_EQ(r.Title->label()->text, game::RateDialog::kAskTitle);
        EXPECT_FALSE(Shown("CloseBtn"));
        // A real modal: the board's buttons beneath take nothing.
        Run("tap HintBtn");
        EXPECT_FALSE(Gm().IsHintShow);
        Take();
        std::vector<std::string> urls;
        if (c.stars > 0) {
            Run("down @Star" + std::to_string(c.stars));
            Run("up @Star" + std::to_string(c.stars));
            const Taken t = Take();
            urls = t.urls;
            ASSERT_FALSE(t.records.empty());
            EXPECT_EQ(t.records[0].name, "StarRate");
            EXPECT_EQ(t.records[0].params, (std::vector<std::pair<std::string, std::string>>{
                                               {"StarNum", std::to_string(c.stars) + "_"}}));
            EXPECT_EQ(Key("starNum", -1), c.stored);
            if (c.stars <= 3) {
                EXPECT_EQ(r.Title->label()->text, game::RateDialog::kSorryTitle);
                EXPECT_TRUE(Shown("CloseBtn"));
                EXPECT_FALSE(Shown("Star1"));
                EXPECT_FALSE(Shown("YesBtn"));
                EXPECT_FALSE(Shown("NoBtn"));
            }
        }
        const std::string button = c.button ? c.button : "";
        if (button == "CloseBtn") Run("tap CloseBtn");
        if (button == "Yes") r.ClickYesBtn();
        if (button == "No") r.ClickNoBtn();
        const Taken t = Take();
        urls.insert(urls.end(), t.urls.begin(), t.urls.end());
        if (!button.empty()) {
            ASSERT_FALSE(t.records.empty());
            EXPECT_EQ(t.records.back().name, "GooglePlayRate");
            EXPECT_EQ(t.records.back().params[0].second, button == "Yes" ? "1_" : "0_");
            // The content is back to the question.
            EXPECT_EQ(r.Title->label()->text, game::RateDialog::kAskTitle);
            EXPECT_EQ(r.StarNum, 0);
        }
        EXPECT_FALSE(Shown("RateDialogCover"));
        EXPECT_EQ(Key("starNum", -1), c.stored);
        if (c.url) {
            EXPECT_EQ(urls, std::vector<std::string>{c.url});
        } else {
            EXPECT_TRUE(urls.empty());
        }
        // Loaded again: level index 7 brings it back only while the answer allows.
        Gm().LoadTheGame(-1);
        EXPECT_EQ(Shown("RateDialogCover"), c.returns);
        d_.reset();
        app_.reset();
        game::LogManager::ResetForTests();
    }
}

TEST_F(Game, ThePromptComesOnlyWithLevelIndexSeven) {
    Start(0, 6);
    EXPECT_FALSE(Shown("RateDialogCover"));
    // The new level goes in through the store, and the load with -1 picks it up: no prompt at
    // index 6, the prompt at 7.
    app_->store().SetInt("levelNum", 7);
    Gm().LoadTheGame(-1);
    EXPECT_TRUE(Shown("RateDialogCover"));
}

// Every press inside star k's picture gives k stars, its tips and corners too, at either
// window size: no press on star 3 can become a 4 and open the store page.
TEST_P(Prompt, EveryPressInsideAStarGivesThatStar) {
    Start(0, 7, {}, "always", GetParam().first, GetParam().second);
    ASSERT_TRUE(Shown("RateDialogCover"));
    game::RateDialog& r = Dialog();
    auto px = [](float x, float y) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f %.2f", x, y);
        return std::string(buf);
    };
    const engine::ScreenRect first = app_->engine().NodeScreenRect(*r.Star1);
    const std::string offRow = px(1, first.y + first.h / 2);  // left of every star's lead
    for (int k = 1; k <= 5; ++k) {
        const engine::ScreenRect box = app_->engine().NodeScreenRect(*r.StarList[k - 1]);
        for (float fx : {0.01f, 0.25f, 0.5f, 0.75f, 0.99f})
            for (float fy : {0.01f, 0.5f, 0.99f}) {
                Run("down " + px(box.x + fx * box.w, box.y + fy * box.h));
                EXPECT_EQ(r.StarNum, k) << "star " << k << " at " << fx << ", " << fy;
                // Off the row to the left before lifting, so that nothing is rated.
                Run("drag " + offRow);
                Run("up " + offRow);
            }
    }
    const Taken t = Take();
    EXPECT_TRUE(t.events.empty());
    EXPECT_TRUE(t.urls.empty());
    EXPECT_EQ(Key("starNum", -1), -1);
}

// After a low rating the card thanks the player with no stars: a tap where they were
// rates nothing, sends nothing and opens nothing.
TEST_F(Game, TheThankedCardTakesNoTapWhereTheStarsWere) {
    Start(0, 7);
    ASSERT_TRUE(Shown("RateDialogCover"));
    auto& r = *Ui().RateDialogCover->GetBehaviour<game::RateDialog>();
    std::vector<engine::Vec2> stars;
    for (engine::Node* star : r.StarList) stars.push_back(app_->engine().NodeScreenCentre(*star));
    Run("down @Star2");
    Run("up @Star2");
    ASSERT_EQ(r.Title->label()->text, game::RateDialog::kSorryTitle);
    Take();
    // The Close button now sits over the middle of the row; the stars beside it are blank.
    const engine::ScreenRect close = app_->engine().NodeScreenRect(*r.CloseBtn);
    int blank = 0;
    for (const engine::Vec2& at : stars) {
        if (at.x >= close.x && at.x <= close.x + close.w) continue;
        ++blank;
        const std::string p = std::to_string(at.x) + " " + std::to_string(at.y);
        Run("down " + p);
        Run("drag " + p);
        Run("up " + p);
    }
    EXPECT_GE(blank, 2);
    const Taken t = Take();
    EXPECT_TRUE(t.events.empty());
    EXPECT_TRUE(t.urls.empty());
    EXPECT_EQ(Key("starNum", -1), 2);
    EXPECT_TRUE(Shown("RateDialogCover"));
    EXPECT_TRUE(Shown("CloseBtn"));
    EXPECT_EQ(r.Title->label()->text, game::RateDialog::kSorryTitle);
    // Close brings the question back with a live star row for the next showing.
    Run("tap CloseBtn");
    Gm().LoadTheGame(-1);
    ASSERT_TRUE(Shown("RateDialogCover"));
    Run("down @Star1");
    EXPECT_EQ(r.StarNum, 1);
}

// The advert's close button lies over no control of the game screen: the second tap of a
// double tap on it presses nothing, after a hint's advert and after a finished board's, at
// every window shape.
TEST_F(Game, ADoubleTapOnTheAdvertsClosePressesNothingBeneath) {
    for (auto [w, h] : {std::pair{540, 960}, {1080, 2340}, {1536, 2048}, {1920, 1080}}) {
        for (bool hint : {true, false}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) +
                         (hint ? " hint" : " finish"));
            Start(0, 0, {}, "always", w, h);
            if (HasFatalFailure()) return;
            if (hint) {
                Run("tap HintBtn");
            } else {
                AdvertDue();
                Ui().CheckInterstitial();
            }
            Run("wait 2.7");
            ASSERT_TRUE(Shown("AdCloseBtn"));
            const engine::Vec2 at =
                app_->engine().NodeScreenCentre(*app_->engine().FindShownMember("AdCloseBtn"));
            const std::string p = std::to_string(at.x) + " " + std::to_string(at.y);
            Take();
            for (int tap = 0; tap < 2; ++tap) {
                Run("down " + p);
                Run("up " + p);
            }
            EXPECT_FALSE(Shown("HouseAdView"));
            EXPECT_FALSE(Ui().IsSettingViewShow);
            EXPECT_FALSE(Shown("MapsBg"));
            EXPECT_FALSE(Shown("FirstBg"));
            EXPECT_EQ(Shown("NextBtn"), !hint);
            EXPECT_TRUE(Take().events.empty());
            d_.reset();
            app_.reset();
            game::LogManager::ResetForTests();
        }
    }
}

// ---- hints on the board -----------------------------------------------------------------------

struct Trail {
    // Index into the game manager's ColorList, where 0 is the colour of a free cell.
    int32_t color;
    std::vector<engine::Vec2> cells;  // the root first
};

// The added 0.5 rounds to the nearest step. An alpha of 0.12 gives 30.6 + 0.5, cut to 31, where
// plain truncation would give 30. Alpha must lie between 0 and 1.
engine::Color Faded(engine::Color c, float alpha) {
    return {c.r, c.g, c.b, static_cast<uint8_t>(alpha * 255 + 0.5f)};
}

TEST_F(Game, HintTrailsOfMapFourLevelOneThroughPlay) {
    Start(4, 0, {}, "never");
    GameManager& gm = Gm();
    const std::vector<Trail> trails = {
        {4, {{3, 4}, {3, 5}, {2, 5}, {2, 6}, {1, 6}, {1, 7}, {0, 7}}},
        {1, {{5, 1}, {6, 1}, {6, 2}, {6, 3}, {5, 3}}},
    };
    auto onTrail = [&](engine::Vec2 p) {
        for (const Trail& t : trails)
            for (engine::Vec2 q : t.cells)
                if (q == p) return true;
        return false;
    };
    const engine::Color free = gm.ColorList[0];
    auto expectMarks = [&](bool on) {
        for (const Trail& t : trails) {
            const engine::Color c = gm.ColorList[t.color];
            for (size_t i = 0; i < t.cells.size(); ++i) {
                BoardItem* cell = gm.GetBoardItem(t.cells[i]);
                SCOPED_TRACE(std::to_string(t.cells[i].x) + "," + std::to_string(t.cells[i].y));
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->BoardHint->active(), on);
                if (!on) {
                    if (cell->mNum == 0) {
                        EXPECT_EQ(cell->BoardColor->sprite()->color, free);
                    }
                    EXPECT_EQ(cell->DefaultColor, free);
                    continue;
                }
                EXPECT_EQ(cell->BoardHint->sprite()->color, Faded(c, 0.12f));
                EXPECT_EQ(cell->DefaultColor, Faded(c, 0.24f));
                if (cell->mNum == 0) {
                    EXPECT_EQ(cell->BoardColor->sprite()->color, Faded(c, 0.24f));
                }
                if (i == 0) {
                    EXPECT_EQ(cell->BoardColor->sprite()->color, c) << "the root keeps its dot";
                }
                // Every cell but the last points on to the next one.
                const bool last = i + 1 == t.cells.size();
                EXPECT_EQ(cell->BoardHintArrow->active(), !last);
                if (!last) {
                    const engine::Vec2 step = t.cells[i + 1] - t.cells[i];
                    EXPECT_NEAR(cell->BoardHintArrow->position().x, step.x * 0.5f, 1e-6);
                    EXPECT_NEAR(cell->BoardHintArrow->position().y, step.y * 0.5f, 1e-6);
                }
            }
        }
        for (const auto& column : gm.BoardItemList)
            for (BoardItem* cell : column)
                if (cell && !onTrail(cell->Pos)) {
                    EXPECT_FALSE(cell->BoardHint->active());
                }
    };

    Run("tap HintBtn");
    EXPECT_TRUE(gm.IsHintShow);
    expectMarks(true);

    // A path over a marked cell takes the path's colour; pulled back, the cell shows the
    // hint tint again. Undo leaves the marks alone.
    const engine::Vec2 marked{3, 5};
    BoardItem* cell = gm.GetBoardItem(marked);
    // A step laid along the trail drops its chevron, and gets it back when undone.
    BoardItem* root = gm.GetBoardItem({3, 4});
    Run("down cell:3,4");
    Run("drag cell:3,5");
    Run("up cell:3,5");
    EXPECT_EQ(cell->mNum, 6);
    EXPECT_EQ(cell->BoardColor->sprite()->color, gm.ColorList[4]);
    EXPECT_TRUE(cell->BoardHint->active()) << "the overlay stays over the path";
    EXPECT_FALSE(root->BoardHintArrow->active());
    EXPECT_TRUE(cell->BoardHintArrow->active()) << "the next step is not laid yet";
    Run("down cell:3,5");
    Run("drag cell:3,4");
    Run("up cell:3,4");
    EXPECT_EQ(cell->mNum, 0);
    EXPECT_EQ(cell->BoardColor->sprite()->color, Faded(gm.ColorList[4], 0.24f));
    EXPECT_TRUE(root->BoardHintArrow->active());
    Run("tap UndoBtn");
    EXPECT_EQ(cell->mNum, 6);
    EXPECT_FALSE(root->BoardHintArrow->active());
    EXPECT_TRUE(gm.IsHintShow);
    Run("tap UndoBtn");
    expectMarks(true);

    // Hidden: a cell given up by a path goes back to the free colour.
    Run("tap HintBtn");
    EXPECT_FALSE(gm.IsHintShow);
    expectMarks(false);
    Run("down cell:3,4");
    Run("drag cell:3,5");
    Run("drag cell:3,4");
    Run("up cell:3,4");
    EXPECT_EQ(cell->BoardColor->sprite()->color, free);

    // Restart: a new board with no marks; the next press shows them again.
    Run("tap HintBtn");
    Run("down cell:3,4");
    Run("drag cell:3,5");
    Run("up cell:3,5");
    Run("tap RestartBtn");
    EXPECT_FALSE(gm.IsHintShow);
    expectMarks(false);
    Run("tap HintBtn");
    expectMarks(true);
}

TEST_F(Game, ATrailPositionOffTheBoardIsSkippedWithADiagnosticLine) {
    Start(0, 0, {}, "never");
    GameManager& gm = Gm();
    // Map 4's trails laid over map 0's small board: most of them fall off it.
    gm.MapNum = 4;
    // Only the map number was changed, so the trails of map 4 are looked up while the cells are
    // still those of the small board.
    gm.SwitchHint();
    const Taken t = Take();
    EXPECT_TRUE(HasPrefix(t.log, "hint trail leaves the board at"));
    // Hiding goes over the same trails, so MapNum must still be 4 here. Positions off the board
    // are met again, and the marks that did land on it must all go.
    gm.SwitchHint();
    for (const auto& column : gm.BoardItemList)
        for (BoardItem* cell : column)
            if (cell) {
                EXPECT_FALSE(cell->BoardHint->active());
            }
    // Puts the number back in step with the board that is loaded.
    gm.MapNum = 0;
}

// ---- reference pictures -----------------------------------------------------------------------

void ExpectLooksLike(app::ScriptDriver& d, const std::string& name) {
    const fs::path reference =
        fs::path(TESSADOT_SOURCE_DIR) / "tests/screens/golden" / (name + ".png");
    const fs::path actual = fs::path(TESSADOT_BINARY_DIR) / (name + ".actual.png");
    // The picture is taken before the update check, as both the check and the comparison work from
    // this file.
    ASSERT_EQ(d.RunLine("shot " + actual.string()), 0) << d.lastError();
    // When an update was asked for there is nothing to compare; the skip leaves this helper and
    // marks the test as skipped, not passed.
    if (golden::UpdateRequested(actual, reference)) GTEST_SKIP() << "rewrote " << reference;
    const golden::Pair shots = golden::LoadPair(actual, reference);
    ASSERT_TRUE(shots.ok);
    const golden::Difference diff = golden::Compare(shots.got, shots.want);
    // Both limits must hold. The name of the picture is in the message so that the two can be laid
    // side by side.
    EXPECT_LT(diff.mean, 0.5) << "see " << actual;
    EXPECT_LT(diff.worstMean, 6.0) << "see " << actual;
}

TEST_F(Game, HintOverlayMatchesTheReference) {
    // Fill "never" keeps the loading cover and the advert out of the picture.
    Start(4, 0, {}, "never");
    Run("tap HintBtn");
    Run("wait 0.5");
    ExpectLooksLike(*d_, "hint_map4_level0_540x960");
}

TEST_F(Game, RatingPromptMatchesTheReference) {
    Start(0, 7);
    // The finger is left down on purpose: four stars are lit while the question is still open, and
    // lifting it would answer and close the prompt.
    Run("down @Star4");
    Run("wait 0.3");
    ExpectLooksLike(*d_, "rate_asking_540x960");
}

}  // namespace
