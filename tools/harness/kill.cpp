/*
 * Tests that progress survives a sudden kill, with two sides that talk over a pipe. Player runs
 * the game in the child process and announces the progress each action must leave, then what it
 * did leave once the store is flushed. RunKill spawns that child, kills it, replays its lines into
 * a last complete state and a pending one, and starts the game binary on the same folder to see
 * which of the two is on disk. What that check run loads becomes the starting point of the next
 * round. Both sides compare key maps passed through Normal, so a missing key and a default value
 * count as equal.
 */
#include "kill.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "board/game_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/store.h"
#include "keys/keys.h"
#include "screens/ui_manager.h"
#include "session.h"

namespace harness {

namespace fs = std::filesystem;
using Keys = std::map<std::string, int32_t>;

// Decides which keys take part in every comparison here. The rfind call with position 0 is a
// prefix test, so the hint key of any level matches. A key left out of this test can change or
// vanish without failing a run.
bool IsTrackedKey(const std::string& key) {
    return IsGrowingKey(key) || key == "mapNum" || key == "levelNum" || key == "isSoundOn" ||
           key == "isMusicOn" || key == "starNum" || key.rfind("HintHasShow", 0) == 0;
}

namespace {

// These must agree with what the game assumes for a missing key, as SwitchSound does when it reads
// isSoundOn with 1. A wrong default would make Normal hide a real value or report a difference
// that means nothing.
int32_t DefaultOf(const std::string& key) {
    if (key == "isSoundOn") return 1;
    if (key == "starNum") return -1;
    return 0;
}

// Tracked keys, with the keys at their default left out: a key never written and one
// written with its default read the same.
Keys Normal(const Keys& all) {
    Keys out;
    for (const auto& [k, v] : all)
        if (IsTrackedKey(k) && v != DefaultOf(k)) out[k] = v;
    return out;
}

// An empty map becomes "-" so that a report line still has its last word and RunKill can read it
// by splitting at spaces. The map is sorted, so equal progress gives equal text, such as
// "gameTimes=3,levelNum=4".
std::string Text(const Keys& keys) {
    std::string out;
    for (const auto& [k, v] : keys) {
        if (!out.empty()) out += ",";
        out += k + "=" + std::to_string(v);
    }
    return out.empty() ? "-" : out;
}

// The inverse of Text: "-" gives an empty map, and an item with no equals sign is passed over.
// Values must be whole numbers, since stol throws on anything else.
Keys Parse(const std::string& text) {
    Keys out;
    if (text == "-") return out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        out[item.substr(0, eq)] = static_cast<int32_t>(std::stol(item.substr(eq + 1)));
    }
    return out;
}

// The keys an answer to a prompt may change, to whatever the player chose.
const std::set<std::string> kAnswerKeys = {"starNum"};

// Compares copies with the free keys removed from both, so a free key may differ, or be present on
// one side only, without breaking equality.
bool SameBut(const Keys& a, const Keys& b, const std::set<std::string>& free) {
    Keys x = a, y = b;
    for (const auto& k : free) {
        x.erase(k);
        y.erase(k);
    }
    return x == y;
}

// ---- the child -----------------------------------------------------------------------

class Player {
  public:
    // Keeps a reference to the options, so they must outlive the player. The seed fixes the
    // sequence of random picks.
    explicit Player(const PlayerOptions& o) : o_(o), rng_(o.seed) {}

