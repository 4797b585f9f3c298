/*
 * Plays the game at random for a set number of events and checks its rules as it goes. Monkey runs
 * one game session after another on the same data folder, and each session mixes taps, drags,
 * waits and solved boards. After these, Check looks at the board, at touches that went beneath a
 * cover and at progress that must not shrink, and a broken rule throws a Failure that RunMonkey
 * stores in the report. The progress seen so far outlives a session, so a loss across a restart is
 * caught as well.
 */
#include "monkey.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>

#include "app/script_driver.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "engine/store.h"
#include "invariants.h"
#include "session.h"

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// Width and height as text, which OneRun turns into numbers. Its Pick(3) has to match the number
// of rows.
const char* const kSizes[][2] = {{"540", "960"}, {"1080", "2340"}, {"1536", "2048"}};

// Prefers the member path over the plain node name and adds the button's handler, so a report can
// tell apart nodes that share a name.
std::string NodeName(const engine::Node& n) {
    std::string name = n.member.empty() ? n.name : n.MemberPath();
    if (n.button() && !n.button()->handlerName.empty())
        name += " (" + n.button()->handlerName + ")";
    return name;
}

class Monkey {
  public:
    // Writes into the caller's report as it goes, so the counts are there even when a run ends in
    // a failure. Both references must outlive the monkey.
    Monkey(const MonkeyOptions& o, MonkeyReport& r) : o_(o), r_(r), rng_(o.seed) {}

    // Repeats runs until the event budget is used. The folder is only wiped between runs, when no
    // session is open on it.
    void Run() {
        std::string dir = o_.dataDir.empty() ? FreshFolder("monkey") : o_.dataDir;
        std::filesystem::create_directories(dir);
        bool empty = std::filesystem::is_empty(dir);
        while (r_.events < o_.events) {
            // Now and then the player starts over on a new phone: the first run again.
            if (r_.runs > 0 && Pick(100) < 12) {
                std::filesystem::remove_all(dir);
                std::filesystem::create_directories(dir);
                empty = true;
                // A wiped folder starts from nothing, so the remembered progress has to go with
                // it, or Check would report every key as lost.
                grown_.clear();
            }
            OneRun(dir, empty);
            empty = false;
        }
    }

