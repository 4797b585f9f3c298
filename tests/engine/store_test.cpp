/*
 * Runs the store against real files and checks what reaches the disk as well as what memory says.
 * The usual path is to write through one Store, damage the file, plant something in its place or
 * kill the writing process, then open another Store on the same path and compare its values and
 * log lines. Logging goes through a Recorder, so a test can demand exactly one diagnostic, or
 * silence, at each point. The crash tests fork a child, stop it with SIGKILL and judge only what
 * the child left behind. FolderLock is tested here too, since it guards the same data folder.
 */
#include "engine/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/folder_lock.h"
#include "engine/log.h"
#include "recorded.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::Store;
using enginetest::Recorder;

namespace {

// Gives each test an empty folder of its own and a log that ends up in memory. The tests rely on
// rec_.TakeLog() handing over the lines so far and forgetting them, so every call covers just the
// steps since the one before.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Names of parameterized tests contain slashes, which would turn the single folder name
        // into nested folders.
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps two runs of the same test at the same time out of each other's
        // folder.
        dir_ = fs::path(::testing::TempDir()) /
               ("td_store_" + name + "_" + std::to_string(::getpid()));
        // Process ids get reused, so a run that died before TearDown may have left a folder with
        // this very name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "progress.txt";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Returns the raw bytes, so line ends and NULs compare exactly. A file that cannot be opened
    // gives an empty string, the same as an empty file.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Replaces the whole content in place, without the store's own write steps. The stream closes
    // on return, so a Store opened next sees all the bytes.
    static void Write(const fs::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }
    static bool AnyLineHas(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    fs::path dir_;
    fs::path file_;
    Recorder rec_;
    // Must stay declared after rec_: members are built in declaration order and the sink comes
    // from rec_. Destruction runs the other way round, so the log goes before the recorder it
    // feeds.
    Log log_{false, rec_.LogSink()};
};

// Opening a store must not create its file. The two defaults differ, 1 and -1, to show that GetInt
// hands back the caller's value and not a fixed one.
TEST_F(StoreTest, FreshStoreGivesDefaultsAndWritesNothing) {
    Store store(file_, log_);
    EXPECT_EQ(store.GetInt("isSoundOn", 1), 1);
    EXPECT_EQ(store.GetInt("starNum", -1), -1);
    EXPECT_FALSE(store.HasKey("isSoundOn"));
    EXPECT_TRUE(store.All().empty());
    EXPECT_EQ(store.File(), file_);
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(rec_.TakeLog().empty());
}

// Covers both ends of the 32-bit range, an overwrite and the exact bytes of the file. The inner
// block ends the first store, so the second one can know the values only from the disk.
TEST_F(StoreTest, ValuesSurviveReopenInReadableSortedFile) {
    {
        Store store(file_, log_);
        store.SetInt("totalScore", 120);
        store.SetInt("levelPass312", 1);
        store.SetInt("_IsDeveloper", 0);
        store.SetInt("isLogEnable", -1);
        store.SetInt("HintHasShow0_5", INT32_MAX);
        store.SetInt("gameTimes", INT32_MIN);
        store.SetInt("totalScore", 135);  // overwrite
    }
    Store store(file_, log_);
    // The order is by byte value, not alphabetical: 'H' is 0x48, '_' is 0x5F and the small letters
    // start at 0x61, so HintHasShow0_5 comes before _IsDeveloper and that before gameTimes.
    std::vector<std::pair<std::string, int32_t>> want = {
        {"HintHasShow0_5", INT32_MAX}, {"_IsDeveloper", 0}, {"gameTimes", INT32_MIN},
        {"isLogEnable", -1},           {"levelPass312", 1}, {"totalScore", 135}};
    EXPECT_EQ(store.All(), want);
    EXPECT_EQ(store.GetInt("totalScore", 0), 135);
    EXPECT_TRUE(store.HasKey("_IsDeveloper"));
    // Pins the format byte for byte: header, sorted lines, then an end line that carries the
    // checksum. A change to any of these makes this comparison fail, which is the signal that
    // existing files are affected.
    EXPECT_EQ(Read(file_),
              "# tessadot store 1: key=value per line\n"
              "HintHasShow0_5=2147483647\n_IsDeveloper=0\ngameTimes=-2147483648\n"
              "isLogEnable=-1\nlevelPass312=1\ntotalScore=135\n# end crc32 465da24a\n");
    // The copy before the last write is kept.
    EXPECT_NE(Read(store.BackupFile()).find("totalScore=120\n"), std::string::npos);
    EXPECT_TRUE(rec_.TakeLog().empty());
}

TEST_F(StoreTest, RefusesKeysThatCouldBreakTheFile) {
    // Each key would be misread when the file is loaded or lies outside the allowed characters or
    // length: '=' moves the split, a line break starts a new line, a leading '#' makes a comment.
    // The explicit length 5 keeps the bytes after the NUL, where a plain literal would stop at
    // "nul".
    const std::vector<std::string> bad = {"",
                                          "a=b",
                                          "line\nbreak",
                                          "cr\rkey",
                                          "tab\tkey",
                                          "sp ace",
                                          "ctl\x01",
                                          std::string("nul\0x", 5),
                                          "caf\xc3\xa9",
                                          "#comment",
                                          std::string(101, 'k')};
    Store store(file_, log_);
    store.SetInt("good", 1);
    for (const std::string& key : bad) {
        SCOPED_TRACE(engine::Printable(key));
        store.SetInt(key, 7);
        EXPECT_FALSE(store.HasKey(key));
        EXPECT_EQ(store.GetInt(key, -3), -3);
        // The key was used in three calls, yet one line is expected: the refused SetInt reports,
        // while HasKey and GetInt just answer as for an unknown key.
        auto lines = rec_.TakeLog();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("refused key"), std::string::npos);
        // One of the keys holds a line break. Logged raw, it would split the diagnostic in two and
        // let a key forge a log line.
        EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    }
    // The 100-character key is the longest allowed; the 101-character one in the list above is the
    // shortest refused for its length.
    const std::vector<std::string> good = {"levelPass05",  "HintHasShow9_19",
                                           "_IsDeveloper", "InterstitialNotLoadedTimes",
                                           "a.b-c",        std::string(100, 'k')};
    for (const std::string& key : good) {
        store.SetInt(key, 2);
        EXPECT_EQ(store.GetInt(key, 0), 2) << key;
    }
    Store again(file_, log_);
    // Had a refused key reached the file after all, it would show up here as an extra entry or as
    // a complaint in the log.
    EXPECT_EQ(again.All(), store.All());
    EXPECT_TRUE(rec_.TakeLog().empty());
}

