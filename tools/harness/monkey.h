#pragma once
// The monkey: a seeded random player that sends presses, drags, releases and taps of every
// control a player could tap now (picked from the names the script dump lists), now and
// then plays a board's solution so that finishes, count-ups, prompts and adverts come up,
// and lets game time run between them. After every event it checks that the board is
// consistent, that no progress key ever went down, and that nothing beneath a shown
// full-screen cover took a press or a click. It restarts the game on the same data
// folder now and then, and now and then starts from an empty folder (the first run).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace harness {

struct MonkeyOptions {
    uint64_t events = 20000;  // touch events and taps to send in all
    uint32_t seed = 1;
    uint64_t restartEvery = 5000;  // events per game run before a restart
    std::string dataDir;           // empty: a fresh temporary folder
    bool verbose = false;
};

struct MonkeyReport {
    uint64_t events = 0;  // touch events (a tap counts as its press and release)
    uint64_t taps = 0, cellGestures = 0, screenGestures = 0, waits = 0, solves = 0;
    uint64_t runs = 0;       // game runs (starts)
    uint64_t firstRuns = 0;  // of them on an empty folder
    int32_t finalGameTimes = 0;
    double seconds = 0;
    std::map<std::string, uint64_t> tapped;  // control name -> taps
    std::vector<std::string> covers;         // covers seen on top at a press
    std::string failure;                     // empty: every check held
    std::string Text() const;
};

MonkeyReport RunMonkey(const MonkeyOptions& options);

}  // namespace harness
