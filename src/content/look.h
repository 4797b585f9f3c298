#pragma once
// The game's look in one place: the background every screen shares, the board's palette,
// the font files, the interface icons and the program's own icon. The displays draw with
// Look(); the screens, the tools and the tests take these colours from here.
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/raster/draw_kit.h"

namespace content::theme {

// Behind every screen (and around the portrait column of a wide window).
inline constexpr engine::Color kBackground{246, 246, 244, 255};
// The board palette by colour type: free dots (0), then the five path colours (1 to 5).
inline constexpr engine::Color kBoardColors[6] = {{226, 226, 226, 255}, {43, 177, 185, 255},
                                                  {197, 175, 72, 255},  {46, 178, 79, 255},
                                                  {204, 63, 186, 255},  {61, 109, 200, 255}};
// The bundled faces, in the asset folder's fonts/.
inline constexpr const char* kRegularFont = "Quicksand-Regular.ttf";
inline constexpr const char* kBoldFont = "Quicksand-Bold.ttf";

// What the displays draw with: the fonts, the icons (the game's own and the "dotgrid:"
// pictures) and the program's icon. Made once, on first use.
const engine::Theme& Look();

// Registers the interface icons by name: "undo", "restart", "hint_on", "hint_off",
// "back", "next", "settings", "sound_on", "sound_off", "music_on", "music_off", "map",
// "star", "star_empty", "close", "hand_fill", "hand_line", "check", "tutorial", the
// colour aid's "sym1".."sym5" and their "_halo" twins, the switches' "aid", "dark",
// "vibrate" and "motion" in "_on" and "_off", and "more".
void AddIcons(engine::IconPainter& painter);

// The game's own icon, drawn by code at any size: a light tile with a short path of three
// linked dots and one lone dot, in the board's palette. RGBA8, row by row from the top,
// size x size, straight alpha. `fullBleed` fills the whole square with the tile and keeps
// the picture inside the middle 60 % (the safe zone of a launcher's mask); otherwise the
// tile is a rounded square on transparent. Used for the window, the desktop entry and the
// web app's manifest.
std::vector<uint8_t> PaintAppIcon(int size, bool fullBleed);

}  // namespace content::theme