// Loads a file that mixes readable and unreadable lines. The store must keep each good value, drop
// the bad lines and say so in a single message.
TEST_F(StoreTest, BadLinesAreSkippedWithFileAndLineNumber) {
    struct Line {
        std::string text;
        bool good;
    };
    // A row's position plus one is its line number in the file. "good" means that loading does not
    // complain, so comments, the blank line and the bare "# end" without a checksum count as good
    // although they give no value.
    const std::vector<Line> lines = {
        {"# tessadot store 1: key=value per line", true},
        {"good1=5", true},
        {"novalue", false},
        {"=7", false},
        {"bad key=3", false},
        {"k=abc", false},
        {"k2=99999999999", false},  // beyond 32 bits
        {"k3=12x", false},
        {"k4=", false},
        {"k5=+4", false},
        {"good2=-2147483648", true},
        {"  good3 = 42\r", true},  // hand-edited: spaces and a Windows line end
        {"", true},
        {"# a developer's note", true},
        {std::string("ctl\x01") + "=4", false},
        {std::string("nul\0=4", 6), false},
        {"# end", true},
    };
    std::string text;
    for (const Line& l : lines) text += l.text + "\n";
    Write(file_, text);

    Store store(file_, log_);
    std::vector<std::pair<std::string, int32_t>> want = {
        {"good1", 5}, {"good2", INT32_MIN}, {"good3", 42}};
    EXPECT_EQ(store.All(), want);

    // One diagnostic for the whole file: how many, and where the first ones are.
    std::vector<size_t> badAt;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].good) badAt.push_back(i + 1);
    ASSERT_EQ(badAt.size(), 10u);
    auto log = rec_.TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "store: " + file_.string() + ": skipped 10 bad lines (lines 3, 4, 5, 6, 7, ...)");

    // The next write leaves a clean file behind.
    store.SetInt("good4", 4);
    // good3 came in with spaces and a CR. The rewrite stored it in the plain form, so this load
    // has nothing to report.
    Store again(file_, log_);
    EXPECT_EQ(again.GetInt("good3", 0), 42);
    EXPECT_EQ(again.GetInt("good4", 0), 4);
    EXPECT_TRUE(rec_.TakeLog().empty());
}

// An empty file is no reason to refuse work: the store starts without values, says so once, and
// the first write replaces the file, which makes the second load silent.
TEST_F(StoreTest, EmptyFileWithoutBackupStartsEmpty) {
    Write(file_, "");
    {
        Store store(file_, log_);
        EXPECT_TRUE(store.All().empty());
        auto log = rec_.TakeLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(file_.string() + " is empty"), std::string::npos);
        store.SetInt("levelNum", 3);
    }
    Store store(file_, log_);
    EXPECT_EQ(store.GetInt("levelNum", 0), 3);
    EXPECT_TRUE(rec_.TakeLog().empty());
}

// Breaks the main file in six ways and checks where each value then comes from. The backup is one
// write behind, so c tells the sources apart: 345 can only come from the main file, 300 only from
// the backup.
TEST_F(StoreTest, DamagedMainFileFallsBackToBackup) {
    // After these writes the main file holds c=345 and the backup c=300.
    auto prepare = [&] {
        // Both files go first, so that a backup or damage from the previous case cannot leak into
        // the next one.
        fs::remove(file_);
        fs::remove(fs::path(file_.string() + ".bak"));
        // A separate log, so that nothing said during preparation counts among the lines a case
        // expects in rec_.
        Log quiet;
        Store store(file_, quiet);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 300);
        store.SetInt("c", 345);
        return Read(file_);
    };
    const std::string full = prepare();
    ASSERT_EQ(full,
              "# tessadot store 1: key=value per line\na=1\nb=2\nc=345\n# end crc32 d02270c8\n");
    // Cuts right after "c=3", in the middle of 345. What remains would parse as the valid value 3;
    // the absent line end is what tells the store that the line is unfinished, so c must come out
    // as 300 from the backup.
    const size_t afterC3 = full.find("c=3") + 3;
    // Cuts between complete lines. c=345 is whole and must be kept, and only the absent end line
    // shows that the file is short.
    const size_t beforeEnd = full.find("# end");

    // wantLog holds fragments, not whole lines. Each must occur in some logged line, and the
    // number of lines must equal the number of fragments, so an extra message fails the case as
    // well.
    struct Case {
        const char* name;
        std::function<void()> damage;
        int32_t wantC;
        std::vector<std::string> wantLog;
    };
    const std::vector<Case> cases = {
        {"missing", [&] { fs::remove(file_); }, 300, {"is missing; loaded backup"}},
        {"empty", [&] { Write(file_, ""); }, 300, {"is empty; loaded backup"}},
        {"torn header",
         [&] { Write(file_, full.substr(0, 10)); },
         300,
         {"has no header; loaded backup"}},
        {"zero-filled",
         [&] { Write(file_, std::string(full.size(), '\0')); },
         300,
         {"has no header; loaded backup"}},
        {"torn value",
         [&] { Write(file_, full.substr(0, afterC3)); },
         300,
         {":4: skipped unfinished line", "ends early; took missing keys"}},
        {"torn before end",
         [&] { Write(file_, full.substr(0, beforeEnd)); },
         345,
         {"ends early; took missing keys"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        c.damage();
        {
            Store store(file_, log_);
            EXPECT_EQ(store.GetInt("a", 0), 1);
            EXPECT_EQ(store.GetInt("b", 0), 2);
            EXPECT_EQ(store.GetInt("c", 0), c.wantC);
            auto log = rec_.TakeLog();
            EXPECT_EQ(log.size(), c.wantLog.size());
            for (const std::string& part : c.wantLog) EXPECT_TRUE(AnyLineHas(log, part)) << part;
            store.SetInt("a", 1);  // unchanged, yet it must repair the damaged file
        }
        // The damaged file was replaced without overwriting the good backup.
        Store store(file_, log_);
        EXPECT_EQ(store.GetInt("c", 0), c.wantC);
        EXPECT_TRUE(rec_.TakeLog().empty());
        // c is the last key and is followed at once by a checksummed end line, so the backup is
        // still the complete file from before the damage. Copying the damaged main file over it,
        // as a normal write does with a good one, would have lost 300 for good.
        EXPECT_NE(Read(store.BackupFile()).find("c=300\n# end crc32 "), std::string::npos);
    }
}

// With neither header intact, no file is trusted as a whole, yet readable lines still count. The
// backup only fills gaps: levelNum stays 4 from the main file instead of 1, and totalScore=60
// comes from the backup.
TEST_F(StoreTest, BothFilesWithoutHeaderKeepWhatStillReads) {
    Write(file_, "levelNum=4\n\x7f\x45LF\x02\x01\nmapNum=2\n");
    Write(fs::path(file_.string() + ".bak"), "totalScore=60\nlevelNum=1\n");
    Store store(file_, log_);
    EXPECT_EQ(store.GetInt("levelNum", 0), 4);  // the main file wins
    EXPECT_EQ(store.GetInt("mapNum", 0), 2);
    EXPECT_EQ(store.GetInt("totalScore", 0), 60);
    auto log = rec_.TakeLog();
    EXPECT_TRUE(AnyLineHas(log, "has no header and there is no usable backup"));
    EXPECT_TRUE(AnyLineHas(log, file_.string() + ": skipped 1 bad line (line 2)"));
}

TEST_F(StoreTest, CreatesMissingFolders) {
    const fs::path nested = dir_ / "a" / "b" / "progress.txt";
    Store store(nested, log_);
    // Checked before any SetInt: the constructor makes the folders, not the first write.
    EXPECT_TRUE(fs::is_directory(nested.parent_path()));
    store.SetInt("mapNum", 2);
    EXPECT_TRUE(fs::exists(nested));
    // Even when the folder disappears while the game runs.
    fs::remove_all(dir_ / "a");
    // The file vanished together with its folder. A write puts down all values held in memory and
    // not just the changed one, which is why mapNum is back as well.
    store.SetInt("levelNum", 5);
    Store again(nested, log_);
    EXPECT_EQ(again.GetInt("mapNum", 0), 2);
    EXPECT_EQ(again.GetInt("levelNum", 0), 5);
    EXPECT_TRUE(rec_.TakeLog().empty());
}

// A failed write must not lose the value or make the store believe that the disk is up to date.
// Memory serves the reads until a later write succeeds.
TEST_F(StoreTest, FailedWriteKeepsValueAndNextWriteCatchesUp) {
    const fs::path folder = dir_ / "data";
    const fs::path file = folder / "progress.txt";
    Store store(file, log_);
    store.SetInt("a", 1);
    // A file where the folder should be: no copy can be made there.
    fs::remove_all(folder);
    // A plain file in the folder's place makes the write fail for any user. Taking away
    // permissions would not stop a test run as root.
    Write(folder, "not a folder");
    store.SetInt("b", 2);
    EXPECT_EQ(store.GetInt("b", 0), 2);
    auto log = rec_.TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("cannot write " + file.string()), std::string::npos);
    // Writing the same value again must not be skipped: the disk does not have it yet.
    fs::remove(folder);
    // Memory already holds b=2, so a check for "unchanged" against memory alone would skip this
    // write and leave the disk without b.
    store.SetInt("b", 2);
    Store again(file, log_);
    EXPECT_EQ(again.GetInt("a", 0), 1);
    EXPECT_EQ(again.GetInt("b", 0), 2);
    EXPECT_TRUE(rec_.TakeLog().empty());
}