    // Returns 0 once the boards are played and 3 on an error, which is also said as a line
    // starting with "error". RunKill treats either ending as a failure, because the child is meant
    // to be alive when the kill comes.
    int Run() {
        app::Options ao;
        ao.headless = true;
        ao.dataDir = o_.dataDir;
        ao.sets = {{"hasSeenTutorial", 1}};
        if (o_.entry == "cli") {
            // The stored level, named on the command line as a player's shortcut would.
            engine::Log quiet(false, nullptr);
            // Lives only in this block, so it is gone before the Session below opens the same
            // folder. A folder with no stored level gives map 0, level 0.
            engine::Store stored(fs::path(o_.dataDir) / "progress.txt", quiet);
            ao.map = stored.GetInt(game::keys::kMapNum, 0);
            ao.level = stored.GetInt(game::keys::kLevelNum, 0);
        }
        Session s(ao);
        s_ = &s;
        if (!s.ok()) return Say("error start " + s.app().error()), 3;
        // As a window run does: batches are written on the store's writer thread.
        s.app().store().StartWriter();
        // The hook splits a write into steps with a random pause of up to 2.499 ms after each,
        // which widens the window for a kill. The Durable step is reported without a pause,
        // because RunKill counts the write as over from there.
        if (o_.slowWrites)
            s.app().store().SetWriteHookForTesting([this](engine::Store::WriteStep step) {
                // The step is said first, so a kill in the pause is known to be mid-write.
                Say("step " + std::to_string(static_cast<int>(step)));
                if (step != engine::Store::WriteStep::Durable)
                    ::usleep(static_cast<useconds_t>(Pick(2500)));
            });
        try {
            if (!Enter()) return Say("error entry " + o_.entry + " opened no board"), 3;
            Say("ready " + Text(Snapshot()));
            for (int b = 0; b < o_.boards; ++b) OneBoard();
        } catch (const Failure& f) {
            Say("error " + f.what);
            return 3;
        }
        return 0;
    }

