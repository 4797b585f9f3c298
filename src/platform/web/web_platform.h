#pragma once
// The browser's platform bundle: the window bundle on the browser's canvas (SDL's
// emscripten video and audio), with the folders the page prepares (IndexedDB mounted at
// /data and filled before main() runs, the preloaded assets at /assets), frames paced by
// the browser's animation callback, and the page's hooks (Module.tdFirstFrame,
// tdStopped, tdStoreWritten, tdFailed, tdSystemPrefs) told what happens.
//
// A still page costs nothing: while the game rests the animation callback is paused,
// and input, a due delayed call or Wake() resumes it; the audio context is made after
// the frame that answered the first touch and suspended while nothing sounds.
#include <functional>
#include <memory>
#include <string>

#include "platform/sdl/window_platform.h"

namespace engine {

class WebPlatform final : public WindowPlatform {
  public:
    WebPlatform(int width, int height);
    ~WebPlatform() override;

    // The window's, without threads: the store writes in the step that made the write.
    RunOffers offers() const override {
        RunOffers o = WindowPlatform::offers();
        o.writerThread = false;
        return o;
    }

    bool Start(Log& log, const Theme& theme, std::string& error) override;
    // The system's theme and motion preferences, and vibration through the browser.
    void Fill(Platform& platform) override;
    // Sound starts after the first touch, not after the first frame.
    void Presented() override {}
    // The browser paces frames; the page sleeps between them by pausing the loop.
    void Sleep(double) override {}
    void WaitForEvent(double) override {}

    // Hands `frame` to the browser's animation callback: it runs once per animation frame
    // until it returns false. After each frame `restFor` says how long the game may
    // sleep: negative while it is awake, else the seconds until its next delayed call
    // (infinity: until input). Returns at once; the runtime stays alive for the callbacks.
    void RunFrames(std::function<bool()> frame, std::function<double()> restFor);
    // Resumes the frames of a resting game (something changed outside a frame).
    static void Wake();
    // The page copies the data folder back to IndexedDB (the store has written).
    static void SaveDataFolder();
    // The page shows why the game could not start.
    static void ReportFailure(const std::string& why);
    // An effect or the music is sounding.
    bool Sounding();
    // The page address's query value of `name` ("" when absent), and a line on the console.
    static std::string QueryValue(const std::string& name);
    static void Warn(const std::string& line);

  private:
    void Tick();
    void Rest(double seconds);

    Log* log_ = nullptr;
    std::function<bool()> frame_;
    std::function<double()> restFor_;
    std::unique_ptr<VibrationService> vibration_;
    bool firstFrameDone_ = false;
    double createdAt_ = 0;  // milliseconds of the page's clock
    double runFrom_ = 0;
};

}  // namespace engine
