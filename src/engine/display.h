#pragma once
// The video and input side of a backend: a real SDL2 window, or the headless twin that
// draws the same frame into a surface. Both render an engine::DrawList with one
// renderer path, so a headless screenshot shows what the window shows.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/key_press.h"

namespace engine {

struct DisplayEvents {
    bool quit = false;          // window closed
    bool focusChanged = false;  // focus lost or regained since the last pump
    bool focused = true;
    bool undoShortcut = false;  // Ctrl+Z / Cmd+Z
    bool backKey = false;       // Escape (Android back)
    // Every key the game answers to, in the order pressed (Ctrl+Z and Escape too).
    std::vector<KeyPress> keys;
};

class Display {
  public:
    virtual ~Display() = default;
    // Moves device events into the engine: every finger or mouse motion becomes its own
    // input event (never merged per frame); window size changes update the engine.
    virtual DisplayEvents Pump(Engine& engine) = 0;
    // Draws and shows one frame. False when it is the frame already shown (nothing new
    // was drawn or presented).
    virtual bool Present(const DrawList& list) = 0;
    // Renders `list` and writes it as a PNG. False (with a log line) on failure.
    virtual bool Screenshot(const DrawList& list, const std::string& pngPath) = 0;
    // A new drawable size, as if the window had been resized to it; the caller tells the
    // engine, as a window's pump would. False with a reason where the display keeps the
    // size its window gives it.
    virtual bool Resize(int widthPx, int heightPx, std::string& why) {
        (void)widthPx;
        (void)heightPx;
        why = "this display keeps the size its window gives it";
        return false;
    }
    // Drawable size in pixels.
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
};

}  // namespace engine
