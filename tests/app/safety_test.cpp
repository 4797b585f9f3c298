// Safety of what the game takes from outside: only http(s) addresses ever reach the
// system, settings and scripts never lead the game to a path outside its data folder
// (beyond what the command line names), and no setting value or file content is logged.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_util.h"
#include "engine/log.h"
#include "platform/backend/recorder.h"
#include "platform/sdl/sdl_services.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every call that can hand an address or a command to the system sits in a file that
// checks the address itself, whatever the backend.
TEST(Safety, EverySystemOpenerChecksTheAddressItself) {
    const std::vector<std::string> openers = {
        "SDL_OpenURL(", "xdg-open",   "window.open", "emscripten_run_script",
        "ShellExecute", "popen(",     "system(",     "execv",
        "execl",        "posix_spawn"};
    int found = 0;
    for (const auto& e : fs::recursive_directory_iterator(TESSADOT_SOURCE_DIR "/src")) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".js" && ext != ".c") continue;
        const std::string text = ReadAll(e.path());
        for (const auto& o : openers) {
            if (text.find(o) == std::string::npos) continue;
            ++found;
            EXPECT_NE(text.find("IsAllowedUrl("), std::string::npos)
                << e.path() << " calls " << o << " without checking the address";
        }
    }
    EXPECT_GE(found, 1) << "no opener found: the scan no longer sees the backend";

    engine::Recorder rec;
    engine::Log log(false, rec.LogSink());
    engine::SdlUrl url(log);
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "market://details?id=x",
                            "/usr/bin/xterm", "https://", "http://a b"})
        url.Open(bad);
    for (const auto& line : rec.TakeLog()) {
        EXPECT_NE(line.find("refused"), std::string::npos) << line;
        EXPECT_EQ(line.find("opening"), std::string::npos) << line;
    }
}

// The setting keys the game reads, from the header that commits their defaults.
std::vector<std::string> SettingKeys() {
    const std::string text = ReadAll(TESSADOT_SOURCE_DIR "/src/services/game_settings.h");
    std::regex key(R"re(constexpr const char\* (k\w+) = "([^"]+)")re");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it) {
        const std::string name = (*it)[1];
        if (name.size() > 7 && name.compare(name.size() - 7, 7, "Default") == 0) continue;
        out.push_back((*it)[2]);
    }
    return out;
}

// The developer-log lines of a dump (its "log" array): what the game wrote to its log,
// as opposed to the record of what the services were asked to do.
std::string LogOfDump(const std::string& dump) {
    const size_t at = dump.find("\"log\":[");
    if (at == std::string::npos) return {};
    const size_t end = dump.find("],\"events\"", at);
    return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool HaveStrace() {
    return std::system("command -v strace >/dev/null 2>&1") == 0;
}

// What a traced run wrote, created, renamed or removed, and every path it named at all.
struct Trace {
    std::vector<std::string> changed;
    std::vector<std::string> named;
};

Trace ReadTrace(const fs::path& file) {
    Trace t;
    std::ifstream in(file);
    std::string line;
    const std::regex quoted("\"([^\"]*)\"");
    while (std::getline(in, line)) {
        const bool changes =
            line.find("O_WRONLY") != std::string::npos ||
            line.find("O_RDWR") != std::string::npos || line.find("O_CREAT") != std::string::npos ||
            std::regex_search(
                line,
                std::regex(
                    R"(\b(rename|renameat2?|link|linkat|unlink|unlinkat|mkdir|mkdirat|rmdir|symlink|symlinkat|truncate|chmod|fchmodat|chown|utimensat)\()"));
        for (std::sregex_iterator it(line.begin(), line.end(), quoted), end; it != end; ++it) {
            t.named.push_back((*it)[1]);
            if (changes && line.find("= -1") == std::string::npos) t.changed.push_back((*it)[1]);
        }
    }
    return t;
}

class PathSafety : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveStrace()) GTEST_SKIP() << "strace is not installed (scripts/packages.sh has it)";
        root_ = apptest::FreshFolder("paths");
        data_ = root_ / "data";
        outside_ = root_ / "outside";
        cwd_ = root_ / "cwd";
        shots_ = root_ / "shots";
        for (const auto& d : {data_, cwd_, shots_}) fs::create_directories(d);
        // Every setting the game reads names a path outside, as a bad settings file would,
        // and carries a marker that must never reach a log line or the analytics file.
        std::ofstream s(data_ / "settings.txt");
        s << "# tessadot settings 1: key=value per line\n";
        for (const auto& k : SettingKeys())
            s << k << "=" << (outside_ / (k + "-QZXSECRET")).string() << "\n";
        for (const char* k : {"dataDir", "saveFile", "logFile", "assets", "analyticsFile"})
            s << k << "=" << (outside_ / k).string() << "\n";
    }

    // Runs a program under strace from the empty working folder; its standard output.
    std::string Traced(const std::vector<std::string>& args, const fs::path& trace) {
        // The leak checker cannot run under ptrace; the sanitizer build's other checks can.
        std::string cmd = "cd '" + cwd_.string() +
                          "' && ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" strace -f -qq -e "
                          "trace=%file -o '" +
                          trace.string() + "'";
        for (const auto& a : args) cmd += " '" + a + "'";
        cmd += " > '" + (root_ / "out.txt").string() + "' 2>&1";
        const int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd << "\n"
                                                           << ReadAll(root_ / "out.txt");
        return ReadAll(root_ / "out.txt");
    }

    void ExpectInside(const Trace& t, const std::set<std::string>& alsoAllowed) {
        for (const auto& p : t.named)
            EXPECT_EQ(p.find(outside_.string()), std::string::npos) << "touched " << p;
        for (const auto& p : t.changed) {
            const bool inData = p.rfind(data_.string() + "/", 0) == 0 || p == data_.string();
            EXPECT_TRUE(inData || alsoAllowed.count(p) || p.rfind("/dev/", 0) == 0 ||
                        p.rfind("/proc/", 0) == 0)
                << "changed " << p << " outside the data folder";
        }
        EXPECT_TRUE(fs::is_empty(cwd_)) << "wrote into the working folder";
        EXPECT_FALSE(fs::exists(outside_));
    }

    fs::path root_, data_, outside_, cwd_, shots_;
};

