/*
 * Has the theme paint a 64x64 picture and hands it to SDL as the window's icon.
 */
#include "platform/sdl/app_icon.h"

#include <SDL.h>

namespace engine {

void SetAppIcon(SDL_Window* window,
                const std::function<std::vector<uint8_t>(int size, bool fullBleed)>& paint) {
#ifndef __EMSCRIPTEN__
    if (!window || !paint) return;
    constexpr int kSize = 64;
    std::vector<uint8_t> pixels = paint(kSize, false);
    // The surface below reads 64 * 64 * 4 = 16384 bytes straight from this buffer, so another size
    // is refused.
    if (pixels.size() != static_cast<size_t>(kSize) * kSize * 4) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32,
                                                           kSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
#else
    (void)window;
    (void)paint;
#endif
}

}  // namespace engine
