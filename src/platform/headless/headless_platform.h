#pragma once
// The headless run's platform bundle: a software-rendered display of the window's pixel
// format, a virtual clock that moves only as the game steps, and services that play and
// open nothing but note every call in the recorder. Every run of a script is the same.
#include <memory>
#include <string>

#include "engine/clock.h"
#include "platform/backend/backend.h"

namespace engine {

class HeadlessAudio;
class HeadlessDisplay;
class HeadlessVibration;
class HeadlessUrl;

class HeadlessPlatform : public Backend {
  public:
    // Empty folders: the desktop's defaults (see platform/sdl/sdl_paths.h).
    HeadlessPlatform(int width, int height, const std::string& dataDir,
                     const std::string& assetDir);
    ~HeadlessPlatform() override;

    // A virtual clock stepped frame by frame, no device, every write in the step that
    // made it, and the log kept for the script's dump only.
    RunOffers offers() const override { return {}; }
    bool Start(Log& log, const Theme& theme, std::string& error) override;
    void Fill(Platform& platform) override;
    Display& display() override;
    LocalClock& clock() override { return clock_; }
    // Frames are stepped by a fixed length; these only time the work, never the game.
    uint64_t Ticks() const override;
    uint64_t TicksPerSecond() const override { return 1000000000; }
    void Stepped(double seconds) override { clock_.Advance(seconds); }
    void Close() override;

  private:
    int width_, height_;
    VirtualClock clock_;
    std::unique_ptr<HeadlessAudio> audio_;
    std::unique_ptr<HeadlessVibration> vibration_;
    std::unique_ptr<HeadlessUrl> url_;
    std::unique_ptr<HeadlessDisplay> display_;
};

}  // namespace engine
