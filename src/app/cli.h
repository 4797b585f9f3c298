#pragma once
// The command line of the tessadot program.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend/analytics_local.h"

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    bool dumpLevels = false;
    std::string dumpDaily;  // "YYYY-MM-DD": print that day's board and exit
    std::string dumpBoard;  // a board code: print its board and exit
    // A board code to open once the game scene is up; a bad one is refused at start-up
    // with a message and the game starts as usual.
    std::string boardCode;
    // Headless runs: the day the virtual clock starts on (noon UTC), "" the usual.
    std::string date;
    std::string scriptFile;  // empty: no script
    std::string dataDir;     // empty: the per-user data folder
    std::string assetDir;    // empty: the build's asset folder, else ./assets by the program
    int width = 540;         // window or headless frame size in pixels
    int height = 960;
    // Keys written into the store before the start-up scene runs, in command-line order.
    std::vector<std::pair<std::string, int32_t>> sets;
    // A board to open as soon as the game scene is up (-1: none).
    int map = -1;
    int level = -1;
    engine::LocalAnalytics::Mode analytics = engine::LocalAnalytics::Mode::Ready;
    // Window runs: seconds until the readiness check answers on its thread (-1: the
    // usual App::kAnalyticsAnswerSeconds). Not on the command line; the thread tests
    // move the answer into the middle of a session.
    double analyticsAnswerSeconds = -1;
    // The house adverts: fill ("always", "never" or a fraction 0..1), the seed of the
    // fraction's draws and the loading time. Empty / negative: the settings decide.
    std::string adFill;
    int64_t seed = -1;
    double adLoadSeconds = -1;
};

// Parses argv[1..]. On a mistake returns false with a one-line reason in `error`.
bool ParseCommandLine(const std::vector<std::string>& args, Options& out, std::string& error);

std::string UsageText();

// A window size as `--size` and the script's `size` take it: "540x960", both sides from 64
// to 8192 pixels.
bool ParseWindowSize(const std::string& text, int& w, int& h);

// Outside text (an argument, a script line) quoted back in a message: control bytes (a
// terminal escape, say) are spelled out instead of reaching the terminal, and a long one
// is cut short.
std::string Quoted(std::string_view text);

}  // namespace app
