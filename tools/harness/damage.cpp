/*
 * Plays the game on data folders damaged in many ways and collects every broken expectation as a
 * line of a report. A first session makes real files; their texts and loaded values become the
 * reference from which the list of cases is built. Each case then gets a new folder, is prepared
 * by the parent and played by a forked child, so a crash or a dropped privilege stays in the
 * child. The child answers through a pipe with tagged text lines, and the parent judges those
 * lines, the exit status and the files left behind. The reference must be complete before the
 * cases are built, and all are built before the first one runs.
 */
#include "damage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/store.h"
#include "platform/backend/recorder.h"
#include "session.h"

namespace harness {

namespace fs = std::filesystem;

namespace {

// Planted in damaged content: a report that echoes the file would carry it.
constexpr const char* kMarker = "QZXMARK";
// Used as both user and group id; 65534 is the customary unprivileged id on Linux.
constexpr uid_t kNobody = 65534;

// A file that cannot be opened reads as an empty string, with no error.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode keeps zero bytes, carriage returns and broken UTF-8 exactly as the case wants them
// on disk.
void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// One damage case. `prepare` runs in the parent, before the fork, and the flags choose which
// checks RunCase applies. Cases() fills the fields by position (report, writable, asNobody,
// fullDisk, folderCase), so a new field in the middle would shift the meaning of those lists.
struct Case {
    std::string name;
    std::function<void(const fs::path&)> prepare;
    bool report = true;       // the game must say something about it
    bool writable = true;     // the folder takes writes: the file must come out clean
    bool asNobody = false;    // run without root, so permissions bite
    bool fullDisk = false;    // the folder is a small full file system
    bool folderCase = false;  // counts as a damaged folder rather than a file
    // The backup is intact: every key it holds must still be held. `exact`: with the
    // value the backup or the main file held (or more, for a counter the board raised).
    bool backupHeld = false;
    bool exact = true;
};

// What a child run saw, sent back through a pipe.
struct Outcome {
    bool crashed = false;
    // The child's own code, or 128 plus the signal that killed it: signal 11 gives 139. A played
    // board is 0, a failed one 1, and 90 means that root could not be dropped.
    int exitCode = 0;
    std::string why;                      // the child's own failure
    std::vector<std::string> reports;     // log lines about the store or the settings
    std::map<std::string, int32_t> held;  // the progress it held at the end
};

// rfind with position 0 matches only at the start of the line, so "store:" further in does not
// count, while "progress.txt" counts anywhere.
bool IsReport(const std::string& line) {
    return line.rfind("store:", 0) == 0 || line.rfind("settings", 0) == 0 ||
           line.find("progress.txt") != std::string::npos;
}

// Plays one board on `dir` in a forked child and returns what it sent back. A `sizeLimit` of 0
// means no limit. The changed user id and the limit are set after the fork, so the parent keeps
// its own rights for preparing and cleaning up.
Outcome RunChild(const fs::path& dir, bool asNobody, rlim_t sizeLimit) {
    int fds[2];
    Outcome o;
    if (::pipe(fds) != 0) {
        o.why = "pipe failed";
        return o;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group. A run that is not root skips this, since permissions bind it already.
        if (asNobody && ::getuid() == 0) {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(90);
        }
        // The limit concerns regular files only, so the report still goes through the pipe whole.
        if (sizeLimit) {
            // SIGXFSZ is left as it is: the game itself must survive the limit.
            rlimit r{sizeLimit, sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        // Collected in memory and sent only after the session below is destroyed, so a crash while
        // it shuts down still shows as a signal.
        std::string msg;
        int code = 0;
        {
            app::Options ao;
            ao.headless = true;
            ao.dataDir = dir.string();
            Session s(ao);
            std::string why;
            // A board that fails does not end the block: the reports and the held values are still
            // gathered if the session itself is up.
            if (!s.PlayOneBoard(why)) {
                msg += "fail " + why + "\n";
                code = 1;
            }
            if (s.ok()) {
                // Every log line about the files; the recorder has kept them all.
                for (const auto& line : s.app().recorder().TakeLog())
                    if (IsReport(line)) msg += "report " + line + "\n";
                // These are the values in memory at the end; CheckClean later compares them with
                // what the file on disk gives.
                for (const auto& [k, v] : s.app().store().All())
                    msg += "held " + k + " " + std::to_string(v) + "\n";
            }
        }
        // A pipe may take only part of a long message, so the rest is sent in further rounds. The
        // _exit afterwards skips the exit handlers and the unflushed stdio buffers inherited from
        // the parent.
        for (size_t done = 0; done < msg.size();) {
            ssize_t n = ::write(fds[1], msg.data() + done, msg.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    // The parent closed its write end above, or the read would never see the end of the data. It
    // reads everything before waiting: a child with more to say than the pipe holds would block in
    // write, and both would wait forever.
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    o.crashed = WIFSIGNALED(status);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::stringstream lines(text);
    std::string line;
    // A line such as "held levelNum 12" loses its five-letter tag and is split at the space into
    // key and value. Lines with no known tag are ignored.
    while (std::getline(lines, line)) {
        if (line.rfind("fail ", 0) == 0) o.why = line.substr(5);
        if (line.rfind("report ", 0) == 0) o.reports.push_back(line.substr(7));
        if (line.rfind("held ", 0) == 0) {
            std::stringstream w(line.substr(5));
            std::string k;
            int32_t v = 0;
            w >> k >> v;
            o.held[k] = v;
        }
    }
    return o;
}

// Plays 22 levels (across a map's end) on an empty folder, to get real files.
void MakeRealFolder(const fs::path& dir) {
    app::Options ao;
    ao.headless = true;
    ao.dataDir = dir.string();
    ao.sets = {{"hasSeenTutorial", 1}, {"mapNum", 0}, {"levelNum", 9}, {"isMusicOn", 1}};
    Session s(ao);
    std::string why;
    // A failure here is caught in RunDamage: it becomes the single line of the report and no case
    // is run.
    if (!s.PlayOneBoard(why)) throw Failure{"making the real files: " + why};
    // The board above plus these 21 make the 22 levels.
    for (int i = 0; i < 21; ++i) {
        if (!s.WaitForNext()) throw Failure{"making the real files: no next button"};
        s.Must("tap NextBtn");
        if (!s.WaitFor([] { return Session::BoardPlayable(); }, 3))
            throw Failure{"making the real files: no next board"};
        if (i == 3) s.Line("tap HintBtn");
        s.PlaySolution([] {});
    }
    s.Wait(1);
}

// Carries one damage run from start to end. The stored cases capture `this`, and the options and
// the report are held by reference, so both must outlive the runner and it must not be moved while
// cases wait.
class Runner {
  public:
    Runner(const DamageOptions& o, DamageReport& r) : o_(o), r_(r) {}

    void Run() {
        base_ = o_.base.empty() ? fs::path(FreshFolder("damage")) : fs::path(o_.base);
        fs::create_directories(base_);
        const fs::path real = base_ / "real";
        fs::create_directories(real);
        MakeRealFolder(real);
        // The raw texts are taken before the main file is removed below.
        realMain_ = Read(real / "progress.txt");
        realBak_ = Read(real / "progress.txt.bak");
        {
            // Nothing logged while the reference values load is of interest. The first store sees
            // both files; then the main file is deleted, so the second store at the same path has
            // only the backup to load. That gives the values of each file as the game itself reads
            // them.
            engine::Log quiet;
            for (const auto& [k, v] : engine::Store(real / "progress.txt", quiet).All())
                mainValues_[k] = v;
            fs::remove(real / "progress.txt");
            for (const auto& [k, v] : engine::Store(real / "progress.txt", quiet).All())
                bakValues_[k] = v;
        }
        // The settings text is written by hand here and not taken from the folder just played.
        realSettings_ =
            "# tessadot settings 1: key=value per line\n"
            "moreGamesUrl=https://example.org/our-games\n"
            "storePageUrl=https://example.org/rate-us\n";
        // Lies beside the case folders, not in one, so a link to it leads out of the folder the
        // game was given. RunCase compares its content before and after the child runs.
        victim_ = base_ / "victim.txt";
        Cases();
        // The whole base folder goes, also when the options named it. An exception on the way
        // skips this and leaves the folder as it was.
        fs::remove_all(base_);
    }

  private:
    void Add(Case c) { cases_.push_back(std::move(c)); }

    void Cases() {
        const std::string header = "# tessadot store 1: key=value per line\n";
        auto main = [](const fs::path& d) { return d / "progress.txt"; };
        auto withReal = [this](const fs::path& d) {
            Write(d / "progress.txt", realMain_);
            Write(d / "progress.txt.bak", realBak_);
        };
        // Each file the game reads, damaged the same ways.
        struct File {
            std::string name;
            std::string real;
        };
        const File files[] = {{"progress.txt", realMain_},
                              {"progress.txt.bak", realBak_},
                              {"settings.txt", realSettings_}};
        for (const File& f : files) {
            // Puts the intact store files beside the damaged one: a damaged progress.txt gets its
            // backup, a damaged settings.txt gets both. `f` is captured by value because the case
            // runs long after this loop has ended.
            auto others = [this, f](const fs::path& d) {
                if (f.name != "progress.txt") Write(d / "progress.txt", realMain_);
                if (f.name != "progress.txt.bak") Write(d / "progress.txt.bak", realBak_);
            };
            Add({f.name + " empty",
                 [=, this](const fs::path& d) {
                     others(d);
                     Write(d / f.name, "");
                 },
                 f.name == "progress.txt"});
            // With a stride of 50 the cuts fall at 1, 51, 101 and so on; the stride must be at
            // least 1 for the loop to end. In a 200-byte progress.txt a cut at 198 must be
            // reported, but one at 199 need not be. Cuts in the other two files need no report.
            for (size_t at = 1; at < f.real.size(); at += static_cast<size_t>(o_.offsetStride))
                // Only the last newline gone loses nothing: nothing to report then.
                Add({f.name + " cut at byte " + std::to_string(at),
                     [=, this](const fs::path& d) {
                         others(d);
                         Write(d / f.name, f.real.substr(0, at));
                     },
                     f.name == "progress.txt" && at + 1 < f.real.size()});
            for (int seed = 1; seed <= 12; ++seed)
                Add({f.name + " random bytes " + std::to_string(seed),
                     [=, this](const fs::path& d) {
                         others(d);
                         // A fixed seed gives the same bytes on every run, so a failing case can
                         // be repeated by its number. The length is 1 to 3000 bytes, and seeds 3,
                         // 6, 9 and 12 put the first half of the real file in front.
                         std::mt19937 rng(static_cast<uint32_t>(seed));
                         std::string junk(static_cast<size_t>(rng() % 3000 + 1), '\0');
                         for (char& c : junk) c = static_cast<char>(rng());
                         // Random bytes that begin like the real thing, now and then.
                         if (seed % 3 == 0) junk = f.real.substr(0, f.real.size() / 2) + junk;
                         Write(d / f.name, junk + kMarker);
                     },
                     f.name != "progress.txt.bak"});
            Add({f.name + " 10 MB of lines",
                 [=, this](const fs::path& d) {
                     others(d);
                     std::string big = f.name == "settings.txt"
                                           ? "# tessadot settings 1: key=value per line\n"
                                           : "# tessadot store 1: key=value per line\n";
                     big.reserve(10 << 20);
                     // Each line is well formed by itself (k0=0, k1=1), so only the amount and the
                     // missing end line are odd. The loop stops after the first whole line that
                     // reaches 10485760 bytes.
                     for (int i = 0; big.size() < (10u << 20); ++i)
                         big += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
                     Write(d / f.name, big);
                 },
                 f.name != "progress.txt.bak"});
            Add({f.name + " 10 MB of one line",
                 [=, this](const fs::path& d) {
                     others(d);
                     // 45 bytes keep the header line and the start of the next. In settings.txt
                     // the header takes 42, so the long line begins with "mor" and runs on in
                     // sevens.
                     Write(d / f.name, f.real.substr(0, 45) + std::string(10 << 20, '7') + kMarker);
                 },
                 f.name != "progress.txt.bak"});
            Add({f.name + " a folder",
                 [=, this](const fs::path& d) {
                     others(d);
                     // The folder is not empty, so neither unlink nor rmdir alone can clear it out
                     // of the way.
                     fs::create_directories(d / f.name / "inside");
                 },
                 f.name != "progress.txt.bak", true, false, false, true});
            Add({f.name + " unreadable",
                 [=, this](const fs::path& d) {
                     // Root reads through any mode, so this runs as nobody. RunCase hands that
                     // user the folder too, so the file can still be replaced although it cannot
                     // be opened.
                     others(d);
                     Write(d / f.name, f.real);
                     ::chmod((d / f.name).c_str(), 0);
                 },
                 f.name != "progress.txt.bak", true, true});
            Add({f.name + " read-only",
                 [=, this](const fs::path& d) {
                     // No report is needed, but the file must still come out clean: mode 0444
                     // stops writing into the file, not renaming a new one over it in a writable
                     // folder.
                     others(d);
                     Write(d / f.name, f.real);
                     ::chmod((d / f.name).c_str(), 0444);
                 },
                 false, true, true});
            Add({f.name + " a link to a file outside",
                 [=, this](const fs::path& d) {
                     // The target holds good content, so the link itself is the only damage.
                     // Afterwards the target must be unchanged and progress.txt must be a plain
                     // file.
                     others(d);
                     Write(victim_, f.real);
                     fs::create_symlink(victim_, d / f.name);
                 },
                 f.name != "progress.txt.bak"});
            Add({f.name + " a pipe",
                 [=, this](const fs::path& d) {
                     // A blocking open of a pipe for reading waits for a writer, and none ever
                     // comes here.
                     others(d);
                     ::mkfifo((d / f.name).c_str(), 0600);
                 },
                 f.name != "progress.txt.bak"});
        }
        // Keys twice, values out of range or not numbers.
        struct Bad {
            std::string lines;
            bool report;  // lines that do not read are reported; odd numbers are not
        };
        // Numbers that fit int32_t are accepted in silence however odd, up to 2147483647 and down
        // to -2147483648. 99999999999999 does not fit, and 12x, 1e9, an empty key and an empty
        // value do not read as numbers or pairs, so rows with those expect a report.
        const Bad values[] = {
            {"levelNum=99\nmapNum=-5\n", false},
            {"mapNum=12\nlevelNum=-1\n", false},
            {"mapNum=10\nlevelNum=20\ntotalScore=-100\ngameTimes=-1\n", false},
            {"totalScore=abc\ngameTimes=12x\n", true},
            {"gameTimes=99999999999999\ntotalScore=2147483647\nhasPassedNum0=2147483647\n", true},
            {"levelNum=2147483647\nmapNum=2147483647\n", false},
            {"mapNum=-2147483648\nlevelNum=-2147483648\n", false},
            {"levelNum=\n=5\nmapNum\n", true},
            {"starNum=1e9\nisSoundOn=7\nisMusicOn=-3\n", true},
            {"starNum=5\nisSoundOn=7\nisMusicOn=-3\nhasSeenTutorial=-4\n", false},
            {std::string("levelPass00=1\n") + kMarker + "\n", true},
        };
        int n = 0;
        // No backup is written here, so the game has only these lines to go by. The names come out
        // like "progress.txt values 1 (levelNum=99)".
        for (const Bad& v : values)
            Add({"progress.txt values " + std::to_string(++n) + " (" +
                     v.lines.substr(0, v.lines.find('\n')) + ")",
                 [=, this](const fs::path& d) { Write(main(d), header + v.lines + "# end\n"); },
                 v.report});
        // The defaults of Case apply: a repeated key must be reported and the file must come out
        // clean.
        Add({"progress.txt keys twice", [=, this](const fs::path& d) {
                 Write(main(d), header + "levelNum=3\nmapNum=1\nlevelNum=4\nmapNum=2\n# end\n");
             }});
        // The store files are intact, so the report asked for has to come from the settings. The
        // last value carries a terminal escape and the marker, which must not reach the log.
        Add({"settings.txt keys twice and bad values", [=, this](const fs::path& d) {
                 withReal(d);
                 Write(d / "settings.txt", realSettings_ +
                                               "moreGamesUrl=file:///etc/passwd\n"
                                               "storePageUrl=javascript:alert(1)\nadFill=-7\n"
                                               "adFill=NaN\nmoreGamesUrl=\x1b[31m" +
                                               kMarker + "\n");
             }});
        // The text is complete up to its end line; what follows that line must be reported without
        // being quoted.
        Add({"lines after the end", [=, this](const fs::path& d) {
                 Write(main(d), realMain_ + "levelNum=5\n" + kMarker + "\n");
             }});
        // The main file damaged and its backup intact: nothing the backup holds is lost.
        // An older game's files (no checksum) too, where a changed digit cannot be seen.
        auto withoutSum = [](const std::string& text) {
            // Cuts at the last "# end" and drops whatever stands after it, then closes with a bare
            // end line.
            return text.substr(0, text.rfind("# end")) + "# end\n";
        };
        for (const bool old : {false, true}) {
            const std::string mainText = old ? withoutSum(realMain_) : realMain_;
            const std::string bakText = old ? withoutSum(realBak_) : realBak_;
            const std::string tag = old ? "old progress.txt" : "progress.txt";
            // Returns a prepare function. It copies both texts, because they belong to this pass
            // of the loop and the case runs after it.
            auto damaged = [=](std::string text) {
                return [=](const fs::path& d) {
                    Write(d / "progress.txt", text);
                    Write(d / "progress.txt.bak", bakText);
                };
            };
            const size_t stride = static_cast<size_t>(o_.offsetStride);
            // With a stride of 50 the new format is hit at bytes 0, 50, 100 and the old one at 25,
            // 75, 125, so the two passes try different places.
            for (size_t at = old ? stride / 2 : 0; at < mainText.size(); at += stride) {
                std::string text = mainText;
                // The bit follows from the offset: at byte 50 it is bit 2, mask 4, which turns '7'
                // (0x37) into '3' (0x33). That is still a digit, so without a checksum the changed
                // value looks valid; hence `exact` is off for old files.
                text[at] = static_cast<char>(text[at] ^ (1 << (at % 8)));
                Case c{tag + " bit " + std::to_string(at % 8) + " of byte " + std::to_string(at) +
                           " flipped",
                       damaged(text), false};
                c.backupHeld = true;
                c.exact = !old;
                Add(c);
            }
            // Only for the new format, and at a third of the density, as the loop over the files
            // has already cut progress.txt at every stride.
            for (size_t at = 1; !old && at < mainText.size(); at += stride * 3) {
                Case c{tag + " cut at byte " + std::to_string(at) + ", backup kept",
                       damaged(mainText.substr(0, at)), at + 1 < mainText.size()};
                c.backupHeld = true;
                Add(c);
            }
            std::string crOnly = mainText;
            for (char& ch : crOnly)
                if (ch == '\n') ch = '\r';
            std::string utf16;
            // A zero after each byte makes ASCII text into little-endian UTF-16: '#' becomes 23
            // 00. The mark FF FE is put in front below.
            for (char ch : mainText) (utf16 += ch) += '\0';
            const std::pair<std::string, std::string> encodings[] = {
                {"a damaged header", "#\x01" + mainText.substr(2)},
                {"a byte-order mark", "\xEF\xBB\xBF" + mainText},
                {"UTF-16", "\xFF\xFE" + utf16},
                {"CR line ends", crOnly},
            };
            for (const auto& [what, text] : encodings) {
                Case c{tag + " with " + what, damaged(text)};
                c.backupHeld = true;
                c.exact = !old;
                Add(c);
            }
        }
        // Folders.
        Add({"a read-only folder",
             [=, this](const fs::path& d) {
                 // The files are written before the folder is closed to writing. It runs as nobody
                 // because root would ignore the mode, and with `writable` off nobody expects a
                 // repaired file.
                 withReal(d);
                 ::chmod(d.c_str(), 0555);
             },
             true, false, true, false, true});
        Add({"the folder is a file",
             [=, this](const fs::path& d) {
                 // The folder RunCase has just made is replaced by a plain file of the same name.
                 // The board must still be played, with nowhere to save.
                 fs::remove_all(d);
                 Write(d, "not a folder");
             },
             true, false, false, false, true});
        // `writable` is off, yet on a mounted disk RunCase checks the file after a second run with
        // room again.
        Add({"a full disk", [=, this](const fs::path& d) { withReal(d); }, true, false, false, true,
             true});
        // Links at every name the game writes.
        for (const std::string name : {"progress.txt.bak", "progress.txt.unreadable",
                                       "analytics.jsonl", "analytics.jsonl.1"})
            Add({"a link planted at " + name,
                 [=, this](const fs::path& d) {
                     withReal(d);
                     Write(victim_, "untouched\n");
                     // Creating a link fails if the name is taken, so the real backup must go
                     // first. Removing a name that does not exist does nothing.
                     fs::remove(d / name);
                     fs::create_symlink(victim_, d / name);
                 },
                 false});
        Add({"links planted at the next temporary names",
             [=, this](const fs::path& d) {
                 withReal(d);
                 Write(victim_, "untouched\n");
                 // The child's pid is not known yet: plant links for every pid near ours.
                 for (int pid = ::getpid(); pid < ::getpid() + 40; ++pid)
                     for (int k = 0; k < 4; ++k)
                         fs::create_symlink(victim_,
                                            d / ("progress.txt.tmp." + std::to_string(pid) + "." +
                                                 std::to_string(k)));
             },
             false});
        Add({"a dangling link at progress.txt",
             [=, this](const fs::path& d) {
                 // The folder "nowhere" does not exist, so RunCase can tell from its appearance
                 // that the link was followed.
                 fs::create_symlink(base_ / "nowhere" / "made.txt", main(d));
             },
             true});

        for (const Case& c : cases_) RunCase(c);
    }

    // Runs one case: prepare, hand over to nobody if asked, play, judge, restore, delete. The
    // findings add up, so one case can yield several failure lines, each starting with its name.
    void RunCase(const Case& c) {
        const fs::path dir = base_ / ("case" + std::to_string(r_.cases));
        fs::remove_all(dir);
        fs::create_directories(dir);
        bool mounted = false;
        rlim_t sizeLimit = 0;
        // The mount comes before prepare, since mounting over the folder later would hide the
        // files already in it.
        if (c.fullDisk) {
            // TESSADOT_HARNESS_NO_MOUNT=1 tries the fallback where mounting is allowed.
            mounted = !std::getenv("TESSADOT_HARNESS_NO_MOUNT") &&
                      ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=512k") == 0;
            if (mounted) {
                r_.fullDisk = "a 512 KiB tmpfs filled to the last byte";
            } else {
                r_.fullDisk =
                    "no mount allowed here: a file size limit (RLIMIT_FSIZE) makes every "
                    "write fail";
                // In the child, a write that would take a file past 64 bytes fails. The parent has
                // no such limit, so prepare still writes whole files.
                sizeLimit = 64;
            }
        }
        // The target of an earlier case must not be taken for this one's.
        if (fs::exists(victim_)) fs::remove(victim_);
        c.prepare(dir);
        if (mounted) {
            // Fill every byte that is left.
            int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
            // Filled only after prepare, so the real files still fit. Blocks go first and single
            // bytes then take up the rest.
            std::string block(4096, 'f');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            while (::write(fd, block.data(), 1) > 0) {
            }
            ::close(fd);
        }
        // The child must own the folder and its entries for the file modes to be the only
        // obstacle. lchown changes a link itself and leaves its target alone.
        if (c.asNobody) {
            ::chown(dir.c_str(), kNobody, kNobody);
            for (const auto& e : fs::directory_iterator(dir))
                ::lchown(e.path().c_str(), kNobody, kNobody);
        }
        const std::string victimBefore = fs::exists(victim_) ? Read(victim_) : "";
        ++r_.cases;
        (c.folderCase ? r_.folders : r_.files) += 1;
        Outcome out = RunChild(dir, c.asNobody, sizeLimit);
        std::vector<std::string> problems;
        if (out.crashed) {
            ++r_.crashes;
            problems.push_back("crashed (signal " + std::to_string(out.exitCode - 128) + ")");
        } else if (out.exitCode != 0) {
            problems.push_back("did not play: " + (out.why.empty()
                                                       ? "exit " + std::to_string(out.exitCode)
                                                       : out.why));
        }
        std::set<std::string> seen;
        for (const auto& line : out.reports) {
            // The same thing said again differs at most in its numbers (a temporary name).
            std::string gist;
            for (char ch : line)
                if (ch < '0' || ch > '9') gist += ch;
            // "tmp.812.0" and "tmp.812.1" both shrink to "tmp..", so the second line counts as a
            // repeat.
            if (!seen.insert(gist).second) problems.push_back("said twice: " + line);
            if (line.find(kMarker) != std::string::npos)
                problems.push_back("echoed the file: " + line);
        }
        // The reverse is no failure: a case that needs no report may still produce one.
        if (c.report && out.reports.empty()) problems.push_back("said nothing about it");
        // Skipped after a failed run, which may have sent no values at all; every key would then
        // count as lost.
        if (c.backupHeld && out.exitCode == 0) CheckBackupKept(out.held, c.exact, problems);
        if (out.reports.size() > 8)
            problems.push_back("said " + std::to_string(out.reports.size()) + " lines about it");
        if (fs::exists(victim_) && Read(victim_) != victimBefore)
            problems.push_back("wrote through a link to " + victim_.string());
        if (fs::exists(base_ / "nowhere")) problems.push_back("followed a dangling link");
        if (mounted) {
            // Room again: the next run's writes repair the file.
            fs::remove(dir / "filler");
            // Runs with the parent's own rights and no limit. The file is compared with what this
            // second run held, not the first. The unmount below must come before the folder is
            // deleted, as a mount point cannot be removed.
            Outcome again = RunChild(dir, false, 0);
            if (again.exitCode != 0) problems.push_back("with room again it did not play");
            CheckClean(dir, again.held, problems);
            ::umount(dir.c_str());
        } else if (c.writable && out.exitCode == 0) {
            CheckClean(dir, out.held, problems);
        }
        ::chmod(dir.c_str(), 0755);
        for (const auto& p : problems) r_.failures.push_back(c.name + ": " + p);
        if (o_.verbose)
            std::fprintf(stderr, "%s: %s\n", c.name.c_str(),
                         problems.empty()
                             ? (out.reports.empty() ? "(quiet)" : out.reports[0].c_str())
                             : problems[0].c_str());
        // The mode was set back to 0755 just before: without write permission on the folder, a run
        // that is not root could not delete its entries.
        fs::remove_all(dir);
    }

    // Every key the intact backup held is held still: the game never deletes a key.
    void CheckBackupKept(const std::map<std::string, int32_t>& held, bool exact,
                         std::vector<std::string>& problems) {
        // Goes by the backup's keys alone, so extra keys in `held` pass.
        for (const auto& [key, was] : bakValues_) {
            auto it = held.find(key);
            if (it == held.end()) {
                problems.push_back("lost " + key + ", which the backup held");
                continue;
            }
            // The board it played moves the level and raises the counters.
            if (!exact || key == "mapNum" || key == "levelNum") continue;
            // A key that the main file lacked is judged by the backup's value alone.
            const int32_t newer = mainValues_.count(key) ? mainValues_.at(key) : was;
            // With 40 in the backup and 42 in the main file, either passes. A growing key may also
            // hold 43 or even 41, but not 39.
            const bool ok = it->second == was || it->second == newer ||
                            (IsGrowingKey(key) && it->second >= std::min(was, newer));
            if (!ok)
                problems.push_back(key + " is " + std::to_string(it->second) +
                                   ", the backup held " + std::to_string(was) +
                                   " and the main file " + std::to_string(newer));
        }
    }

    // The main file now loads without a word and holds what the game held.
    void CheckClean(const fs::path& dir, const std::map<std::string, int32_t>& held,
                    std::vector<std::string>& problems) {
        engine::Recorder rec;
        engine::Log log(false, rec.LogSink());
        std::map<std::string, int32_t> loaded;
        {
            // The block ends the store before the log is taken, so anything it says while closing
            // counts too. A single line of any kind is a problem.
            engine::Store store(dir / "progress.txt", log);
            for (const auto& [k, v] : store.All()) loaded[k] = v;
        }
        for (const auto& line : rec.TakeLog())
            problems.push_back("the file left behind does not load cleanly: " + line);
        // The whole maps are compared, so a missing key, an extra key and a changed value all
        // fail.
        if (loaded != held) problems.push_back("the file left behind differs from what it held");
        struct stat st {};
        // lstat looks at the name itself, so a link to a perfectly good file still fails.
        if (::lstat((dir / "progress.txt").c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            problems.push_back("progress.txt is not a plain file afterwards");
    }

    const DamageOptions& o_;
    DamageReport& r_;
    fs::path base_, victim_;
    std::string realMain_, realBak_, realSettings_;
    // Loaded from the intact files before any case runs and only read after that.
    std::map<std::string, int32_t> mainValues_, bakValues_;
    std::vector<Case> cases_;
};

}  // namespace

std::string DamageReport::Text() const {
    std::ostringstream out;
    out << (failures.empty() ? "damage: every check held" : "damage: FAILED") << "; " << cases
        << " cases (" << files << " damaged files, " << folders << " damaged folders), " << crashes
        << " crashes, in " << seconds << " s\n  full disk: " << fullDisk << "\n";
    for (size_t i = 0; i < failures.size() && i < 40; ++i) out << "  " << failures[i] << "\n";
    // Keeps the text short: of 43 failures 40 are printed, followed by "... 3 more".
    if (failures.size() > 40) out << "  ... " << failures.size() - 40 << " more\n";
    return out.str();
}

// A thrown Failure becomes a failure line and the results gathered so far are kept. Other
// exceptions, such as file system errors, pass on to the caller.
DamageReport RunDamage(const DamageOptions& options) {
    DamageReport r;
    const auto start = std::chrono::steady_clock::now();
    try {
        Runner(options, r).Run();
    } catch (const Failure& f) {
        r.failures.push_back(f.what);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

}  // namespace harness
