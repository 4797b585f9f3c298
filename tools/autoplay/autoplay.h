#pragma once
// The autoplayer: plays boards of the catalogue through the game's touch path (the
// script driver's press, drag and release at cell centres, one frame per event) from the
// solver's solution, and checks that each level finishes with the chord, the stored keys
// and the score. The chaos mode first plays random gestures (fold-backs, presses on other
// paths, refused and jumping moves, undos) and checks the board's invariants after every
// event, then clears the board and plays the solution. The keys mode plays the same
// solutions with the board's keys alone.
#include <cstdint>
#include <string>
#include <vector>

namespace autoplay {

struct Options {
    bool tutorial = true;  // play tutorial board 0 first (a run of its own)
    int firstMap = 0;      // maps played, each from level 0 to 19
    int lastMap = 9;
    bool chaos = false;
    uint32_t seed = 1;
    int chaosGestures = 12;       // random gestures per board in chaos mode
    bool checkEveryEvent = true;  // invariants after every touch event
    bool throughMenus = false;    // enter each level through the menus instead of Next
    // Play every board with keys alone: the cursor walked to each root, Enter to take
    // hold, arrows and the diagonal chord for the path, Enter to let go; Tab and Enter
    // press the Next button.
    bool keys = false;
    std::string dataDir;  // empty: a fresh temporary folder per run
};

struct BoardReport {
    int map = -1;  // -1: the tutorial board
    int level = 0;
    bool ok = false;
    std::string error;
    int events = 0;     // touch events (or keys) sent
    int diagonals = 0;  // diagonal drags among them
    int undos = 0;
    std::string route;  // menus mode: how the level was entered
};

struct Summary {
    std::vector<BoardReport> boards;
    int failures = 0;
    int events = 0;
    double seconds = 0;  // wall-clock time of the whole run
    bool keys = false;   // played with keys: the events are key presses
    std::string Text() const;
};

Summary Run(const Options& options);

// The keys (as the script driver's `key` names them) that solve map `map` level `level`
// for a returning player who opened it from the command line, found by playing it
// headless with keys alone; empty (and `error` set) when that play fails.
std::vector<std::string> KeysThatSolve(int map, int level, std::string& error);

}  // namespace autoplay
