#pragma once
// The desktop window on SDL2: a resizable portrait window, sharp on HiDPI screens (the
// engine works in drawable pixels), the hardware renderer with a software fallback.
// The mouse acts as the finger; real touches are used where the device has them, and
// SDL's synthetic duplicates of either are dropped so that one contact makes one gesture.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/display.h"

namespace engine {

class Log;
class Render2D;
struct Theme;

class SdlDisplay final : public Display {
  public:
    // Opens a width x height window (in window points) that draws with `theme`'s fonts
    // (from `assetDir`) and icons and shows its program icon. When no display is available
    // (DISPLAY unset, no video driver), ok() is false and error() says why.
    SdlDisplay(int width, int height, const std::string& assetDir, const Theme& theme, Log& log);
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    std::string error() const { return error_; }
    // "opengl (accelerated)", "software (fallback)", ...
    const std::string& rendererName() const { return rendererName_; }
    Render2D* renderer2d() { return render_.get(); }

    DisplayEvents Pump(Engine& engine) override;
    bool Present(const DrawList& list) override;
    // Draws `list`, reads the pixels back before presenting, writes the PNG, presents.
    bool Screenshot(const DrawList& list, const std::string& pngPath) override;
    int PixelWidth() const override { return pixelW_; }
    int PixelHeight() const override { return pixelH_; }

    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }

  private:
    void UpdateSize(Engine& engine);
    // Puts what the last Draw made on screen (a composed frame: only what it repainted).
    void Show();
    Vec2 MouseToPixels(int x, int y) const;
    int FingerSlot(SDL_FingerID id, bool allocate);

    Log& log_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Render2D> render_;
    std::string error_;
    std::string rendererName_;
    bool videoStarted_ = false;
    bool fullscreen_ = false;
    bool reshow_ = false;  // the window lost its pixels: present the frame again
    bool mouseDown_ = false;
    bool sizeKnown_ = false;
    int pixelW_ = 0, pixelH_ = 0;
    // Touch fingers by SDL id -> engine finger id. The first contact of a gesture is
    // always finger 0, like the mouse, so a contact lost with the focus never blocks
    // the next press.
    std::unordered_map<SDL_FingerID, int> fingers_;
};

}  // namespace engine