  private:
    // Uniform from 0 to n - 1, so n must be at least 1. Pick(4) == 0 is therefore true one time in
    // four.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Newlines inside the text become spaces, since RunKill reads one report per line and a long
    // error would otherwise look like several.
    void Say(const std::string& line) {
        std::string l = line;
        for (char& c : l)
            if (c == '\n') c = ' ';
        l += "\n";
        // Straight to the pipe: a line is out before the next step begins.
        for (size_t done = 0; done < l.size();) {
            // A pipe may take only part of the line, so the loop goes on from what was accepted.
            // When the write fails, the rest of the line is dropped.
            ssize_t n = ::write(1, l.data() + done, l.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

    // An action is complete once its save is on the disk: the writer thread's work too.
    void Done(const std::string& line) {
        // The flush has to come before the line is said. With the order turned round, a kill
        // between the two would leave a "done" whose save is not on disk yet, and RunKill would
        // report lost progress.
        s_->app().store().Flush();
        Say("done " + line);
    }

    Keys Snapshot() {
        Keys all;
        for (const auto& [k, v] : s_->app().store().All()) all[k] = v;
        return Normal(all);
    }

    bool Shown(const std::string& name) {
        const engine::Node* n = s_->app().engine().FindShownMember(name);
        return n && (!n->button() || n->button()->interactable);
    }

    // Gets from start-up to a playable board by one of three routes: the continue button for
    // "menus", nothing to press for "cli", and for any other value a script file whose lines are
    // run in order. All three end in the same wait for a playable board.
    bool Enter() {
        if (!s_->WaitFor([] { return Session::Gm() != nullptr; }, 6)) return false;
        if (o_.entry == "menus") {
            static const char* const kContinue[] = {"FContinueBtn", "FClickContinueBtn",
                                                    "ContinueBtn"};
            std::string found;
            s_->WaitFor(
                [&] {
                    for (const char* c : kContinue)
                        if (Shown(c)) found = c;
                    return !found.empty();
                },
                6);
            if (found.empty()) return false;
            s_->Must("tap " + found);
        } else if (o_.entry != "cli") {
            std::ifstream script(o_.entry);
            if (!script) throw Failure{"cannot read the entry script " + o_.entry};
            std::string line;
            while (std::getline(script, line)) s_->Must(line);
        }
        if (!s_->WaitFor([] { return Session::BoardPlayable(); }, 6)) return false;
        // A board opened from the command line is fitted to the screen on the next frame.
        s_->Wait(0.1);
        return true;
    }

    // Plays one level from prompt to next board, and predicts the progress before touching it. The
    // prompt and the hint come first because both can write keys of their own; the progress is
    // read only after them, so the prediction starts from what is really stored.
    void OneBoard() {
        game::GameManager* gm = Session::Gm();
        if (!Session::BoardPlayable()) throw Failure{"no board to play"};
        if (!AnswerPrompt()) throw Failure{"a cover over the board stayed"};
        if (Pick(4) == 0) PressHint();
        // What the finish must leave, worked out from the progress before it.
        Keys all;
        for (const auto& [k, v] : s_->app().store().All()) all[k] = v;
        const int map = gm->MapNum, level = gm->LevelNum;
        const std::string pass = game::keys::LevelPass(map, level);
        // A level's score and its map's pass count are added only the first time it is passed,
        // while gameTimes goes up on every finish. Indexing a key that is not there adds it with
        // 0, which Normal later drops for keys whose default is 0.
        const bool first = all[pass] != 1;
        int score = 0;
        if (auto* ui = game::UiManager::instance)
            if (static_cast<size_t>(map) < ui->MapScoreList.size())
                score = ui->MapScoreList[static_cast<size_t>(map)];
        Keys after = all;
        after[pass] = 1;
        if (first) {
            after[game::keys::HasPassedNum(map)] = all[game::keys::HasPassedNum(map)] + 1;
            after["totalScore"] = all["totalScore"] + score;
        }
        after["gameTimes"] = all["gameTimes"] + 1;
        // A map has levels 0 to 19 and the maps wrap after 9. Finishing map 2 level 7 leads to map
        // 2 level 8, map 2 level 19 to map 3 level 0, and map 9 level 19 to map 0 level 0.
        after["levelNum"] = level == 19 ? 0 : level + 1;
        after["mapNum"] = level == 19 ? (map + 1) % 10 : map;
        // Said before the first touch, so the whole time spent solving counts as in flight. A kill
        // early in the drag must find the old progress, and one after the save must find all of
        // the new.
        Say("begin finish " + Text(Normal(after)));
        // Pauses mid-drag, so kills land with a finger on the board.
        const bool played = s_->PlaySolution([this] {
            if (Pick(8) == 0) s_->Wait(0.001 * Pick(300));
        });
        // Playing the moves is not enough: a board that is still playable afterwards was not
        // finished, and the failure says which of the two went wrong.
        if (!played || Session::BoardPlayable())
            throw Failure{"map " + std::to_string(map) + " level " + std::to_string(level) +
                          " did not finish (" +
                          (played ? "the solution did not finish it" : s_->lastError()) + ")"};
        Done("finish " + Text(Snapshot()));
        // The score count-up, an advert when one is due, then the next button.
        if (!s_->WaitForNext()) throw Failure{"the next button never showed"};
        // Two times in ten the player goes to the level list, if the map button is shown, and
        // otherwise takes the next button. One time in ten it also switches the sound once the
        // next board is open.
        const int what = Pick(10);
        if (what < 2 && Shown("MapBtn")) return ChooseLevel();
        s_->Must("tap NextBtn");
        if (!s_->WaitFor([] { return Session::BoardPlayable(); }, 3))
            throw Failure{"the next button opened no board"};
        if (what == 2) SwitchSound();
    }

    // Opens the level list and picks one of 20 levels at random. As in OneBoard, the expected
    // progress is announced before the tap that stores it.
    void ChooseLevel() {
        const int map = Session::Gm()->MapNum;
        s_->Must("tap MapBtn");
        game::UiManager* ui = game::UiManager::instance;
        const int k = Pick(20);
        const std::string btn = "LevelBtnList:" + std::to_string(k);
        if (!ui || !s_->OpenLevelList(map, k)) throw Failure{"the maps screen shows no " + btn};
        Keys after;
        for (const auto& [key, v] : s_->app().store().All()) after[key] = v;
        // The map comes from what the screen holds after the list is opened, since that need not
        // be the map asked for.
        after["mapNum"] = ui->TempMapNum;
        after["levelNum"] = k;
        Say("begin choose " + Text(Normal(after)));
        s_->Must("tap " + btn);
        Done("choose " + Text(Snapshot()));
        if (!s_->WaitFor([] { return Session::BoardPlayable(); }, 3))
            throw Failure{btn + " opened no board"};
    }

    // Whether a player's tap on `name` would reach it: shown, on, and under no cover.
    bool Reachable(const std::string& name) {
        engine::Engine& eng = s_->app().engine();
        const engine::Node* n = eng.FindShownMember(name);
        const engine::Node* cover = eng.TopCover();
        return n && (!n->button() || n->button()->interactable) &&
               (!cover || !eng.IsBeneath(*n, *cover));
    }

    // A prompt over the board (the rating prompt) is answered as an action of its own:
    // its answer is the player's choice, so only its key may change. Every way to the
    // board's controls goes through here, so no answer is ever written unannounced.
    bool AnswerPrompt() {
        engine::Engine& eng = s_->app().engine();
        const engine::Node* cover = eng.TopCover();
        const engine::Node* undo = eng.FindShownMember("UndoBtn");
        // The undo button stands for the controls of the board: only a cover lying over it counts
        // as a prompt. With no cover, no undo button shown, or a cover elsewhere, there is nothing
        // to answer and play may go on.
        if (!cover || !undo || !eng.IsBeneath(*undo, *cover)) return true;
        // The answer cannot be predicted, so the unchanged progress is announced. RunKill allows
        // for this by accepting whatever "done answer" reports, and by ignoring starNum when the
        // kill falls before that line.
        Say("begin answer " + Text(Snapshot()));
        if (!s_->ClearCovers()) return false;
        Done("answer " + Text(Snapshot()));
        return true;
    }

    // The first hint press of a level stores its key, and with no advert loaded the miss
    // count too, in one write; the advert it may bring is closed before play goes on.
    void PressHint() {
        game::GameManager* gm = Session::Gm();
        if (!gm || !Reachable("HintBtn")) return;
        const std::string key = game::keys::HintHasShow(gm->MapNum, gm->LevelNum);
        // A level whose hint key is already stored is left alone, so the announced action is
        // always a change of that key from unset to 1.
        if (s_->app().store().GetInt(key, 0) == 1) return;
        Keys after;
        for (const auto& [k, v] : s_->app().store().All()) after[k] = v;
        after[key] = 1;
        Say("begin hint " + Text(Normal(after)));
        s_->Must("tap HintBtn");
        Done("hint " + Text(Snapshot()));
        if (!s_->ClearCovers()) throw Failure{"the hint's advert stayed over the board"};
    }

    // Flips the sound setting through the panel. It returns without a word when the settings
    // button cannot be reached, but once the panel is open a missing switch is a failure.
    void SwitchSound() {
        if (!AnswerPrompt() || !s_->ClearCovers() || !Reachable("SettingBtn")) return;
        s_->Must("tap SettingBtn");
        s_->Wait(0.3);  // the panel opens
        if (!Reachable("SoundBtn")) {
            const engine::Node* cover = s_->app().engine().TopCover();
            throw Failure{"the settings panel shows no reachable sound switch (cover " +
                          (cover ? cover->name : std::string("none")) + ")"};
        }
        Keys after;
        for (const auto& [key, v] : s_->app().store().All()) after[key] = v;
        // A missing key reads as 1, sound on, so the first switch stores 0. The next one sets it
        // back to 1, which is the default and so drops out of the compared text.
        after["isSoundOn"] = s_->app().store().GetInt("isSoundOn", 1) == 1 ? 0 : 1;
        Say("begin sound " + Text(Normal(after)));
        s_->Must("tap SoundBtn");
        Done("sound " + Text(Snapshot()));
        // Tapping the same button again closes the panel. This goes through Line and its result is
        // not looked at, as the setting has already been checked and reported.
        if (Shown("SettingBtn")) s_->Line("tap SettingBtn");
    }

    const PlayerOptions& o_;
    std::mt19937 rng_;
    Session* s_ = nullptr;
};

// ---- the killer ------------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    // The read end of the pipe that carries the child's standard output. Whoever calls Spawn has
    // to close it and also reap the pid.
    int out = -1;
};

// Starts args[0] as a path, with no search, and passes the whole list as its arguments. If the
// program cannot be started the child leaves with code 127. The parent closes its copy of the
// write end, because while that stays open a read would never see the end of the child's output.
Child Spawn(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) throw Failure{"pipe: " + std::string(std::strerror(errno))};
    pid_t pid = ::fork();
    if (pid < 0) throw Failure{"fork: " + std::string(std::strerror(errno))};
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        // Standard error is thrown away, so only standard output reaches the checks in RunKill.
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return Child{pid, fds[0]};
}

// Reads what the child writes until `until` or its end; true at the end of its output.
bool ReadUntil(int fd, std::string& into, std::chrono::steady_clock::time_point until) {
    char buf[4096];
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // A deadline already past gives a wait of 0, so the call takes what is in the pipe and
        // does not block. RunKill uses this to collect the last lines after the kill.
        int ms =
            until <= now
                ? 0
                : static_cast<int>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count());
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, ms);
        // False means the time ran out, or the poll failed, with the output still open. True,
        // below, means the other end was closed, which for a player means it ended before it was
        // killed.
        if (r <= 0) return false;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return true;
        into.append(buf, static_cast<size_t>(n));
    }
}

