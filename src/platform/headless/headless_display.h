#pragma once
// The headless twin of the window: the SDL software renderer drawing into an RGBA
// surface of a fixed size. No window and no device events; every frame it draws is the
// frame the window would show, pixel for pixel reproducible, so golden images pin it.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/math.h"
#include "engine/raster/draw_kit.h"

namespace engine {

class Log;
class Render2D;

class HeadlessDisplay final : public Display {
  public:
    // Sizes below 1 pixel are raised to 1 (with a log line). Draws with `theme`'s fonts
    // (from `assetDir`) and icons.
    HeadlessDisplay(int width, int height, const std::string& assetDir, const Theme& theme,
                    Log& log);
    ~HeadlessDisplay() override;
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    std::string error() const { return error_; }

    // Reports no events; keeps the engine's screen size equal to the surface's.
    DisplayEvents Pump(Engine& engine) override;
    bool Present(const DrawList& list) override;
    bool Screenshot(const DrawList& list, const std::string& pngPath) override;
    // A fresh surface and renderer of the new size (App::Resize tells the engine).
    bool Resize(int widthPx, int heightPx, std::string& why) override;
    int PixelWidth() const override { return width_; }
    int PixelHeight() const override { return height_; }

    // The last drawn frame, for tests: colour of one pixel (transparent black outside).
    Color PixelAt(int x, int y) const;
    // The last drawn frame as RGBA8 rows, top to bottom.
    std::vector<uint8_t> Pixels() const;
    Render2D* renderer2d() { return render_.get(); }

  private:
    // The surface, the renderer and the drawing on it, for the current size.
    void Open();
    void Close();

    Log& log_;
    std::string assetDir_;
    Theme theme_;  // a copy: a resize draws with it again
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Render2D> render_;
    std::string error_;
};

}  // namespace engine