// Three threads write distinct keys through one store. Each write puts down the complete set of
// values, so two overlapping writes without proper locking could drop each other's keys.
TEST_F(StoreTest, ConcurrentWritersLoseNothing) {
    Store store(file_, log_);
    constexpr int kPerThread = 60;
    auto writer = [&](char prefix) {
        for (int i = 0; i < kPerThread; ++i) store.SetInt(prefix + std::to_string(i), i * 7);
    };
    std::thread background(writer, 'b');
    std::thread other(writer, 'o');
    // The main thread keeps reading and writing its own key meanwhile.
    int32_t seen = 0;
    for (int i = 0; i < kPerThread; ++i) {
        store.SetInt("main", i);
        // The main thread also reads while the others write, and All() walks the whole set, so
        // unguarded access has a chance to show, above all under a thread checker.
        seen += store.GetInt("b0", 0) + static_cast<int32_t>(store.All().size());
    }
    background.join();
    other.join();
    (void)seen;

    Store again(file_, log_);
    EXPECT_EQ(again.All(), store.All());
    // 60 keys from each of the two writers plus "main" make 121.
    EXPECT_EQ(again.All().size(), 2u * kPerThread + 1);
    for (int i = 0; i < kPerThread; ++i) {
        EXPECT_EQ(again.GetInt("b" + std::to_string(i), -1), i * 7);
        EXPECT_EQ(again.GetInt("o" + std::to_string(i), -1), i * 7);
    }
    EXPECT_EQ(again.GetInt("main", -1), kPerThread - 1);
    EXPECT_TRUE(rec_.TakeLog().empty());
}

// A writer process is killed at random moments. After every kill the store must load,
// and every write the writer saw returned must be there.
constexpr int kLastStep = 500;  // two SetInt calls per step
// Step i writes key i % 20, so each key is rewritten every 20 steps and the test can work out from
// the step alone how old a key's value may be.
constexpr int kKeyCount = 20;

// Runs in the forked child. It carries on after the last stored step, so successive writers
// continue one sequence. Leaving through _exit skips the exit handlers and stdio buffers inherited
// from the test process, which would otherwise run or print twice.
[[noreturn]] void RunWriter(const fs::path& file, int reportFd) {
    Log log;
    Store store(file, log);
    for (int i = store.GetInt("n", 0) + 1; i <= kLastStep; ++i) {
        // The order carries the proof: the key goes first, then n, then the report. So n == i on
        // the disk means that the key of step i is there too, and a reported i means that both
        // calls returned.
        store.SetInt("k" + std::to_string(i % kKeyCount), i);
        store.SetInt("n", i);
        // A few bytes go into a pipe in one piece, so a kill leaves either a whole step number or
        // none for the parent to read.
        if (::write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
    }
    ::_exit(0);
}

// Starts a writer; kills it after `delay` unless it is negative. Returns the last step it
// reported complete, or -1 when the child failed.
int RunWriterRound(const fs::path& file, std::chrono::microseconds delay) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Does not return, so the child can never run on into the parent's half of the function.
        RunWriter(file, fds[1]);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return -1;
    }
    // The child is not reaped before waitpid below, so even if it has already finished, its
    // process id cannot belong to another process when the signal goes out.
    if (delay.count() >= 0) {
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
    }
    // Reading can wait until after the kill: 500 steps of 4 bytes are 2000 bytes, which fit into
    // the pipe's buffer. The loop ends at end of file, which arrives because the parent closed its
    // own write end. A writer with nothing left to do reports nothing and gives 0.
    int last = 0, step = 0;
    while (::read(fds[0], &step, sizeof step) == static_cast<ssize_t>(sizeof step)) last = step;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A kill counts as success only if this function sent it. A writer that finished before its
    // kill is fine as well; any other end gives -1.
    return (killed && delay.count() >= 0) || finished ? last : -1;
}

TEST_F(StoreTest, KilledWriterNeverLosesCompletedWrites) {
    const unsigned seed = std::random_device{}();
    // The seed is new on each run, so a failure has to print it to make the sequence of delays
    // repeatable.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 25000);

    // The last step known to be on disk: reported by a writer, or seen at a reload (each
    // writer carries on from what it finds).
    int done = 0;
    auto check = [&](const std::string& round) {
        SCOPED_TRACE(round);
        Recorder rec;
        Log log(false, rec.LogSink());
        Store store(file_, log);
        // Not even a fallback to the backup: the main file is always whole.
        EXPECT_EQ(rec.TakeLog(), std::vector<std::string>{});
        int32_t n = store.GetInt("n", 0);
        // n may be one ahead of done: the writer can die after n is stored but before its report
        // is sent.
        EXPECT_GE(n, done);
        EXPECT_LE(n, done + 1);  // at most the step in flight
        for (int k = 0; k < kKeyCount; ++k) {
            // Finds the last step up to done that wrote key k. With done = 47 and k = 5 the
            // distance is 42 % 20 = 2, so step 45. With done = 3 and k = 5, -2 % 20 is -2 in C++;
            // adding 20 makes it 18, and 3 - 18 = -15 means that the key was not written yet.
            int lastDone = done - ((done - k) % kKeyCount + kKeyCount) % kKeyCount;
            if (lastDone <= 0) continue;
            // "At least", because the step in flight may already have stored a newer value in its
            // key.
            EXPECT_GE(store.GetInt("k" + std::to_string(k), 0), lastDone) << "k" << k;
        }
        done = std::max(done, n);
    };

    for (int round = 0; round < 30 && done < kLastStep; ++round) {
        int last = RunWriterRound(file_, std::chrono::microseconds(delayUs(rng)));
        ASSERT_GE(last, 0) << "writer failed in round " << round;
        done = std::max(done, last);
        check("after kill " + std::to_string(round));
        // The next writer would build on a store already known to be wrong, so later rounds would
        // only bury the first failure.
        if (HasFailure()) return;
    }
    // Whatever is left runs to the end undisturbed.
    int last = RunWriterRound(file_, std::chrono::microseconds(-1));
    ASSERT_GE(last, 0);
    // The maximum matters when the kill rounds already reached step 500: the last writer then
    // reports nothing and last is 0.
    done = std::max(done, last);
    check("after the last writer");
    EXPECT_EQ(done, kLastStep);
}

// ---- One durable write per player action -------------------------------------------

