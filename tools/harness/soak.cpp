/*
 * Plays the game headless through its own buttons, board after board, and stops at the first thing
 * that goes wrong. RunSoak starts the clock and hands its report to a Soak by reference; Run
 * starts a session and calls Board once per level, which stirs some boards at random, plays the
 * solution and moves on to the next level. Helpers report trouble by throwing Failure, which
 * RunSoak turns into the report's failure text, so counts gathered up to that point survive. Each
 * Board call relies on the one before having left a level opening.
 */
#include "soak.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

#include "board/game_manager.h"
#include "engine/engine.h"
#include "invariants.h"
#include "session.h"

namespace harness {

namespace {

class Soak {
  public:
    Soak(const SoakOptions& o, SoakReport& r) : o_(o), r_(r), rng_(o.seed) {}

    void Run() {
        const std::string dir = o_.dataDir.empty() ? FreshFolder("soak") : o_.dataDir;
        app::Options ao;
        ao.headless = true;
        ao.dataDir = dir;
        ao.sets = {{"hasSeenTutorial", 1}, {"mapNum", 0}, {"levelNum", 0}};
        Session s(ao);
        // Points at a local, so the helpers that use s_ may run only while Run is on the stack.
        s_ = &s;
        std::string why;
        if (!s.ok()) throw Failure{"the game did not start: " + s.app().error()};
        if (!s.WaitFor([] { return Session::Gm() != nullptr; }, 6)) throw Failure{"no game scene"};
        s.Wait(1);
        if (!s.app().engine().FindShownMember("FContinueBtn"))
            throw Failure{"the first screen has no continue button"};
        s.Must("tap FContinueBtn");
        // Sample 0 is taken before any board is played; GrowthKiB leaves it out.
        r_.residentKiB.push_back(ResidentKiB());
        for (int round = 0; round < o_.rounds; ++round) {
            for (int b = 0; b < o_.maps * 20; ++b) Board(round);
            // Assigned, not added: after a failure in mid-round the report still shows the figure
            // from the last full round.
            r_.covers = s.coversAnswered();
            s.Drain();
            r_.residentKiB.push_back(ResidentKiB());
            if (o_.verbose)
                std::fprintf(stderr, "soak: round %d done, %ld KiB resident\n", round + 1,
                             r_.residentKiB.back());
            // The next round starts at map 0 again.
            if (o_.maps < 10) {
                // With fewer than 10 maps the last board leads on past the wanted range, so go
                // back through the list. This also runs after the final round.
                ToMapList();
                if (!s.OpenLevelList(0, 0)) throw Failure{"no way to map 0 for the next round"};
                s.Must("tap LevelBtnList:0");
                Playable("the first level of the next round");
            }
        }
    }

  private:
    // Uniform over 0 to n - 1, so n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    void Playable(const std::string& what) {
        if (!s_->WaitFor([] { return Session::BoardPlayable(); }, 4))
            throw Failure{what + " did not open"};
    }

    void Check() {
        if (const auto* gm = Session::Gm()) {
            std::string broken = autoplay::CheckBoardInvariants(*gm);
            if (!broken.empty()) throw Failure{"the board broke:\n" + broken};
        }
    }

    // Looks for the button first, so one that is not shown gives false without running a script
    // line. Callers add the result to a counter, which therefore counts only taps that landed.
    bool Tap(const std::string& name) {
        return s_->app().engine().FindShownMember(name) &&
               s_->Line("tap " + name) == app::ScriptDriver::kOk;
    }

    // A few random moves, then take some of them back or start the board over.
    void Restless() {
        game::GameManager* gm = Session::Gm();
        const int w = gm->BoardWidth, h = gm->BoardHeight;
        for (int g = 0; g < 3; ++g) {
            int x = Pick(w), y = Pick(h);
            s_->Line("down cell:" + std::to_string(x) + "," + std::to_string(y));
            for (int d = 0; d < 4; ++d) {
                // Pick(3) - 1 is -1, 0 or 1, so the drag may stay put or go diagonally; at x = 0 a
                // step of -1 is clamped back to 0.
                x = std::clamp(x + Pick(3) - 1, 0, w - 1);
                y = std::clamp(y + Pick(3) - 1, 0, h - 1);
                s_->Line("drag cell:" + std::to_string(x) + "," + std::to_string(y));
            }
            s_->Line("up cell:" + std::to_string(x) + "," + std::to_string(y));
            Check();
            // Once the board takes no more moves, skip the undo or restart.
            if (!Session::BoardPlayable()) return;
        }
        if (Pick(2) == 0) {
            for (int u = 0; u < 3; ++u) r_.undos += Tap("UndoBtn");
        } else {
            r_.restarts += Tap("RestartBtn");
        }
        Check();
    }

