// A level solved in the game's real window with key events from the X server alone
// (xdotool's key presses, through the X test extension): the keys are the ones the
// headless autoplayer found solve the board, turned into X key names.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../app/app_test_util.h"
#include "autoplay.h"

namespace {

namespace fs = std::filesystem;

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// "shift+down+right" -> "shift+Down+Right": the keysyms xdotool presses, in order.
std::string XKey(const std::string& key) {
    std::string out;
    std::stringstream parts(key);
    std::string part;
    while (std::getline(parts, part, '+')) {
        if (!out.empty()) out += "+";
        if (part == "up")
            out += "Up";
        else if (part == "down")
            out += "Down";
        else if (part == "left")
            out += "Left";
        else if (part == "right")
            out += "Right";
        else if (part == "enter")
            out += "Return";
        else if (part == "tab")
            out += "Tab";
        else
            out += part;  // shift, space
    }
    return out;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(XdotoolKeys, ALevelIsSolvedInTheWindowWithKeysAlone) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (!Have("xdotool")) GTEST_SKIP() << "no xdotool";
    std::string error;
    // Map 0 level 3: a board with a corner the path takes diagonally.
    const std::vector<std::string> keys = autoplay::KeysThatSolve(0, 3, error);
    ASSERT_FALSE(keys.empty()) << error;
    bool chord = false;
    for (const auto& k : keys) chord |= k.rfind("shift+", 0) == 0 && k.size() > 10;
    EXPECT_TRUE(chord) << "the solution takes a diagonal step";

    const fs::path data = apptest::FreshFolder("xdotool");
    const fs::path binary = fs::path(TESSADOT_BINARY_DIR) / "tessadot";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The headless run above chose SDL's dummy video for this process; the game
        // here is a real X window.
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string dir = data.string();
        execl(binary.c_str(), "tessadot", "--data-dir", dir.c_str(), "--map", "0", "--level", "3",
              "--set", "hasSeenTutorial=1", "--set", "starNum=6", "--ad-fill", "never",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The window, its board (the game scene and the board's fade), and the keyboard's
    // focus on it.
    const std::string search = "timeout 20 xdotool search --sync --onlyvisible --pid " +
                               std::to_string(pid) +
                               " --name Tessadot windowfocus --sync >/dev/null 2>&1";
    const int found = std::system(search.c_str());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::string cmd = "xdotool key --delay 40";
    for (const auto& k : keys) cmd += " " + XKey(k);
    const int typed = found == 0 ? std::system(cmd.c_str()) : -1;

    // The finish stores the pass; wait for it on disk.
    const fs::path progress = data / "progress.txt";
    bool passed = false;
    for (int i = 0; i < 100 && !passed; ++i) {
        passed = Slurp(progress).find("levelPass03=1") != std::string::npos;
        if (!passed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_EQ(found, 0) << "no window found";
    ASSERT_EQ(typed, 0) << cmd;
    EXPECT_TRUE(passed) << "after " << keys.size() << " keys: " << cmd << "\n" << Slurp(progress);
}

}  // namespace