TEST_F(StoreTest, BatchMakesOneDurableWriteThatReadsInsideSee) {
    Store store(file_, log_);
    std::vector<std::string> order;
    // Durable is taken as the moment a write is complete, so each "write" in order stands for one
    // finished write and can be compared with the position of the after-commit work.
    store.SetWriteHookForTesting([&](Store::WriteStep step) {
        if (step == Store::WriteStep::Durable) order.push_back("write");
    });
    store.SetInt("levelNum", 2);
    ASSERT_EQ(order.size(), 1u);
    const std::string before = Read(file_);
    {
        Store::Batch batch(&store);
        store.SetInt("levelPass25", 1);
        store.SetInt("totalScore", 260);
        EXPECT_EQ(store.GetInt("levelPass25", 0), 1);
        EXPECT_TRUE(store.HasKey("totalScore"));
        store.RunAfterCommit([&] { order.push_back("after"); });
        {
            Store::Batch inner(&store);  // joins the outer batch
            store.SetInt("levelNum", 3);
            store.SetInt("levelNum", 4);
        }
        EXPECT_EQ(store.GetInt("levelNum", 0), 4);
        const std::vector<std::pair<std::string, int32_t>> seen = {
            {"levelNum", 4}, {"levelPass25", 1}, {"totalScore", 260}};
        // A snapshot taken inside the batch already merges the pending values over the stored
        // ones: levelNum appears once, with the latest 4, and not as the 2 on the disk.
        EXPECT_EQ(store.All(), seen);
        // Nothing reached the disk yet, not even with the inner batch over.
        EXPECT_EQ(Read(file_), before);
        EXPECT_EQ(order.size(), 1u);
    }
    // The first "write" is the plain SetInt before the batch. The batch adds exactly one more for
    // its four SetInt calls, and its callback comes after that write.
    EXPECT_EQ(order, (std::vector<std::string>{"write", "write", "after"}));
    Store again(file_, log_);
    EXPECT_EQ(again.All(), store.All());

    // A batch that changes nothing writes nothing; work after it still runs, and without
    // a batch it runs at once.
    order.clear();
    {
        Store::Batch batch(&store);
        // levelNum is already 4, so the batch ends without a change and no "write" may be
        // recorded.
        store.SetInt("levelNum", 4);
        store.RunAfterCommit([&] { order.push_back("after"); });
    }
    store.RunAfterCommit([&] { order.push_back("now"); });
    EXPECT_EQ(order, (std::vector<std::string>{"after", "now"}));
    Store::Batch none(nullptr);  // no store: nothing to do
    EXPECT_TRUE(rec_.TakeLog().empty());
}

// Pending values belong to the thread that opened the batch. Plain writes of other threads go
// straight to the disk, without carrying the open batch's values along.
TEST_F(StoreTest, OtherThreadsWriteThroughAnOpenBatchWithoutItsValues) {
    Store store(file_, log_);
    {
        Store::Batch batch(&store);
        store.SetInt("mapNum", 4);
        std::thread other([&] {
            EXPECT_EQ(store.GetInt("mapNum", -1), -1);  // not this thread's batch
            store.SetInt("isLogEnable", 1);
        });
        // Joined while the batch is still open. If a plain SetInt from another thread had to wait
        // for the batch to end, the test would hang here.
        other.join();
        Store onDisk(file_, log_);
        EXPECT_EQ(onDisk.GetInt("isLogEnable", -1), 1);
        EXPECT_FALSE(onDisk.HasKey("mapNum"));
        EXPECT_EQ(store.GetInt("isLogEnable", -1), 1);  // the batch reads through
    }
    Store again(file_, log_);
    EXPECT_EQ(again.GetInt("mapNum", 0), 4);
    EXPECT_EQ(again.GetInt("isLogEnable", -1), 1);

    // A second thread's batch waits for the first to end instead of joining it.
    std::atomic<bool> otherDone{false};
    // Declared outside the block because it must be joined after the batch has ended. Joining
    // inside would deadlock, as the thread waits for that very batch.
    std::thread other;
    {
        Store::Batch batch(&store);
        store.SetInt("a", 1);
        other = std::thread([&] {
            Store::Batch mine(&store);
            store.SetInt("b", 2);
            otherDone = true;
        });
        // Gives the thread time to reach its own Batch. If it starts late, the checks below still
        // pass, so a slow machine cannot cause a false failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(otherDone.load());
        EXPECT_FALSE(Store(file_, log_).HasKey("b"));
    }
    other.join();
    EXPECT_EQ(Store(file_, log_).GetInt("b", 0), 2);
    EXPECT_TRUE(rec_.TakeLog().empty());
}