TEST_F(PathSafety, AScriptRunWritesOnlyTheDataFolderAndTheShotItNames) {
    const fs::path script = root_ / "walk.txt";
    const fs::path shot = shots_ / "first.png";
    {
        std::ofstream s(script);
        // Screen names change; touches by position do not (the player run below taps the
        // controls by name).
        s << "wait 3\ndown 270 900\nup 270 900\nwait 1\ndown 270 480\nup 270 480\nwait 1\n"
             "shot "
          << shot.string() << "\ndump\nquit\n";
    }
    const std::string out =
        Traced({TESSADOT_BINARY_DIR "/tessadot", "--headless", "--data-dir", data_.string(),
                "--set", "hasSeenTutorial=1", "--script", script.string()},
               root_ / "trace.txt");
    ExpectInside(ReadTrace(root_ / "trace.txt"), {shot.string(), shots_.string()});
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_EQ(LogOfDump(out).find("QZXSECRET"), std::string::npos) << LogOfDump(out);
}

TEST_F(PathSafety, PlayingThroughTheMenusWritesOnlyTheDataFolderAndLogsNoSetting) {
    const std::string out =
        Traced({TESSADOT_BINARY_DIR "/tessadot-harness", "player", "--data", data_.string(),
                "--boards", "4", "--fast-writes", "--seed", "9"},
               root_ / "trace.txt");
    ExpectInside(ReadTrace(root_ / "trace.txt"), {});
    EXPECT_NE(out.find("done finish"), std::string::npos) << out;
    for (const auto& e : fs::directory_iterator(data_)) {
        if (e.path().filename() == "settings.txt") continue;
        EXPECT_EQ(ReadAll(e.path()).find("QZXSECRET"), std::string::npos) << e.path();
    }
}

// A headless run keeps every developer-log line for the dump: none carries a setting's
// value or a byte of a damaged file. (The dump's `ads` record of what the advert service
// was asked names the unit ids; that is the record, not the log.)
TEST(Safety, NoSettingValueOrFileContentIsLogged) {
    const fs::path dir = apptest::FreshFolder("secret");
    {
        std::ofstream s(dir / "settings.txt");
        s << "# tessadot settings 1: key=value per line\n";
        for (const auto& k : SettingKeys()) s << k << "=QZXSECRET-" << k << "\n";
        s << "adUnitId=QZXSECRET-unit\nbroken line QZXSECRET\nkey with space=QZXSECRET\n";
        std::ofstream p(dir / "progress.txt");
        p << "# tessadot store 1: key=value per line\nhasSeenTutorial=1\nQZXSECRET=x\n"
             "levelNum=QZXSECRET\n";
    }
    app::App game(apptest::HeadlessOptions(dir));
    app::ScriptDriver driver(game);
    for (const char* line :
         {"wait 3", "tap FContinueBtn", "wait 1", "tap HintBtn", "tap BackBtn", "wait 1"})
        driver.RunLine(line);
    const std::string dump = driver.Dump();
    EXPECT_NE(dump.find("store:"), std::string::npos) << "the damaged save was not reported";
    EXPECT_EQ(LogOfDump(dump).find("QZXSECRET"), std::string::npos) << LogOfDump(dump);
    EXPECT_EQ(ReadAll(dir / "analytics.jsonl").find("QZXSECRET"), std::string::npos);
}

}  // namespace
