// The tessadot program itself: exit codes and messages of a script run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_test_util.h"

namespace {

namespace fs = std::filesystem;

// Runs the built tessadot binary as a separate process and checks its exit code and its text. The
// tests put scripts and data in fresh folders, start the program through a shell helper that waits
// for it to end, and search the merged output for an expected phrase. The two-copies test also
// forks a copy by hand, because one program has to stay alive while another is run on the same
// folder.
struct RunResult {
    int code = -1;
    std::string output;  // stdout and stderr together
};

// Reads the pipe to its end before pclose, so a long output cannot block the program on a full
// pipe. The code stays -1 when the binary is missing or the pipe cannot be opened.
RunResult RunTessadot(const std::string& args) {
    const fs::path binary = fs::path(TESSADOT_BINARY_DIR) / "tessadot";
    RunResult r;
    if (!fs::exists(binary)) {
        ADD_FAILURE() << binary << " is missing: build every target before running the tests";
        return r;
    }
    std::string cmd = binary.string() + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    // WEXITSTATUS has a meaning only after a normal exit; any other end gives -1, which no test
    // expects.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The temporary stream is destroyed, and so flushed and closed, before the path is returned. A
// second call for the same folder replaces the first script.
std::string Script(const fs::path& dir, const std::string& text) {
    fs::path f = dir / "script.txt";
    std::ofstream(f) << text;
    return f.string();
}

TEST(Program, ScriptRunExitCodes) {
    struct Case {
        const char* what;
        const char* script;
        int code;
        const char* says;  // expected in the output
    };
    const Case cases[] = {
        {"a clean script", "wait 0.1\ndump\nquit\n", 0, "{\"t\":0.1,"},
        {"a script that just ends", "wait 0.1\n", 0, ""},
        {"a malformed line", "wait 0.1\n# fine\nwiat 2\nquit\n", 2,
         "script line 3 \"wiat 2\": bad line"},
        {"an impossible tap", "wait 0.1\ntap NoSuchBtn\n", 3,
         "script line 2 \"tap NoSuchBtn\": cannot act"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path dir = apptest::FreshFolder(c.what);
        RunResult r = RunTessadot("--headless --data-dir " + dir.string() + " --script " +
                                  Script(dir, c.script));
        EXPECT_EQ(r.code, c.code) << r.output;
        // An empty phrase is found at position 0, so the case that just ends is judged by its exit
        // code alone.
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

TEST(Program, CommandLineMistakesExitWithTwoAndTheUsage) {
    fs::path dir = apptest::FreshFolder("cli");
    struct Case {
        std::string args;
        const char* says;
    };
    const Case cases[] = {
        {"--headless", "--headless needs --script"},
        {"--headless --script " + (dir / "missing.txt").string(), "cannot read the script"},
        {"--bogus", "unknown option"},
    };
    for (const Case& c : cases) {
        RunResult r = RunTessadot(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    RunResult help = RunTessadot("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("usage: tessadot"), std::string::npos);
}

TEST(Program, ASecondCopyOnTheSameFolderSaysSoAndLeavesTheFirstOnesProgress) {
    const fs::path dir = apptest::FreshFolder("two copies");
    const fs::path binary = fs::path(TESSADOT_BINARY_DIR) / "tessadot";
    const std::string first = Script(dir, "wait 0.5\ndump\nwait 3600\n");
    // The first copy runs until its first dump is out, and keeps going.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t a = ::fork();
    ASSERT_GE(a, 0);
    if (a == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(binary.c_str(), "tessadot", "--headless", "--data-dir", dir.c_str(), "--set",
                "totalScore=4321", "--script", first.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // A dump is one line, so its newline shows that the first copy is up and has finished dumping.
    // If that copy dies early, read returns 0 and the loop ends without a newline in c.
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') {
    }
    ASSERT_EQ(c, '\n') << "the first copy never dumped";

    std::ofstream(dir / "second.txt") << "wait 0.1\nquit\n";
    RunResult second = RunTessadot("--headless --data-dir " + dir.string() +
                                   " --set totalScore=1 --script " + (dir / "second.txt").string());
    EXPECT_EQ(second.code, 1) << second.output;
    EXPECT_NE(
        second.output.find("another copy of the game is already playing from " + dir.string()),
        std::string::npos)
        << second.output;
    EXPECT_EQ(second.output.find("No display"), std::string::npos) << second.output;

    ::kill(a, SIGKILL);
    ::waitpid(a, nullptr, 0);
    ::close(out[0]);
    // Read only after waitpid, when the first copy can write no more. SIGKILL lets it save nothing
    // on the way out, so the score must already have been on disk.
    std::ifstream in(dir / "progress.txt");
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(kept.find("totalScore=4321\n"), std::string::npos) << kept;

    // Once the first copy is gone, the next one plays.
    RunResult third = RunTessadot("--headless --data-dir " + dir.string() + " --script " +
                                  (dir / "second.txt").string());
    EXPECT_EQ(third.code, 0) << third.output;
}

}  // namespace