// A writer stopped by SIGKILL at every moment of its writes in turn, each time from an
// empty folder: each action is three keys in one batch, and the file holds all three of
// an action or none.
TEST_F(StoreTest, KillAtEveryStepOfABatchKeepsAllOrNothing) {
    constexpr int kActions = 3;
    int killAt = 1;
    // The child of round killAt dies at its killAt-th write step. The loop has no bound of its
    // own: it ends with the first child that gets through all its steps and exits normally.
    for (;; ++killAt) {
        SCOPED_TRACE("killed at write step " + std::to_string(killAt));
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log quiet;
            Store store(file_, quiet);
            int steps = 0;
            store.SetWriteHookForTesting([&](Store::WriteStep) {
                // The child signals itself from inside the hook, so it stops at an exact step
                // instead of at a guessed time, and nothing after that step can run.
                if (++steps == killAt) ::raise(SIGKILL);
            });
            for (int i = 1; i <= kActions; ++i) {
                Store::Batch batch(&store);
                store.SetInt("x", i);
                store.SetInt("y", i);
                store.SetInt("z", i * 10);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        Recorder rec;
        Log log(false, rec.LogSink());
        Store store(file_, log);
        // Whatever a killed write leaves lying around must not make the next load complain, nor
        // fall back to the backup with a message.
        EXPECT_TRUE(rec.TakeLog().empty());
        const int32_t x = store.GetInt("x", 0);
        EXPECT_EQ(store.GetInt("y", 0), x);
        EXPECT_EQ(store.GetInt("z", 0), x * 10);
        if (WIFEXITED(status)) {
            EXPECT_EQ(x, kActions);
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_LT(killAt, 100) << "the writer never finished";
        // Four steps per write; from the rename on, the action is the stored one.
        const int action = (killAt - 1) / 4 + 1;
        const bool renamed = (killAt - 1) % 4 >= 2;
        EXPECT_EQ(x, renamed ? action : action - 1);
    }
    // Every step of every action's one write was hit.
    EXPECT_EQ(killAt, 4 * kActions + 1);
}

// ---- Files someone else put in the data folder ---------------------------------------

TEST_F(StoreTest, LinksPlantedAtTheStoresNamesAreNeverWrittenThrough) {
    const fs::path victim = dir_ / "victim.txt";
    // Temporary names carry the id of the writing process, which is this one here, so the list has
    // to be built at run time.
    const std::string pid = std::to_string(::getpid());
    const std::vector<std::string> planted = {
        "progress.txt.tmp",  // the name older builds used
        "progress.txt.tmp." + pid + ".0",
        "progress.txt.tmp." + pid + ".1",
        "progress.txt.bak.new",
        "progress.txt.bak",
    };
    for (const std::string& name : planted) {
        SCOPED_TRACE(name);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        Write(victim, "precious\n");
        fs::create_symlink(victim, dir_ / name);
        {
            Store store(file_, log_);
            // Several writes in a row, so that there is a former file to back up and the backup
            // names come into play, not just the temporary ones.
            store.SetInt("a", 1);
            store.SetInt("a", 2);
            store.SetInt("b", 3);
        }
        EXPECT_EQ(Read(victim), "precious\n");
        Store again(file_, log_);
        EXPECT_EQ(again.GetInt("a", 0), 2);
        EXPECT_EQ(again.GetInt("b", 0), 3);
        EXPECT_TRUE(rec_.TakeLog().empty());
    }
}

// Whatever stands at the store's path and is not a readable regular file must neither be read nor
// destroyed. Loading takes the backup and touches nothing; the first write moves the obstacle
// aside.
TEST_F(StoreTest, UnreadableMainFileLoadsTheBackupAndIsKeptAside) {
    const fs::path elsewhere = dir_ / "elsewhere.txt";
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* why;
    };
    // The pipe case also guards against a hang: opening a pipe for reading without a writer blocks
    // by default, so the store must not open the path like an ordinary file.
    std::vector<Case> cases = {
        {"a folder", [&] { fs::create_directory(file_); }, "not a regular file"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file_.c_str(), 0644), 0); }, "not a regular file"},
        {"a link",
         [&] {
             // The target is a valid store file with c=999. If the link were followed, the load
             // would succeed without complaint and give 999 instead of the backup's 300.
             Write(elsewhere, "# tessadot store 1: key=value per line\nc=999\n# end\n");
             fs::create_symlink(elsewhere, file_);
         },
         "symbolic link"},
    };
    // Root may read a file whatever its permission bits say, so this case would not fail to open
    // there.
    if (::geteuid() != 0) {
        cases.push_back({"no permission",
                         [&] {
                             Write(file_, "# tessadot store 1: key=value per line\nc=999\n# end\n");
                             fs::permissions(file_, fs::perms::none);
                         },
                         "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir_)) {
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
            fs::remove_all(e.path());
        }
        {
            Log quiet;
            Store store(file_, quiet);
            store.SetInt("c", 300);
            store.SetInt("c", 345);  // the backup now holds 300
        }
        fs::remove(file_);
        c.damage();
        // symlink_status looks at the link itself and not at its target. The same type found later
        // under the new name shows that the object was moved and not replaced by a copy.
        const fs::file_status planted = fs::symlink_status(file_);
        {
            Store store(file_, log_);
            EXPECT_EQ(store.GetInt("c", 0), 300);
            auto log = rec_.TakeLog();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_NE(log[0].find(file_.string() + " cannot be read"), std::string::npos) << log[0];
            EXPECT_NE(log[0].find(c.why), std::string::npos) << log[0];
            EXPECT_NE(log[0].find("loaded backup"), std::string::npos) << log[0];
            EXPECT_NE(log[0].find("kept as " + store.UnreadableFile().string()), std::string::npos);
            // Untouched until something is written.
            EXPECT_EQ(fs::symlink_status(file_).type(), planted.type());
            store.SetInt("d", 4);
            log = rec_.TakeLog();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_NE(log[0].find("moved the unreadable"), std::string::npos) << log[0];
            EXPECT_EQ(fs::symlink_status(store.UnreadableFile()).type(), planted.type());
        }
        Store again(file_, log_);
        EXPECT_EQ(again.GetInt("c", 0), 300);
        EXPECT_EQ(again.GetInt("d", 0), 4);
        EXPECT_TRUE(rec_.TakeLog().empty());
        // Only the link case creates this file. Its content must have survived both the load and
        // the write.
        if (fs::exists(elsewhere)) {
            EXPECT_NE(Read(elsewhere).find("c=999"), std::string::npos);
        }
    }

    // A second unreadable file does not replace the first one kept aside.
    fs::create_directory(file_.string() + ".unreadable.probe");
    fs::remove(file_);
    fs::create_directory(file_);
    {
        // The last case of the loop left its object at ".unreadable", so that name is taken and
        // the folder found now has to go to ".unreadable.1".
        Store store(file_, log_);
        store.SetInt("e", 5);
    }
    EXPECT_TRUE(fs::exists(file_.string() + ".unreadable"));
    EXPECT_TRUE(fs::is_directory(file_.string() + ".unreadable.1"));
    EXPECT_EQ(Store(file_, log_).GetInt("e", 0), 5);
}

TEST_F(StoreTest, DamagedFileIsReportedInAFewLinesWithoutItsContent) {
    // As many lines that do not read as the size limit lets in, each carrying a terminal
    // escape.
    std::string text = "# tessadot store 1: key=value per line\ngood=1\n";
    const std::string junk = "\x1b[31mHOSTILE junk line without an equals sign, padded......\n";
    size_t bad = 0;
    // The 6 is the length of "# end\n". The loop stops while the end line still fits, so the file
    // stays within the limit and is really parsed instead of being refused for its size.
    for (; text.size() + junk.size() + 6 <= Store::kMaxFileBytes; ++bad) text += junk;
    text += "# end\n";
    Write(file_, text);
    Store store(file_, log_);
    EXPECT_EQ(store.GetInt("good", 0), 1);
    auto log = rec_.TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "store: " + file_.string() + ": skipped " + std::to_string(bad) +
                          " bad lines (lines 3, 4, 5, 6, 7, ...)");
    for (const std::string& l : log) {
        EXPECT_EQ(l.find("HOSTILE"), std::string::npos);
        EXPECT_EQ(l.find('\x1b'), std::string::npos);
    }
}

TEST_F(StoreTest, DuplicateKeysAndLinesAfterTheEndAreReportedOnce) {
    Write(file_,
          "# tessadot store 1: key=value per line\n"
          "a=1\nb=2\na=3\nb=4\na=5\n"
          "# end\n"
          "c=9\n\nnot even a key\n");
    {
        Store store(file_, log_);
        const std::vector<std::pair<std::string, int32_t>> want = {{"a", 5}, {"b", 4}};
        EXPECT_EQ(store.All(), want);  // the last value counts; nothing after the end
        const std::vector<std::string> log = {
            "store: " + file_.string() +
                ": 3 keys are given again (lines 4, 5, 6); the last value counts",
            "store: " + file_.string() + ": ignored 2 lines after the end line (lines 8, 10)"};
        EXPECT_EQ(rec_.TakeLog(), log);
        store.SetInt("a", 5);  // unchanged, yet the first write tidies the file
    }
    Store again(file_, log_);
    EXPECT_EQ(again.All().size(), 2u);
    EXPECT_TRUE(rec_.TakeLog().empty());
    EXPECT_EQ(Read(file_),
              "# tessadot store 1: key=value per line\na=5\nb=4\n# end crc32 48b366c3\n");
}

// Opening a store clears temporary files whose name carries the id of a process that no longer
// exists. Files of a running process, and names without an id, must stay.
TEST_F(StoreTest, TemporaryCopiesOfGoneProcessesAreRemoved) {
    // A child that exits at once and is reaped yields a process id that is known to be gone.
    // Before the waitpid it would still exist as a zombie.
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path stale = file_.string() + ".tmp." + std::to_string(gone) + ".3";
    const fs::path live = file_.string() + ".tmp." + std::to_string(::getpid()) + ".7";
    const fs::path other = file_.string() + ".tmp.notes";
    for (const fs::path& p : {stale, live, other}) Write(p, "x");
    Store store(file_, log_);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
}

// A store as the game leaves it after a few actions: the main file and its backup, one
// write older (the last action passed a level and changed a few counters).
struct RealStore {
    std::string main, bak;
    std::map<std::string, int32_t> mainValues, bakValues;
};

