/*
 * Draws frames with SDL's software renderer into a surface in memory and reads them back as RGBA
 * bytes, single colours or PNG files. Open builds the surface, the renderer on it and the Render2D
 * on that, and Close undoes them; the constructor, Resize and the destructor go through this pair.
 * When Open fails, render_ stays null, which Present and Screenshot check before drawing. Pixels
 * and PixelAt read whatever the last draw left in the surface.
 */
#include "platform/headless/headless_display.h"

#include <algorithm>
#include <cstring>

#include "engine/log.h"
#include "engine/raster/draw_kit.h"
#include "engine/raster/png.h"
#include "platform/sdl/render2d.h"

namespace engine {

HeadlessDisplay::HeadlessDisplay(int width, int height, const std::string& assetDir,
                                 const Theme& theme, Log& log)
    : log_(log),
      assetDir_(assetDir),
      theme_(theme),
      width_(std::max(1, width)),
      height_(std::max(1, height)) {
    if (width < 1 || height < 1)
        log_.Write("display: headless size " + std::to_string(width) + "x" +
                   std::to_string(height) + " raised to " + std::to_string(width_) + "x" +
                   std::to_string(height_));
    Open();
}

void HeadlessDisplay::Open() {
    // The window's own pixel format (XRGB8888), for which SDL has fast blitters: the
    // headless frame is drawn by the same blitter as the window's, and converted to RGBA
    // bytes only when it is read.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGB888);
    // Tried only with a surface, so the one test below covers both failures and SDL_GetError still
    // speaks of the step that failed.
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        error_ = std::string("cannot make the headless renderer: ") + SDL_GetError();
        log_.Write("display: " + error_);
        return;
    }
    error_.clear();
    render_ = std::make_unique<Render2D>(renderer_, assetDir_, theme_, log_);
    // The lambda reads surface_ when called. Close drops render_ before it frees the surface, so
    // the drawing never outlives its target.
    if (Render2D::CanCompose(surface_)) render_->DrawInto([this] { return surface_; });
}

void HeadlessDisplay::Close() {
    render_.reset();  // textures go before their renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
}

HeadlessDisplay::~HeadlessDisplay() {
    Close();
}

bool HeadlessDisplay::Resize(int widthPx, int heightPx, std::string& why) {
    if (widthPx < 1 || heightPx < 1) {
        why = "a size needs both sides of at least 1 pixel";
        return false;
    }
    // The old surface and renderer go before the new ones are made: if Open fails, the display has
    // the new size but no renderer, and `why` carries error_. A size refused above leaves the old
    // display untouched.
    Close();
    width_ = widthPx;
    height_ = heightPx;
    Open();
    if (!renderer_) {
        why = error_;
        return false;
    }
    return true;
}

DisplayEvents HeadlessDisplay::Pump(Engine& engine) {
    if (engine.screenWidth() != width_ || engine.screenHeight() != height_)
        engine.SetScreenSize(width_, height_);
    return DisplayEvents{};
}

bool HeadlessDisplay::Present(const DrawList& list) {
    if (!render_) return false;
    bool drawn = render_->Draw(list);
    // SDL queues draw commands; without the flush the surface could still lack part of the frame
    // when Pixels or PixelAt reads it.
    SDL_RenderFlush(renderer_);
    return drawn;
}

bool HeadlessDisplay::Screenshot(const DrawList& list, const std::string& pngPath) {
    if (!render_) {
        log_.Write("screenshot: no renderer: " + error_);
        return false;
    }
    // Draws `list` anew, so the file shows this list and not an earlier frame.
    Present(list);
    std::vector<uint8_t> rgba = Pixels();
    return WritePng(pngPath, width_, height_, rgba.data(), log_);
}

std::vector<uint8_t> HeadlessDisplay::Pixels() const {
    // Four bytes a pixel, so 2x3 pixels take 24 bytes. The zero fill is what a caller gets when
    // there is no surface: transparent black.
    std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4, 0);
    if (!surface_) return out;
    SDL_LockSurface(surface_);
    SDL_ConvertPixels(width_, height_, surface_->format->format, surface_->pixels, surface_->pitch,
                      SDL_PIXELFORMAT_RGBA32, out.data(), width_ * 4);
    SDL_UnlockSurface(surface_);
    return out;
}

Color HeadlessDisplay::PixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color{0, 0, 0, 0};
    SDL_LockSurface(surface_);
    Uint32 px;
    // Rows are `pitch` bytes apart: with a pitch of 40, pixel (3, 2) starts at byte 2 * 40 + 3 * 4
    // = 92.
    std::memcpy(&px,
                static_cast<const uint8_t*>(surface_->pixels) +
                    static_cast<size_t>(y) * surface_->pitch + static_cast<size_t>(x) * 4,
                sizeof px);
    Color c;
    // The surface format has no alpha, so SDL reports 255 here; an alpha of 0 marks a point
    // outside.
    SDL_GetRGBA(px, surface_->format, &c.r, &c.g, &c.b, &c.a);
    SDL_UnlockSurface(surface_);
    return c;
}

}  // namespace engine
