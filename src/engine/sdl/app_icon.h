#pragma once
// The game's own icon, drawn by code at any size: a light tile with a short teal path of
// three linked dots and one magenta dot, in the board's palette. Used for the window, the
// desktop entry and the web app's manifest.
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace engine {

// RGBA8 pixels, row by row from the top, size x size. `fullBleed` fills the whole square
// with the tile and keeps the picture inside the middle 60 % (the safe zone of a
// launcher's mask); otherwise the tile is a rounded square on transparent.
std::vector<uint8_t> PaintAppIcon(int size, bool fullBleed);

// Gives the window the icon (title bar, task switcher). Does nothing in the browser.
void SetAppIcon(SDL_Window* window);

}  // namespace engine