// Empties the folder, then makes exactly two writes, each one batch, so the backup holds the first
// state and the main file the second. The second batch adds levelPass05 and changes four other
// keys, giving 16 and 17 keys. On return the main file is gone and only the backup remains, so
// callers have to write their own main file.
RealStore MakeRealStore(const fs::path& dir) {
    const fs::path file = dir / "progress.txt";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Log quiet;
    {
        Store store(file, quiet);
        // Declared after the store and therefore destroyed first: the batch ends and is written
        // while the store still exists.
        Store::Batch batch(&store);
        for (const auto& [k, v] :
             std::vector<std::pair<std::string, int32_t>>{{"hasSeenTutorial", 1},
                                                          {"isSoundOn", 1},
                                                          {"isMusicOn", 0},
                                                          {"isLogEnable", 1},
                                                          {"levelPass00", 1},
                                                          {"levelPass01", 1},
                                                          {"levelPass02", 1},
                                                          {"levelPass03", 1},
                                                          {"levelPass04", 1},
                                                          {"hasPassedNum0", 5},
                                                          {"totalScore", 2135},
                                                          {"gameTimes", 17},
                                                          {"HintHasShow0_3", 1},
                                                          {"mapNum", 0},
                                                          {"levelNum", 5},
                                                          {"starNum", -1}})
            store.SetInt(k, v);
    }
    {
        Store store(file, quiet);
        Store::Batch batch(&store);
        store.SetInt("levelPass05", 1);
        store.SetInt("hasPassedNum0", 6);
        store.SetInt("totalScore", 2270);
        store.SetInt("gameTimes", 18);
        store.SetInt("levelNum", 6);
    }
    RealStore r;
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    r.main = read(file);
    r.bak = read(fs::path(file.string() + ".bak"));
    Store m(file, quiet);
    for (const auto& [k, v] : m.All()) r.mainValues[k] = v;
    // With the main file out of the way, the next Store loads the backup, which is how bakValues
    // are read by the store's own parser.
    fs::remove(file);
    Store b(file, quiet);
    for (const auto& [k, v] : b.All()) r.bakValues[k] = v;
    return r;
}

// The file as an older game wrote it: the same lines, closed by a bare "# end".
std::string WithoutSum(const std::string& text) {
    // Searches from the back, so the closing line is found whatever precedes it: "a=1\n# end crc32
    // ...\n" becomes "a=1\n# end\n".
    const size_t end = text.rfind("# end");
    return text.substr(0, end) + "# end\n";
}

// Damages the main file at each bit and at each length, with and without a checksum, then loads,
// writes once and checks both files. No key the backup held may vanish, from the main file or from
// the backup. It stands outside the fixture and therefore removes its folder itself.
TEST(StoreDamage, EveryBitFlipAndCutKeepsWhatTheBackupHeld) {
    // Thousands of loads and writes: a memory-backed folder keeps the syncs cheap.
    const fs::path root =
        fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::path(::testing::TempDir());
    const fs::path dir = root / ("td_store_flips_" + std::to_string(::getpid()));
    const RealStore real = MakeRealStore(dir);
    ASSERT_EQ(real.bakValues.size(), 16u);
    ASSERT_EQ(real.mainValues.size(), 17u);
    const fs::path file = dir / "progress.txt";
    const fs::path backup = dir / "progress.txt.bak";

    for (const bool old : {false, true}) {
        const std::string main = old ? WithoutSum(real.main) : real.main;
        const std::string bak = old ? WithoutSum(real.bak) : real.bak;
        struct Damage {
            std::string text;
            size_t from, to;  // the bytes of the original that changed
        };
        std::vector<Damage> damages;
        // Bit 19, for example, is bit 3 of byte 2. Each entry differs from the good file in that
        // single bit.
        for (size_t bit = 0; bit < main.size() * 8; ++bit) {
            std::string text = main;
            text[bit / 8] = static_cast<char>(text[bit / 8] ^ (1 << (bit % 8)));
            damages.push_back({text, bit / 8, bit / 8 + 1});
        }
        for (size_t cut = 0; cut < main.size(); ++cut)
            damages.push_back({main.substr(0, cut), cut, main.size()});

        size_t unreported = 0, repaired = 0;
        for (const Damage& d : damages) {
            for (const fs::path& p : {file, backup}) fs::remove(p);
            {
                // Both streams are temporaries that close at the end of their statement, so the
                // bytes are in place before the store opens the file.
                std::ofstream(file, std::ios::binary) << d.text;
                std::ofstream(backup, std::ios::binary) << bak;
            }
            Recorder rec;
            Log log(false, rec.LogSink());
            std::map<std::string, int32_t> loaded;
            {
                Store store(file, log);
                for (const auto& [k, v] : store.All()) loaded[k] = v;
                // This write is the risky moment: the store may copy the main file over the
                // backup. If it took a damaged file for a good one, the loss would show in
                // backupAlone below.
                store.SetInt("probe", 1);  // one write
            }
            const bool reported = !rec.TakeLog().empty();
            Log quiet;
            Store again(file, quiet);
            std::map<std::string, int32_t> held;
            for (const auto& [k, v] : again.All()) held[k] = v;
            fs::remove(file);
            Store backupAlone(file, quiet);  // what the backup now holds

            // Which key's line the damage touched, in the original file.
            auto touched = [&](const std::string& key) {
                // The leading newline ties the match to the start of a line, so a key that is the
                // tail of another one is not found by mistake.
                const size_t at = main.find("\n" + key + "=");
                if (at == std::string::npos) return false;
                const size_t end = main.find('\n', at + 1);
                // Tests whether the changed range [from, to) overlaps the key's line including its
                // line end. With the line at bytes 40 to 42 and its newline at 43, a flip of byte
                // 43 gives 43 <= 43 and 44 > 40, so it counts: without its line end the line is no
                // longer whole.
                return d.from <= end && d.to > at + 1;
            };
            // Goes through the backup's keys, since those are what the store promises to keep.
            // levelPass05 exists only in the last write and may be lost with it.
            for (const auto& [key, was] : real.bakValues) {
                SCOPED_TRACE((old ? "old file, " : "") + std::string("byte ") +
                             std::to_string(d.from) + (d.to == main.size() ? " cut" : " flipped") +
                             ", key " + key);
                ASSERT_TRUE(held.count(key));
                ASSERT_TRUE(backupAlone.HasKey(key));
                // An old file cannot tell a changed digit; a checked one always can.
                if (old && touched(key)) continue;
                const int32_t newer = real.mainValues.at(key);
                // Either state is acceptable, the backup's or the last write's. A third value
                // would mean that damage was taken for data.
                EXPECT_TRUE(held[key] == was || held[key] == newer) << held[key];
                const int32_t kept = backupAlone.GetInt(key, INT32_MIN);
                EXPECT_TRUE(kept == was || kept == newer) << kept;
            }
            if (!old && loaded != real.mainValues && !reported) ++unreported;
            // A single flipped bit in the key lines of a checked file is found and undone:
            // the last write is kept whole.
            const size_t body = main.find('\n') + 1, end = main.rfind("# end");
            // Picks single flips within the key lines. A cut of just the last byte also has to ==
            // from + 1, but it lies behind the end line's start, so the bounds leave it out. The
            // line end right before "# end" is left out too.
            if (!old && d.to == d.from + 1 && d.from >= body && d.from + 1 < end) {
                EXPECT_EQ(loaded, real.mainValues) << "flipped byte " << d.from;
                ++repaired;
            }
        }
        // With the checksum, nothing the load lost or changed goes unsaid.
        if (!old) {
            EXPECT_EQ(unreported, 0u);
            // Every bit of every key line but the last line end was tried.
            EXPECT_EQ(repaired, 8 * (main.rfind("# end") - 1 - (main.find('\n') + 1)));
        }
    }
    fs::remove_all(dir);
}