// A signal can interrupt the wait, so it is tried again on EINTR. Without this call each killed
// child would stay behind as a zombie.
int Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Runs a program to its end; its standard output, and its exit code in `code`.
std::string RunToEnd(const std::vector<std::string>& args, int& code) {
    Child c = Spawn(args);
    std::string out;
    ReadUntil(c.out, out, std::chrono::steady_clock::now() + std::chrono::seconds(120));
    ::close(c.out);
    int status = Reap(c.pid);
    // An end by signal is turned into 128 plus its number, as shells do: signal 11 gives 139. It
    // can then never be mistaken for a normal exit with 0.
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return out;
}

// The "store" object of a dump line.
Keys StoreOfDump(const std::string& dump) {
    Keys out;
    size_t at = dump.find("\"store\":{");
    if (at == std::string::npos) return out;
    at += 9;
    const size_t end = dump.find('}', at);
    std::string body = dump.substr(at, end - at);
    std::stringstream in(body);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t colon = item.find("\":");
        if (item.size() < 4 || colon == std::string::npos) continue;
        // For the item "gameTimes":12 the closing quote is at index 10, so the key is the 9
        // characters from index 1 and the number starts at index 12.
        out[item.substr(1, colon - 1)] = static_cast<int32_t>(std::stol(item.substr(colon + 2)));
    }
    return out;
}

}  // namespace

