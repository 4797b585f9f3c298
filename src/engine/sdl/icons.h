#pragma once
// The interface icons, drawn by code at whatever pixel size they are shown: each icon is
// a union of signed-distance primitives on a 24-unit square grid, so every size gets an
// exact anti-aliased edge. White on transparent: the sprite's tint colours them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/sdl/render2d.h"

namespace engine::icons {

// The names the painter knows: "undo", "restart", "hint_on", "hint_off", "back",
// "settings", "sound_on", "sound_off", "music_on", "music_off", "next", "map", "star",
// "star_empty", "close", "check", "tutorial", "more"; and any "dotgrid:" picture
// (Picture::MakeDotGrid), which Known accepts and Names does not list.
const std::vector<std::string>& Names();
bool Known(std::string_view name);

// Paints `name` fitted into the centred square of a width x height bitmap with `pad`
// transparent pixels around the inner rect. False (and an empty bitmap) for an unknown name.
bool Paint(std::string_view name, int width, int height, int pad, Coverage& out);

}  // namespace engine::icons