// The values are intact in all these files; only the header, the encoding or the line ends differ.
// The store must recover the last write from them instead of falling back to the older backup.
TEST_F(StoreTest, DamagedHeaderAndOtherEncodingsKeepTheLastWrite) {
    const RealStore real = MakeRealStore(dir_);
    const std::string body = real.main.substr(real.main.find('\n') + 1);
    // Widens ASCII text by adding a zero byte to each character: '1' becomes 31 00 in
    // little-endian order and 00 31 in big-endian. The mark goes in front only on request.
    auto utf16 = [](const std::string& text, bool little, bool bom) {
        std::string out = bom ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
        for (char c : text) {
            if (!little) out += '\0';
            out += c;
            if (little) out += '\0';
        }
        return out;
    };
    std::string crOnly = real.main;
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    std::string flipped = real.main;
    // 't' is 0x74, and flipping bit 0x04 gives 0x70, which is 'p'.
    flipped[2] = static_cast<char>(flipped[2] ^ 0x04);  // "# tessadot" -> "# pessadot"
    // A null report means that the file counts as good and must load without a message.
    struct Case {
        const char* name;
        std::string text;
        const char* report;
    };
    const std::vector<Case> cases = {
        {"a flipped bit in the header", flipped, "has a damaged header"},
        {"no header at all", body, "has a damaged header"},
        {"old file, no header", WithoutSum(body), "has a damaged header"},
        {"a byte-order mark", "\xEF\xBB\xBF" + real.main, "starts with a byte-order mark"},
        {"UTF-16LE", utf16(real.main, true, true), "is UTF-16"},
        {"UTF-16BE", utf16(real.main, false, true), "is UTF-16"},
        {"UTF-16LE without a mark", utf16(real.main, true, false), "is UTF-16"},
        {"UTF-16BE without a mark", utf16(real.main, false, false), "is UTF-16"},
        {"CR line ends", crOnly, "ends its lines with CR alone"},
        {"CR LF line ends", std::regex_replace(real.main, std::regex("\n"), "\r\n"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(file_, c.text);
        // Written anew for each case, because the probe write of the previous one may have
        // replaced the backup.
        Write(fs::path(file_.string() + ".bak"), real.bak);
        {
            Store store(file_, log_);
            const auto all = store.All();
            std::map<std::string, int32_t> loaded(all.begin(), all.end());
            EXPECT_EQ(loaded, real.mainValues);  // the last write, not the backup's
            auto log = rec_.TakeLog();
            if (c.report) {
                ASSERT_EQ(log.size(), 1u);
                EXPECT_NE(log[0].find(c.report), std::string::npos) << log[0];
            } else {
                EXPECT_TRUE(log.empty());
            }
            store.SetInt("probe", 1);
        }
        // A file that needed a report must not become the backup, so the old one stays. The CR LF
        // file counts as good and is copied over byte for byte, line ends included.
        EXPECT_EQ(Read(fs::path(file_.string() + ".bak")), c.report ? real.bak : c.text);
        Store again(file_, log_);
        // levelPass05 is in the last write but not in the backup, so finding it shows that the
        // recovered values were written back.
        EXPECT_EQ(again.GetInt("levelPass05", 0), 1);
        EXPECT_TRUE(rec_.TakeLog().empty());
    }
}

// The size check has to come before parsing. The content is valid throughout, so a store that read
// it would end up with the k0, k1, ... keys as well.
TEST_F(StoreTest, FileOverTheSizeLimitIsRefusedAndTheBackupLoads) {
    const RealStore real = MakeRealStore(dir_);
    // Valid keys all the way: a file this size could only be damage or a planted file.
    std::string big = real.main.substr(0, real.main.rfind("# end"));
    for (int i = 0; big.size() <= Store::kMaxFileBytes; ++i)
        big += "k" + std::to_string(i) + "=1\n";
    big += "# end\n";
    Write(file_, big);
    {
        Store store(file_, log_);
        const auto all = store.All();
        std::map<std::string, int32_t> loaded(all.begin(), all.end());
        // Compares the complete set, so no key from the oversized file may slip in beside the
        // backup's values.
        EXPECT_EQ(loaded, real.bakValues);
        auto log = rec_.TakeLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("cannot be read (it is larger than 1 MiB: " +
                              std::to_string(big.size()) + " bytes); loaded backup"),
                  std::string::npos)
            << log[0];
        store.SetInt("probe", 1);
    }
    // Kept aside, not overwritten: it may be someone's file.
    EXPECT_EQ(fs::file_size(file_.string() + ".unreadable"), big.size());
    Store again(file_, log_);
    EXPECT_EQ(again.GetInt("probe", 0), 1);
    EXPECT_EQ(again.GetInt("levelPass04", 0), 1);
}

// Going over RLIMIT_FSIZE raises SIGXFSZ, which ends a process by default. The store must get the
// failed write as an error instead and keep playing from memory. A child takes the limit, as it
// would otherwise stay with the whole test process.
TEST_F(StoreTest, AFileSizeLimitFailsTheWriteInsteadOfKillingTheGame) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit r{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &r);
        Recorder rec;
        Log log(false, rec.LogSink());
        Store store(file_, log);
        store.SetInt("aLongEnoughKeyToPassTheLimit", 1);
        store.SetInt("anotherLongKeyToPassTheLimit", 2);
        const auto lines = rec.TakeLog();
        // Two writes fail but one line is expected, so a repeated failure is not reported again.
        // The verdict travels in the exit code, since an EXPECT in the child would not reach the
        // parent's results.
        const bool said = lines.size() == 1 &&
                          lines[0].find("cannot write " + file_.string()) != std::string::npos &&
                          lines[0].find("File too large") != std::string::npos;
        ::_exit(said && store.GetInt("anotherLongKeyToPassTheLimit", 0) == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(StoreTest, OneCopyOfTheGameHoldsTheFolderUntilItGoes) {
    using engine::FolderLock;
    FolderLock first;
    std::string error;
    ASSERT_TRUE(first.Acquire(dir_, log_, error)) << error;
    EXPECT_TRUE(first.held());
    {
        // Both locks live in one process. A lock owned by the process as a whole, like the classic
        // fcntl record locks, would let the second one in, so this fails if the lock is changed to
        // that kind.
        FolderLock second;
        EXPECT_FALSE(second.Acquire(dir_, log_, error));
        EXPECT_NE(error.find("another copy of the game is already playing from " + dir_.string()),
                  std::string::npos)
            << error;
    }
    first.Release();
    error.clear();
    FolderLock third;
    EXPECT_TRUE(third.Acquire(dir_, log_, error)) << error;
    // Must be released before the fork below, or the child could not take the lock.
    third.Release();

    // A copy killed outright lets the next one in.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        Log quiet;
        FolderLock lock;
        std::string why;
        // The answer goes through the pipe once the child has tried the lock. The parent's read
        // waits for it, so the check that follows does not depend on timing.
        const char ok = lock.Acquire(dir_, quiet, why) && lock.held() ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    FolderLock blocked;
    EXPECT_FALSE(blocked.Acquire(dir_, log_, error));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Uses the object whose Acquire was refused before, so a refusal must leave it fit for another
    // try. The waitpid above makes sure that the killed holder is really gone.
    EXPECT_TRUE(blocked.Acquire(dir_, log_, error)) << error;
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(rec_.TakeLog().empty());
}

TEST_F(StoreTest, ALinkAtTheLockIsNeverFollowed) {
    using engine::FolderLock;
    const fs::path victim = dir_ / "victim.txt";
    Write(victim, "untouched\n");
    fs::create_symlink(victim, dir_ / FolderLock::kFileName);
    FolderLock lock;
    std::string error;
    // True means that the game may go on, not that the lock is held; held() tells the two apart.
    // Only another running copy makes Acquire refuse in these tests, while a lock file that cannot
    // be used costs one log line.
    EXPECT_TRUE(lock.Acquire(dir_, log_, error));  // the game still plays
    EXPECT_FALSE(lock.held());
    const auto log = rec_.TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("symbolic link"), std::string::npos) << log[0];
    EXPECT_EQ(Read(victim), "untouched\n");
}

// With the writer thread, the end of a batch returns while its file work is still to do;
// the files the writer leaves hold whole batches in the order they ended, and each
// batch's after-commit work runs once its batch is on the disk.
TEST_F(StoreTest, WriterThreadTakesTheFileWorkAndKeepsTheOrder) {
    Store store(file_, log_);
    store.StartWriter();
    std::mutex m;
    std::condition_variable cv;
    bool release = false, writing = false;
    std::vector<std::pair<std::string, int32_t>> seen;  // batch number on disk at each write
    store.SetWriteHookForTesting([&](Store::WriteStep step) {
        std::unique_lock<std::mutex> lock(m);
        // Stops the writer thread inside its first write until the test sets release. Waiting
        // gives up the mutex, so the test thread can take it to look at writing and to set
        // release.
        if (step == Store::WriteStep::TempSynced && !release) {
            writing = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        }
        if (step == Store::WriteStep::Durable) {
            Log quiet;
            // A fresh Store reads what is on the disk at this moment. The "|" entry closes each
            // snapshot, so that the flat list can be split up again below.
            for (const auto& kv : Store(file_, quiet).All()) seen.push_back(kv);
            seen.emplace_back("|", 0);
        }
    });
    std::vector<std::string> after;  // what the after-commit work found on the disk
    auto batch = [&](int n) {
        Store::Batch b(&store);
        store.SetInt("first" + std::to_string(n), n);
        store.SetInt("second" + std::to_string(n), n);
        // n is captured by value because the callback runs on after this lambda has returned;
        // after and the file path outlive it.
        store.RunAfterCommit([&, n] {
            Log quiet;
            after.push_back(
                std::to_string(n) + ":" +
                std::to_string(Store(file_, quiet).GetInt("second" + std::to_string(n), 0)));
        });
    };
    batch(1);
    {
        // The first write is held inside its file work, and the batches still end at once.
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return writing; }));
    }
    // Write 1 is still held. If the end of a batch waited for its file work, this call would hang,
    // since release is set further down.
    batch(2);
    batch(3);
    EXPECT_EQ(store.GetInt("second3", 0), 3);  // reads see every ended batch at once
    EXPECT_TRUE(after.empty());
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    // Returns when the queued writes and their after-commit work are done. The next line reads
    // after without a lock and depends on that.
    store.Flush();
    EXPECT_EQ(after, (std::vector<std::string>{"1:1", "2:2", "3:3"}));
    // Every state the disk went through held whole batches, and never a later one
    // without the earlier ones.
    std::map<std::string, int32_t> state;
    for (const auto& [k, v] : seen) {
        if (k != "|") {
            state[k] = v;
            continue;
        }
        // The writer may store batches 2 and 3 in one write or in two, and both pass. A snapshot
        // with first2 but without second2 fails, and so does one with first2 but without first1.
        for (int n = 1; n <= 3; ++n) {
            const bool has = state.count("first" + std::to_string(n)) > 0;
            EXPECT_EQ(has, state.count("second" + std::to_string(n)) > 0) << "batch " << n;
            if (n > 1 && has) {
                EXPECT_TRUE(state.count("first" + std::to_string(n - 1)));
            }
        }
        state.clear();
    }
    // The hook uses m, cv and seen, which are declared after the store and so are destroyed before
    // it. It has to be gone by then.
    store.SetWriteHookForTesting(nullptr);
    Store again(file_, log_);
    EXPECT_EQ(again.All().size(), 6u);
    EXPECT_TRUE(rec_.TakeLog().empty());
}

