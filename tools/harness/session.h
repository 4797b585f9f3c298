#pragma once
// One run of the game for the harnesses: a headless App on a data folder, driven line by
// line through the script driver (the same touch path a player's finger takes), with the
// helpers every harness needs: wait for the board, play the current board's solution,
// list the controls a player could tap, read the progress keys.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/script_driver.h"

namespace game {
class GameManager;
}

namespace harness {

struct Failure {
    std::string what;
};

class Session {
  public:
    explicit Session(const app::Options& options);
    ~Session();

    app::App& app() { return *app_; }
    bool ok() const { return app_->ok(); }

    // Runs one script line; returns the driver's code. Every line is kept in a short
    // history so a failure can be replayed as a script.
    int Line(const std::string& line);
    // Runs one line that must work.
    void Must(const std::string& line);
    void Wait(double seconds);
    bool WaitFor(const std::function<bool()>& ready, double seconds);
    // The last lines run, oldest first, as a script.
    std::string History() const;
    uint64_t lines() const { return lines_; }
    // What went wrong with the last line that failed.
    const std::string& lastError() const { return driver_->lastError(); }

    // The board controller, or null before the game scene is up.
    static game::GameManager* Gm();
    // A board is built and takes moves.
    static bool BoardPlayable();

    // The names a player could tap now, as the dump's `ui.enabled` lists them (member
    // name, or the click handler of an unnamed button), and every shown member name
    // (`ui.shown`).
    std::vector<std::string> EnabledNames();
    std::vector<std::string> ShownNames();

    // Plays the current board's solution through cell presses, drags and releases, one
    // orthogonal step a drag; `after` runs after every touch line. False when the board
    // has no solution (not a catalogue board) or stopped taking moves midway.
    // `pathPause` seconds pass before each path (a tutorial board opens its cells a step
    // at a time).
    bool PlaySolution(const std::function<void()>& after, double pathPause = 0);
    // From start-up to a finished board as a player would: the tutorial on a first run,
    // else the first screen's continue button and the stored level. False with the reason
    // in `why` when a step did not happen.
    bool PlayOneBoard(std::string& why);

    // A cover (an advert, a prompt) that stands in the way is answered with the first of
    // its own buttons whose name says it closes it. True when a tap was made.
    bool AnswerCover();
    int coversAnswered() const { return answered_; }
    // Answers covers over the game screen (or waits for them to go) until none is left;
    // false when one stays.
    bool ClearCovers();
    // After a finish: waits for the next button, answering covers (an advert, the rating
    // prompt) on the way. False when it never shows.
    bool WaitForNext(double seconds = 90);
    // On the maps screen: brings up the level list of `map` (through the map list when
    // that is what shows) until `LevelBtnList:<level>` can be tapped.
    bool OpenLevelList(int map, int level);
    // Empties what the recorder kept since the last call, as a script's dump does.
    void Drain();

    // The stored keys that must never go down: "totalScore", "gameTimes", "levelPass…",
    // "hasPassedNum…".
    std::map<std::string, int32_t> GrowingKeys();

  private:
    bool TapInCover();

    std::unique_ptr<app::App> app_;
    std::unique_ptr<app::ScriptDriver> driver_;
    std::deque<std::string> history_;
    uint64_t lines_ = 0;
    int answered_ = 0;
};

// Keys whose stored value only ever grows.
bool IsGrowingKey(const std::string& key);

// A fresh empty folder under the temporary folder (or `base` when given).
std::string FreshFolder(const std::string& tag, const std::string& base = "");

// Resident memory of this process in KiB.
long ResidentKiB();

}  // namespace harness
