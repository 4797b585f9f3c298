#pragma once
// The window's own icon (title bar, task switcher), painted by the theme at the size the
// window asks for.
#include <cstdint>
#include <functional>
#include <vector>

struct SDL_Window;

namespace engine {

// Gives the window the icon `paint` draws (RGBA8, size x size, not full bleed). Does
// nothing in the browser.
void SetAppIcon(SDL_Window* window,
                const std::function<std::vector<uint8_t>(int size, bool fullBleed)>& paint);

}  // namespace engine