// The batch is declared last, so it ends first and hands its work to the writer thread; the
// store's destructor follows at once and must wait for that work. The rounds repeat it because an
// early exit would lose the race only now and then.
TEST_F(StoreTest, AStoreGoingAwayWaitsForItsWriterThread) {
    for (int round = 0; round < 20; ++round) {
        {
            Store store(file_, log_);
            store.StartWriter();
            Store::Batch b(&store);
            store.SetInt("round", round);
            store.SetInt("also", round);
        }  // the batch ends, then the store goes at once
        Store again(file_, log_);
        ASSERT_EQ(again.GetInt("round", -1), round);
        ASSERT_EQ(again.GetInt("also", -1), round);
    }
    EXPECT_TRUE(rec_.TakeLog().empty());
}

TEST_F(StoreTest, KillsDuringTheWriterThreadsWorkKeepEachBatchWhole) {
    // A fixed seed gives the same delays on each run, though the moments they hit in the child
    // still vary.
    std::mt19937 rng(7);
    int laterThanFlushed = 0;
    for (int kill = 0; kill < 30; ++kill) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            Log quiet;
            Store store(file_, quiet);
            store.StartWriter();
            // Slow enough for kills to land between the steps of a write.
            store.SetWriteHookForTesting([](Store::WriteStep) { ::usleep(300); });
            // Has no end of its own: the child runs until it is killed, and the next one carries
            // on from the x it finds.
            for (int32_t n = store.GetInt("x", 0) + 1;; ++n) {
                {
                    Store::Batch b(&store);
                    store.SetInt("x", n);
                    store.SetInt("y", n);
                }
                if (n % 5 == 0) {
                    store.Flush();  // from here on, n must survive
                    if (::write(report[1], &n, sizeof n) != sizeof n) ::_exit(1);
                }
            }
        }
        ::close(report[1]);
        ::usleep(std::uniform_int_distribution<int>(2000, 30000)(rng));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Stays 0 if the child died before its first report, and then the check against flushed
        // demands nothing in that round.
        int32_t flushed = 0, n = 0;
        while (::read(report[0], &n, sizeof n) == sizeof n) flushed = n;
        ::close(report[0]);
        Log quiet;
        Store loaded(file_, quiet);
        const int32_t x = loaded.GetInt("x", 0), y = loaded.GetInt("y", 0);
        ASSERT_EQ(x, y) << "kill " << kill << ": a batch was cut in two";
        ASSERT_GE(x, flushed) << "kill " << kill << ": a flushed batch was lost";
        // Adds 1 when the disk is ahead of the last report, say x = 17 with 15 flushed. If that
        // never happened, the kills would have hit only moments at which nothing was left to
        // write, and the test would prove little.
        laterThanFlushed += x > flushed;
    }
    // The kills did land while batches were still waiting for the writer.
    EXPECT_GT(laterThanFlushed, 0);
}

}  // namespace
