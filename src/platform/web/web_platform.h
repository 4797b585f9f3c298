#pragma once
// The browser's platform bundle: the window bundle on the browser's canvas (SDL's
// emscripten video and audio), with the folders the page prepares (IndexedDB mounted at
// /data and filled before main() runs, the preloaded assets at /assets), frames paced by
// the browser's animation callback, and the page's hooks (Module.tdFirstFrame,
// tdStopped, tdStoreWritten, tdFailed) told what happens.
#include <functional>
#include <string>

#include "platform/sdl/window_platform.h"

namespace engine {

class WebPlatform final : public WindowPlatform {
  public:
    WebPlatform(int width, int height);

    bool Start(Log& log, const Theme& theme, std::string& error) override;
    // The browser paces frames and never lets the page sleep.
    void Sleep(double) override {}
    void WaitForEvent(double) override {}

    // Hands `frame` to the browser's animation callback: it runs once per animation frame
    // until it returns false. Returns at once; the runtime stays alive for the callbacks.
    void RunFrames(std::function<bool()> frame);
    // The page copies the data folder back to IndexedDB (the store has written).
    static void SaveDataFolder();
    // The page shows why the game could not start.
    static void ReportFailure(const std::string& why);
    // The page address's query value of `name` ("" when absent), and a line on the console.
    static std::string QueryValue(const std::string& name);
    static void Warn(const std::string& line);

    void Fill(Platform& platform) override;

  private:
    void Tick();

    Log* log_ = nullptr;
    std::function<bool()> frame_;
    bool firstFrameDone_ = false;
    double createdAt_ = 0;  // milliseconds of the page's clock
    double runFrom_ = 0;
};

}  // namespace engine
