#pragma once
// The soak: one game run plays every level of the catalogue round after round through
// the menus (the first screen's continue, the next button, now and then the map list),
// with random undos, restarts, hints and settings trips on the way, and answers any cover
// that stands in the way. Resident memory is taken after every round; after the first
// it must stay flat. Built with the address sanitizer, the run ends with a leak check.
#include <string>
#include <vector>

namespace harness {

struct SoakOptions {
    int rounds = 3;
    int maps = 10;  // maps per round, from map 0
    unsigned seed = 1;
    std::string dataDir;  // empty: a fresh temporary folder
    bool verbose = false;
};

struct SoakReport {
    int boards = 0;
    int undos = 0, restarts = 0, hints = 0, settingsTrips = 0, mapTrips = 0, covers = 0;
    std::vector<long> residentKiB;  // after start-up, then after each round
    double seconds = 0;
    std::string failure;
    // Growth from the end of round 1 to the end of the last round.
    long GrowthKiB() const;
    std::string Text() const;
};

SoakReport RunSoak(const SoakOptions& options);

}  // namespace harness
