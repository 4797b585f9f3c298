#pragma once
// The desktop window's platform bundle: an SDL2 window and renderer, the system's clock,
// audio (our own mixer; SDL_mixer's in the browser) started once the first frame is on
// screen, haptics and the system's URL opener. While a script drives the window, each
// service also notes its calls in the recorder, as the headless services do.
#include <memory>
#include <string>

#include "engine/clock.h"
#include "platform/backend/backend.h"

namespace engine {

class DeferredAudio;
class AudioService;
class VibrationService;
class UrlService;
class SdlDisplay;
#ifdef __EMSCRIPTEN__
class MixerAudio;
using WindowAudio = MixerAudio;
#else
class SdlAudio;
using WindowAudio = SdlAudio;
#endif

class WindowPlatform : public Backend {
  public:
    // Empty folders: the desktop's defaults (see platform/sdl/sdl_paths.h).
    WindowPlatform(int width, int height, const std::string& dataDir, const std::string& assetDir,
                   bool recording);
    ~WindowPlatform() override;

    RunOffers offers() const override {
        return {RunOffers::Clock::Real, /*presents=*/true, /*idles=*/true,
                /*writerThread=*/true, /*console=*/true};
    }
    // A player who opened the game twice is told in a window of its own, too.
    bool LockDataFolder(Log& log, std::string& error) override;
    bool Start(Log& log, const Theme& theme, std::string& error) override;
    void Fill(Platform& platform) override;
    Display& display() override;
    LocalClock& clock() override { return clock_; }
    uint64_t Ticks() const override;
    uint64_t TicksPerSecond() const override;
    void Presented() override;
    void Sleep(double seconds) override;
    void WaitForEvent(double seconds) override;
    void Close() override;

  protected:
    // For a bundle that keeps its folders where its system says (the browser's).
    struct Folders {
        std::string dataDir, assetDir;
    };
    WindowPlatform(int width, int height, Folders folders, bool recording);
    // The audio that Presented() starts after the first frame, for a bundle that starts
    // it on another signal (the browser: the first touch).
    DeferredAudio* deferredAudio() { return deferredAudio_; }

  private:
    int width_, height_;
    SystemClock clock_;
    std::unique_ptr<SdlDisplay> display_;
    DeferredAudio* deferredAudio_ = nullptr;  // inside audio_, started after the first frame
    WindowAudio* sdlAudio_ = nullptr;         // inside that, once started
    std::unique_ptr<AudioService> audio_;
    std::unique_ptr<VibrationService> vibration_;
    std::unique_ptr<UrlService> url_;
    std::unique_ptr<ShareService> share_;
};

}  // namespace engine