  private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    double Real(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

    // Throws, so nothing after it in the caller runs. It needs a live session for the history, and
    // the seed and event number it adds help to repeat the run.
    void Fail(const std::string& what) {
        std::ostringstream out;
        out << what << "\n  (seed " << o_.seed << ", game run " << r_.runs << ", event "
            << r_.events << "; the last script lines of this run, to replay:)\n"
            << session_->History();
        throw Failure{out.str()};
    }

    void OneRun(const std::string& dir, bool empty) {
        app::Options ao;
        ao.headless = true;
        ao.dataDir = dir;
        const auto& size = kSizes[Pick(3)];
        ao.width = std::stoi(size[0]);
        ao.height = std::stoi(size[1]);
        // Seven runs in ten have analytics ready, two have it fail and one has it never answer.
        const int mode = Pick(10);
        ao.analytics = mode < 7   ? engine::LocalAnalytics::Mode::Ready
                       : mode < 9 ? engine::LocalAnalytics::Mode::Fail
                                  : engine::LocalAnalytics::Mode::Never;
        ++r_.runs;
        r_.firstRuns += empty;
        session_ = std::make_unique<Session>(ao);
        if (!session_->ok()) Fail("the game did not start: " + session_->app().error());
        engine::Engine& eng = session_->app().engine();
        // Watches where each touch really lands while a cover is on top. It only notes the first
        // violation and leaves the throwing to the next Check, so the game is not interrupted in
        // the middle of handling a touch.
        eng.touchObserver = [this, &eng](const engine::Engine::TouchRoute& route) {
            const engine::Node* cover = eng.TopCover();
            if (!cover) return;
            if (route.kind == engine::Engine::TouchRoute::Kind::Press)
                covers_.insert(NodeName(*cover));
            if (route.node && eng.IsBeneath(*route.node, *cover) && violation_.empty())
                violation_ =
                    std::string(route.kind == engine::Engine::TouchRoute::Kind::Press ? "a press"
                                                                                      : "a click") +
                    " went to " + NodeName(*route.node) + " beneath the cover " + NodeName(*cover);
        };
        session_->Wait(Real(0.2, 2.5));
        Check();
        // The length varies around restartEvery: with 400 a run lasts from 200 to 600 events. It
        // is never planned shorter than 50, though the total budget can cut it off.
        const uint64_t runEnd =
            r_.events + std::max<uint64_t>(
                            50, o_.restartEvery / 2 + Pick(static_cast<int>(o_.restartEvery + 1)));
        while (r_.events < o_.events && r_.events < runEnd) Act();
        // Most runs end with the app-quit notification; some just stop, as a killed app.
        if (Pick(2) == 0) session_->Line("quit");
        eng.touchObserver = nullptr;
        // Read while the session is still there, since the next line destroys it.
        if (const auto* gm = Session::Gm()) r_.finalGameTimes = gm->GameTimes;
        session_.reset();
    }

    // One random thing a restless player does.
    void Act() {
        // Out of 100: 34 taps, 36 board gestures, 10 screen gestures, 14 waits and 6 solved
        // boards. A solve with no playable board does nothing and costs no event, so the loop in
        // OneRun simply picks again.
        const int what = Pick(100);
        if (what < 34) return Tap();
        if (what < 70) return CellGesture();
        if (what < 80) return ScreenGesture();
        if (what < 94) {
            ++r_.waits;
            const int kind = Pick(20);
            // One wait in twenty is long, 5 to 60 seconds; five are 0.3 to 2.5 seconds, and the
            // other fourteen are shorter than a third of a second.
            session_->Wait(kind == 0 ? Real(5, 60) : kind < 6 ? Real(0.3, 2.5) : Real(0.01, 0.3));
            return Check();
        }
        if (Session::BoardPlayable()) {
            ++r_.solves;
            session_->PlaySolution([this] { Event(); });
        }
    }

    void Event() {
        ++r_.events;
        Check();
    }

    // A touch line: a refused position (off the screen, no such cell) sends nothing.
    void Touch(const std::string& line) {
        const int rc = session_->Line(line);
        if (rc == app::ScriptDriver::kBadLine) Fail("the monkey wrote a bad line: " + line);
        if (rc == app::ScriptDriver::kOk) Event();
    }

    // One time in five it draws from all shown names and not just the enabled ones, so controls
    // that are switched off get pressed too.
    void Tap() {
        std::vector<std::string> names =
            Pick(5) == 0 ? session_->ShownNames() : session_->EnabledNames();
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& n) {
                                       // The name becomes one word of a script line, so an empty
                                       // one, or one with a space, tab or hash sign, cannot be
                                       // used.
                                       return n.empty() ||
                                              n.find_first_of(" \t#") != std::string::npos;
                                   }),
                    names.end());
        if (names.empty()) return CellGesture();
        const std::string& name = names[static_cast<size_t>(Pick(static_cast<int>(names.size())))];
        const int rc = session_->Line("tap " + name);
        if (rc == app::ScriptDriver::kBadLine) Fail("the monkey wrote a bad line: tap " + name);
        if (rc == app::ScriptDriver::kOk) {
            ++r_.taps;
            ++r_.tapped[name];
            // A tap is a press and a release, so it counts as two events, in step with gestures
            // where each accepted touch line counts as one.
            r_.events += 2;
            Check();
        }
    }

    std::string CellLine(const char* phase, int x, int y) {
        return std::string(phase) + " cell:" + std::to_string(x) + "," + std::to_string(y);
    }

    // A press on a random cell, up to eight moves and usually a release. Without a board it
    // becomes a screen gesture.
    void CellGesture() {
        const game::GameManager* gm = Session::Gm();
        if (!gm || gm->BoardWidth <= 0 || gm->BoardHeight <= 0) return ScreenGesture();
        ++r_.cellGestures;
        const int w = gm->BoardWidth, h = gm->BoardHeight;
        int x = Pick(w), y = Pick(h);
        Touch(CellLine("down", x, y));
        const int drags = Pick(9);
        static const int kMoves[][2] = {{0, 1},  {0, -1},  {-1, 0}, {1, 0},  {1, 1}, {-1, 1},
                                        {1, -1}, {-1, -1}, {2, 0},  {0, -2}, {3, 3}, {0, 0}};
        for (int d = 0; d < drags; ++d) {
            const auto& m = kMoves[Pick(12)];
            // Off the board now and then: a finger slides past the edge.
            x = std::clamp(x + m[0], -1, w);
            // The clamp allows one step outside the board. On a board 5 wide, x 4 with a move of 3
            // becomes 5, which is outside: the drag goes to a random screen point, and x returns
            // to 4 for the next move.
            y = std::clamp(y + m[1], -1, h);
            if (x < 0 || y < 0 || x >= w || y >= h) {
                ScreenDrag();
                x = std::clamp(x, 0, w - 1);
                y = std::clamp(y, 0, h - 1);
            } else {
                Touch(CellLine("drag", x, y));
            }
        }
        // Now and then the finger is never lifted before the next press.
        if (Pick(30) != 0) Touch(CellLine("up", x, y));
    }

    std::string PxLine(const char* phase) {
        engine::Engine& eng = session_->app().engine();
        char buf[80];
        // The 0.1 keeps the rounded text on the screen: at a width of 540 the largest value
        // printed is 539.9, where 539.96 would have been printed as 540.0.
        std::snprintf(buf, sizeof buf, "%s %.1f %.1f", phase,
                      Real(0, static_cast<double>(eng.screenWidth()) - 0.1),
                      Real(0, static_cast<double>(eng.screenHeight()) - 0.1));
        return buf;
    }

    void ScreenDrag() { Touch(PxLine("drag")); }

    void ScreenGesture() {
        ++r_.screenGestures;
        Touch(PxLine("down"));
        const int drags = Pick(6);
        for (int d = 0; d < drags; ++d) ScreenDrag();
        Touch(PxLine("up"));
    }

    // Called after each event and wait, so a failure is found close to what caused it. A violation
    // noted by the touch observer is raised first.
    void Check() {
        if (!violation_.empty()) Fail(violation_);
        if (const game::GameManager* gm = Session::Gm()) {
            if (!gm->BoardItemList.empty()) {
                std::string broken = autoplay::CheckBoardInvariants(*gm);
                if (!broken.empty()) Fail("the board broke:\n" + broken);
            }
        }
        // Each growing key is compared with the last value seen, then that value is replaced.
        // Equal values pass, and a key seen for the first time only sets the mark.
        for (const auto& [key, value] : session_->GrowingKeys()) {
            auto it = grown_.find(key);
            if (it != grown_.end() && value < it->second)
                Fail("\"" + key + "\" went down from " + std::to_string(it->second) + " to " +
                     std::to_string(value));
            grown_[key] = value;
        }
        // A key that vanished went down to its default.
        if (grown_.size() > 0)
            for (const auto& [key, value] : grown_)
                if (value != 0 && !session_->app().store().HasKey(key))
                    Fail("\"" + key + "\" vanished (was " + std::to_string(value) + ")");
        if (o_.verbose && r_.events >= nextReport_) {
            std::fprintf(stderr, "monkey: %llu events, %llu runs\n",
                         static_cast<unsigned long long>(r_.events),
                         static_cast<unsigned long long>(r_.runs));
            nextReport_ += 100000;
        }
    }

    const MonkeyOptions& o_;
    MonkeyReport& r_;
    std::mt19937 rng_;
    std::unique_ptr<Session> session_;
    std::map<std::string, int32_t> grown_;
    std::set<std::string> covers_;
    std::string violation_;
    uint64_t nextReport_ = 100000;

  public:
    // Covers of all runs together, without duplicates and in sorted order.
    std::vector<std::string> Covers() const { return {covers_.begin(), covers_.end()}; }
};

}  // namespace

std::string MonkeyReport::Text() const {
    std::ostringstream out;
    out << (failure.empty() ? "monkey: every check held" : "monkey: FAILED") << "; " << events
        << " events (" << taps << " taps, " << cellGestures << " board gestures, " << screenGestures
        << " screen gestures, " << solves << " boards played through, " << waits << " waits) over "
        << runs << " game runs (" << firstRuns << " first runs) in " << seconds << " s\n";
    out << "controls tapped (" << tapped.size() << "):";
    for (const auto& [name, n] : tapped) out << " " << name << "=" << n;
    out << "\ncovers on top at a press (" << covers.size() << "):";
    for (const auto& c : covers) out << " [" << c << "]";
    out << "\n";
    if (!failure.empty()) out << failure << "\n";
    return out.str();
}

// The monkey is made outside the try block so that its covers can still be read after a failure.
MonkeyReport RunMonkey(const MonkeyOptions& options) {
    MonkeyReport report;
    const auto start = Clock::now();
    Monkey monkey(options, report);
    try {
        monkey.Run();
    } catch (const Failure& f) {
        report.failure = f.what;
    }
    report.covers = monkey.Covers();
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return report;
}

}  // namespace harness
