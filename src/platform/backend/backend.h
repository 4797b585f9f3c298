#pragma once
// One kind of run's platform bundle: the display it presents to, its clock, audio,
// vibration and URL opener, the data and asset folders it runs from, and the recorder a
// script reads. The app picks one bundle, wires what it hands out into the engine and
// never talks to the system underneath (SDL, the browser) itself.
//
// Life of a bundle: made (the folders are known at once, nothing is opened), Start()
// (display and services, logging to the app's log), Fill() into the engine's platform,
// then frames; Close() takes down the display first and then the services, before the
// app's log and store go.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/folder_lock.h"
#include "engine/raster/draw_kit.h"
#include "platform/backend/recorder.h"
#include "platform/backend/run_offers.h"

namespace engine {

class Display;
class Log;
class LocalClock;
struct Platform;

class Backend {
  public:
    virtual ~Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // What this kind of run offers: its clock, a display to present to, rest until an
    // event, the store's writer thread, a console for the log.
    virtual RunOffers offers() const = 0;

    // Where progress and settings are kept, and where fonts and sounds are read from.
    const std::filesystem::path& dataDir() const { return dataDir_; }
    const std::string& assetDir() const { return assetDir_; }

    // What the services did while a script drives the run. The flag is read by the
    // recording wrappers (the app's advert wrapper too) at every call.
    Recorder& recorder() { return recorder_; }
    const bool& recording() const { return recording_; }
    // Stops recording and empties what was kept (a window left to the player).
    void StopRecording();

    // Claims the data folder for this run before anything in it is read: false, with a
    // message for the player in `error`, when another copy of the game holds it. The
    // desktop holds a flock on a lock file there until the bundle goes; a bundle whose
    // folder lives elsewhere (a browser's) overrides it.
    virtual bool LockDataFolder(Log& log, std::string& error) {
        return folderLock_.Acquire(dataDir_, log, error);
    }

    // Opens the display, drawing with the game's `theme`, and the services. False with the
    // reason in `error`.
    virtual bool Start(Log& log, const Theme& theme, std::string& error) = 0;
    // The services this bundle owns go into the engine's platform: clock, audio,
    // vibration and URL opener.
    virtual void Fill(Platform& platform) = 0;
    virtual Display& display() = 0;
    virtual LocalClock& clock() = 0;

    // A monotonic time source for frame times: ticks, and how many make a second.
    virtual uint64_t Ticks() const = 0;
    virtual uint64_t TicksPerSecond() const = 0;
    // The game stepped by `seconds` (a virtual clock follows it).
    virtual void Stepped(double /*seconds*/) {}
    // A frame went to the display (sound that waits for the first frame starts).
    virtual void Presented() {}
    // Sleeps for `seconds` (desktop frame pacing).
    virtual void Sleep(double /*seconds*/) {}
    // Sleeps until the next device event, or at most `seconds` (infinite: no limit).
    virtual void WaitForEvent(double /*seconds*/) {}

    // Takes down the display, then the services. Once; the destructor does it too.
    virtual void Close() = 0;

  protected:
    Backend(std::filesystem::path dataDir, std::string assetDir, bool recording)
        : dataDir_(std::move(dataDir)), assetDir_(std::move(assetDir)), recording_(recording) {}

    std::filesystem::path dataDir_;
    std::string assetDir_;
    Recorder recorder_;
    bool recording_;
    FolderLock folderLock_;
};

inline void Backend::StopRecording() {
    recording_ = false;
    recorder_.TakeLog();
    recorder_.sounds.Take();
    recorder_.music.Take();
    recorder_.anims.Take();
    recorder_.vibrations.Take();
    recorder_.urls.Take();
    recorder_.ads.Take();
    recorder_.events.Take();
}

}  // namespace engine
