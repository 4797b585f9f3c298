// A level solved in the game's real window with key events from the X server alone
// (xdotool's key presses, through the X test extension): the keys are the ones the
// headless autoplayer found solve the board, turned into X key names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
    if (!Have("xdotool") || !Have("xvfb-run")) GTEST_SKIP() << "no xdotool or xvfb-run";
    std::string error;
    // Map 0 level 3: a board with a corner the path takes diagonally.
    const std::vector<std::string> keys = autoplay::KeysThatSolve(0, 3, error);
    ASSERT_FALSE(keys.empty()) << error;
    bool chord = false;
    for (const auto& k : keys) chord |= k.rfind("shift+", 0) == 0 && k.size() > 10;
    EXPECT_TRUE(chord) << "the solution takes a diagonal step";

    // A display of its own, so that no other test's window takes the keyboard: the game
    // opens the board, the keyboard's focus goes to its window once the board is up (the
    // game logs "SetMaskState -1" as it builds a level), and xdotool types the keys.
    const fs::path data = apptest::FreshFolder("xdotool");
    const fs::path binary = fs::path(TESSADOT_BINARY_DIR) / "tessadot";
    std::string typed = "xdotool key --delay 40";
    for (const auto& k : keys) typed += " " + XKey(k);
    const fs::path script = data / "play.sh";
    {
        std::ofstream sh(script);
        sh << "unset SDL_VIDEODRIVER\n"
           << "export SDL_AUDIODRIVER=dummy\n"
           << "'" << binary.string() << "' --data-dir '" << data.string()
           << "' --map 0 --level 3 --set hasSeenTutorial=1 --set starNum=6 --ad-fill never "
              "2>'"
           << (data / "game.log").string() << "' &\n"
           << "game=$!\n"
           << "for i in $(seq 200); do grep -q 'SetMaskState -1' '" << (data / "game.log").string()
           << "' && break; sleep 0.1; done\n"
           << "timeout 20 xdotool search --sync --onlyvisible --pid $game --name Tessadot "
              "windowfocus --sync || { kill $game; exit 3; }\n"
           << "sleep 1\n"
           << typed << " || { kill $game; exit 4; }\n"
           << "for i in $(seq 100); do grep -q 'levelPass03=1' '"
           << (data / "progress.txt").string() << "' && break; sleep 0.1; done\n"
           << "kill $game; wait $game\n"
           << "grep -q 'levelPass03=1' '" << (data / "progress.txt").string() << "'\n";
    }
    const std::string cmd = "xvfb-run -a -s '-screen 0 1080x1920x24' sh '" + script.string() + "'";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << "after " << keys.size() << " keys (" << typed << "):\n"
                     << Slurp(data / "progress.txt") << Slurp(data / "game.log");
}

}  // namespace
