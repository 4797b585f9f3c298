#pragma once
// The running game: owns the platform bundle of the chosen backend (SDL2 window, headless,
// or the one a browser's main hands it), the engine with its two scenes, and runs one
// frame per call to Frame(), so that a desktop loop, a script or a browser's animation
// callback can all drive it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cli.h"
#include "engine/key_press.h"
#include "platform/backend/run_offers.h"

namespace engine {
class Backend;
class Engine;
class Display;
class Log;
class Settings;
class Store;
class Recorder;
class LocalAnalytics;
class AdService;
}  // namespace engine

namespace app {

class GameTimeAnalytics;

class App {
  public:
    // A stepped clock steps the game by exactly this much per frame.
    static constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;
    // A window frame never steps the game by more than this, so a stall (a dragged
    // window, a debugger) does not fast-forward timers.
    static constexpr double kLongestFrameSeconds = 0.1;
    // A window that wakes from rest steps one frame of this length; the rest of the time
    // it slept passes in game time with nothing happening.
    static constexpr double kRestingFrameSeconds = 1.0 / 60.0;
    // On a stepped clock the analytics service's stand-in answers after this much game time.
    static constexpr double kAnalyticsAnswerSeconds = 0.3;

    // Runs on the bundle the options ask for: headless, else a desktop window.
    explicit App(const Options& options);
    // Runs on the given bundle (a browser's). Its folders win over the options'.
    App(const Options& options, std::unique_ptr<engine::Backend> backend);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // False when the backend could not start; error() says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Another copy of the game holds the data folder (error() says so); nothing started.
    bool folderBusy() const { return folderBusy_; }

    // Runs one frame: device events (window), one game step, drawing (window). Never
    // waits. Returns false once the app is quitting (window closed, Quit()). A window
    // that is resting (its last step changed nothing) takes no step and draws nothing
    // until a touch, a change or a due delayed call; a script driving it keeps stepping.
    bool Frame();
    // Window runs: sleeps out the rest of the frame when the display has no vsync, or,
    // resting, until the next event or the next delayed call falls due.
    // Desktop loops only; a browser paces frames itself.
    void IdleUntilNextFrame();
    // The window's last step changed nothing: it sleeps until something happens.
    bool resting() const { return resting_; }
    // While resting: seconds from now until the next delayed call falls due (infinity
    // when none waits), the longest a window may sleep without input.
    double RestSeconds() const;
    // The app-quit notification to the game, once; Frame() returns false afterwards.
    void Quit();
    bool quitting() const { return quitting_; }

    // A key for the game (`game::HandleKey` decides what it does). The window's key
    // presses and the script driver's `key` both come here.
    void PressKey(const engine::KeyPress& key);

    // The headless frame at a new size, as a window resized to it would be: the engine takes
    // the new size at once and the game hears of it in the next step. False with a reason in
    // `error` (a window keeps the size its window manager gives it).
    bool Resize(int widthPx, int heightPx, std::string& error);

    // Renders the current frame into a PNG. False with a reason in `error`.
    bool Screenshot(const std::string& pngPath, std::string& error);

    // Window runs record what the services did only while a script drives them; this
    // stops it (the recorder would otherwise grow for the whole session).
    void StopRecording();

    // What the bundle offers (its clock, a display, rest, the writer thread, a console).
    engine::RunOffers offers() const;
    const Options& options() const { return options_; }
    const std::filesystem::path& dataDir() const;
    const std::string& assetDir() const;
    // Game time of the frames run so far, in seconds.
    double GameSeconds() const;

    engine::Engine& engine() { return *engine_; }
    // The backend's display (benchmarks draw through it directly).
    engine::Display& display();
    engine::Recorder& recorder();
    engine::Store& store() { return *store_; }
    engine::Log& log() { return *log_; }

  private:
    void StartBackend();
    double SecondsSinceFrame() const;
    void OpenRequestedBoard();

    Options options_;
    std::string error_;

    // Declared in the order of construction. The destructor takes down the engine (and
    // the game's behaviours) and the analytics worker first, then the bundle's display
    // and services; the rest go in reverse order, the log last and the bundle (with its
    // recorder, which the log may write into) after it.
    std::unique_ptr<engine::Backend> backend_;
    std::unique_ptr<engine::Log> log_;
    std::unique_ptr<engine::Store> store_;
    bool folderBusy_ = false;
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::LocalAnalytics> localAnalytics_;
    std::unique_ptr<GameTimeAnalytics> timedAnalytics_;  // stepped clock only
    std::unique_ptr<engine::AdService> ads_;             // house adverts, recorded
    std::unique_ptr<engine::Engine> engine_;

    bool quitting_ = false;
    bool boardRequested_ = false;
    bool resting_ = false;
    uint64_t frames_ = 0;
    double windowSeconds_ = 0;  // window runs: game time from real frame times
    uint64_t lastTicks_ = 0;    // the bundle's monotonic ticks at the previous frame
};

}  // namespace app