    void SettingsTrip() {
        if (!Tap("SettingBtn")) return;
        ++r_.settingsTrips;
        // Both buttons are tapped twice, in alternation.
        for (const char* b : {"SoundBtn", "MusicBtn", "SoundBtn", "MusicBtn"}) Tap(b);
        Tap("SettingBtn");
    }

    void ToMapList() {
        if (!Tap("BackBtn")) throw Failure{"no back button on the game screen"};
        s_->Wait(0.3);
        // From the first screen to the map list: whichever button leads there.
        for (const char* b : {"FNewGameBtn", "FClickNewGameBtn", "FMapsBtn"})
            if (Tap(b)) break;
        s_->Wait(0.3);
    }

    void Board(int round) {
        Playable("round " + std::to_string(round + 1) + " board " + std::to_string(r_.boards));
        // Out of ten: 0-2 random moves, 3-4 a hint, 5 a settings trip, 6-9 straight to the
        // solution.
        const int what = Pick(10);
        if (what < 3) Restless();
        if (what == 3 || what == 4) r_.hints += Tap("HintBtn");
        if (what == 5) SettingsTrip();
        if (!Session::BoardPlayable() && !s_->WaitFor([] { return Session::BoardPlayable(); }, 2))
            throw Failure{"the board stopped taking moves before it was solved"};
        // A finished board must stop taking moves, so one still playable after the solution counts
        // as a failure too.
        if (!s_->PlaySolution([this] { Check(); }) || Session::BoardPlayable())
            throw Failure{"map " + std::to_string(Session::Gm()->MapNum) + " level " +
                          std::to_string(Session::Gm()->LevelNum) + " did not finish"};
        ++r_.boards;
        if (!s_->WaitForNext()) throw Failure{"the next button never showed"};
        s_->Drain();
        // The map list instead, for the level the next button would have opened (within
        // a map: across its end the list shows the map just finished).
        const game::GameManager* gm = Session::Gm();
        // If the map button takes no tap, control falls through to the next button.
        if (gm->LevelNum < 19 && Pick(8) == 0 && Tap("MapBtn")) {
            ++r_.mapTrips;
            const std::string next = "LevelBtnList:" + std::to_string(gm->LevelNum + 1);
            if (!s_->OpenLevelList(gm->MapNum, gm->LevelNum + 1) || !Tap(next))
                throw Failure{"the map list took no tap on " + next};
        } else if (!Tap("NextBtn")) {
            throw Failure{"the next button took no tap"};
        }
    }

    const SoakOptions& o_;
    SoakReport& r_;
    std::mt19937 rng_;
    Session* s_ = nullptr;
};

}  // namespace

long SoakReport::GrowthKiB() const {
    // Needs the start sample and two rounds. For samples 100, 140, 150 the growth is 150 - 140 =
    // 10.
    if (residentKiB.size() < 3) return 0;
    return residentKiB.back() - residentKiB[1];
}

std::string SoakReport::Text() const {
    std::ostringstream out;
    out << (failure.empty() ? "soak: every check held" : "soak: FAILED") << "; " << boards
        << " boards finished (" << undos << " undos, " << restarts << " restarts, " << hints
        << " hints, " << settingsTrips << " settings trips, " << mapTrips << " map-list trips, "
        << covers << " covers answered) in " << seconds << " s\n  resident KiB at start";
    for (size_t i = 0; i < residentKiB.size(); ++i)
        out << (i == 0 ? ": " : i == 1 ? "; after round 1: " : ", ") << residentKiB[i];
    out << "; growth after round 1: " << GrowthKiB() << " KiB\n";
    if (!failure.empty()) out << failure << "\n";
    return out.str();
}

SoakReport RunSoak(const SoakOptions& options) {
    SoakReport r;
    const auto start = std::chrono::steady_clock::now();
    try {
        Soak(options, r).Run();
    } catch (const Failure& f) {
        r.failure = f.what;
    }
    // Reached after a failure as well, so the time is filled in either way.
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

}  // namespace harness