int RunPlayer(const PlayerOptions& options) {
    return Player(options).Run();
}

std::string KillReport::Text() const {
    std::ostringstream out;
    out << (failure.empty() ? "kill: every check held" : "kill: FAILED") << "; " << kills
        << " kills survived (" << midWrite << " inside a durable write), " << restarts
        << " restarts checked; " << inFlight << " kills fell inside an action (" << inFlightApplied
        << " of them found complete, " << inFlight - inFlightApplied << " found untouched); "
        << actionsDone << " actions reported complete (" << finishes
        << " level finishes), gameTimes " << gameTimes << " at the end, in " << seconds << " s\n";
    if (!failure.empty()) out << failure << "\n";
    return out.str();
}

// Each round is spawn, wait, kill, read the report, restart and compare. The first failed check
// throws and ends the run, and the counts gathered so far are still returned with the failure
// text.
KillReport RunKill(const KillOptions& o) {
    KillReport r;
    const auto start = std::chrono::steady_clock::now();
    std::mt19937 rng(o.seed);
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    const std::string dir = o.dataDir.empty() ? FreshFolder("kill") : o.dataDir;
    fs::create_directories(dir);
    // Placed beside the data folder, not in it, so the game never finds a foreign file among its
    // own.
    const std::string check = dir + ".check.txt";
    {
        std::ofstream s(check);
        s << "wait 1.5\ndump\nquit\n";
    }
    // Starts empty, so a folder passed in by the caller must hold no tracked progress away from
    // its defaults, or the first round fails.
    Keys verified;  // what the last check run loaded
    try {
        for (int i = 0; i < o.kills; ++i) {
            // Each child gets its own seed so the rounds differ but can be repeated: seed 1 and
            // round 7 give 1007.
            Child c = Spawn({o.harnessBinary, "player", "--data", dir, "--entry", o.entry, "--seed",
                             std::to_string(o.seed * 1000u + static_cast<unsigned>(i))});
            // Mostly early (start-up, the first finish, a write), now and then much later.
            const int ms = pick(0, 9) == 0 ? pick(400, 2500) : pick(2, 400);
            std::string out;
            const bool ended = ReadUntil(
                c.out, out, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
            ::kill(c.pid, SIGKILL);
            // Reaped before the last read, so the child can write nothing more and the read that
            // follows gets everything it said. A line missed here could hide a finished action.
            const int status = Reap(c.pid);
            ReadUntil(c.out, out, std::chrono::steady_clock::now());
            ::close(c.out);
            // The error text is looked for only at the start of a line or of the whole output, so
            // the word inside another report does not count.
            if (ended || !WIFSIGNALED(status) || out.find("\nerror") != std::string::npos ||
                out.rfind("error", 0) == 0)
                throw Failure{"kill " + std::to_string(i) + ": the player ended by itself:\n" +
                              out};
            ++r.kills;
            // What the child said it had done, and what was in flight.
            Keys done = verified, pending;
            bool inFlight = false, midWrite = false;
            std::string pendingAction;
            std::stringstream lines(out);
            std::string line;
            while (std::getline(lines, line)) {
                // A last line without its newline was cut by the kill and must not be used:
                // "gameTimes=12" cut to "gameTimes=1" would still parse, with a wrong value.
                if (lines.eof() && !out.empty() && out.back() != '\n') break;  // cut short
                std::stringstream words(line);
                std::string kind, action, keys;
                words >> kind;
                if (kind == "ready") {
                    words >> keys;
                    // Checks that two loads of the same save agree, first by the game binary and
                    // then by the player, before any action is counted.
                    if (Parse(keys) != verified)
                        throw Failure{"kill " + std::to_string(i) + ": the player loaded " + keys +
                                      " but the check run before loaded " + Text(verified)};
                    continue;
                }
                if (kind == "step") {
                    int step = 0;
                    words >> step;
                    // Stays true only while the last step heard is one before Durable. A later
                    // begin or done line clears it.
                    midWrite = step != static_cast<int>(engine::Store::WriteStep::Durable);
                    continue;
                }
                midWrite = false;
                words >> action >> keys;
                if (kind == "begin") {
                    pending = Parse(keys);
                    pendingAction = action;
                    inFlight = true;
                } else if (kind == "done") {
                    Keys now = Parse(keys);
                    if (action == "answer") pending = now;  // the choice is the player's
                    // Compares the progress in the child's memory with its own forecast. This
                    // catches a wrong result of an action even when the save on disk matches it.
                    if (now != pending)
                        throw Failure{"kill " + std::to_string(i) + ": after " + action +
                                      " the player holds " + keys + ", expected " + Text(pending)};
                    done = now;
                    inFlight = false;
                    ++r.actionsDone;
                    r.finishes += action == "finish";
                }
            }
            // It always starts, and the save loads without a complaint.
            int code = 0;
            // The check run loads the folder, waits, dumps the store and quits. It adds no play,
            // so the next child starts from what is compared here.
            const std::string dump =
                RunToEnd({o.gameBinary, "--headless", "--data-dir", dir, "--script", check}, code);
            ++r.restarts;
            if (code != 0)
                throw Failure{"kill " + std::to_string(i) + ": the game did not start (exit " +
                              std::to_string(code) + "):\n" + dump};
            if (dump.find("store: ") != std::string::npos)
                throw Failure{"kill " + std::to_string(i) + ": the save did not load cleanly:\n" +
                              dump};
            const Keys loaded = Normal(StoreOfDump(dump));
            r.midWrite += midWrite;
            // The save must equal the state before the action or the one after it, whole. With
            // gameTimes 4 and levelNum 6 going to 5 and 7, a save with gameTimes 5 and levelNum 6
            // matches neither and fails. An answer in flight may differ from the last state in
            // starNum alone.
            if (loaded == done) {
                r.inFlight += inFlight;
            } else if (inFlight && (loaded == pending || (pendingAction == "answer" &&
                                                          SameBut(loaded, done, kAnswerKeys)))) {
                ++r.inFlight;
                ++r.inFlightApplied;
            } else {
                throw Failure{"kill " + std::to_string(i) + ": loaded " + Text(loaded) +
                              "\n  last complete: " + Text(done) +
                              (inFlight ? "\n  in flight (" + pendingAction + "): " + Text(pending)
                                        : std::string()) +
                              "\n  child said:\n" + out};
            }
            // Taken from the disk and not from the child's report, because an action in flight may
            // have been applied or not and both are allowed.
            verified = loaded;
            if (o.verbose && (i + 1) % 50 == 0)
                std::fprintf(stderr, "kill: %d kills, gameTimes %d\n", i + 1,
                             loaded.count("gameTimes") ? loaded.at("gameTimes") : 0);
        }
    } catch (const Failure& f) {
        r.failure = f.what;
    }
    // Reached after a failure too, where it gives the count of the last round that passed. The
    // check script is removed either way, while the data folder is left in place.
    r.gameTimes = verified.count("gameTimes") ? verified.at("gameTimes") : 0;
    fs::remove(check);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

}  // namespace harness
