#pragma once
// Kill and restart: a child process plays the game through its menus (press, drag,
// release, a first hint press, the score count-up, the next button, level choices, sound
// switches) while this side kills it with SIGKILL at a random moment, then starts the real
// game on the same data folder (the killed copy's lock on it gone with it) and checks
// that it starts, that the save loads without a complaint, that no write the child
// reported complete is missing, and that the action in flight at the kill left all of its
// keys or none of them.
//
// The child reports on its standard output, one line each:
//     ready <keys>                 after start-up and entry, the progress it loaded
//     begin <action> <keys>        before an action, the progress it must leave
//     done <action> <keys>         after it, the progress it left (now on disk)
// where <keys> is "k=v,k=v" of the tracked progress keys.
#include <cstdint>
#include <string>

namespace harness {

// How the player gets from start-up to a board.
//   "menus"  taps the first screen's continue button (or the first of the candidates)
//   "cli"    names the stored map and level on the command line (--map/--level)
//   a file   runs that script's lines
struct PlayerOptions {
    std::string dataDir;
    std::string entry = "menus";
    uint32_t seed = 1;
    bool slowWrites = true;  // pause inside each durable write, so kills land mid-write
    int boards = 1000000;    // boards to play before exiting on its own
};

// The child: plays until killed (or `boards` are done). Returns its exit code.
int RunPlayer(const PlayerOptions& options);

struct KillOptions {
    int kills = 40;
    uint32_t seed = 1;
    std::string dataDir;  // empty: a fresh temporary folder
    std::string entry = "menus";
    std::string harnessBinary;  // this program (the child runs "<it> player ...")
    std::string gameBinary;     // the tessadot program, started after every kill
    bool verbose = false;
};

struct KillReport {
    int kills = 0;            // kills made and survived
    int restarts = 0;         // game starts checked after a kill
    int midWrite = 0;         // kills that fell between the steps of a durable write
    int inFlight = 0;         // kills that fell inside an action (between begin and done)
    int inFlightApplied = 0;  // of them, the action was found complete on disk
    int actionsDone = 0;      // actions the children reported complete
    int finishes = 0;         // of them, level finishes
    int32_t gameTimes = 0;    // at the end
    double seconds = 0;
    std::string failure;
    std::string Text() const;
};

KillReport RunKill(const KillOptions& options);

// The tracked progress keys as "k=v,k=v", sorted.
bool IsTrackedKey(const std::string& key);

}  // namespace harness
