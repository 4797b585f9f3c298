#pragma once
// What a display draws with that is not in the draw list: the look a game hands its
// display when it makes one. The engine has none of its own; the game builds one (its
// fonts, its icons, its program icon) and passes it to the display's constructor.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/raster/fonts.h"
#include "engine/raster/icons.h"

namespace engine {

struct Theme {
    // File names of the two faces in the asset folder's fonts/.
    FontFiles fonts;
    // The painters of Picture::Kind::Icon pictures.
    IconPainter icons;
    // The program's own icon (the window's title bar, the task switcher): RGBA8, size x
    // size, straight alpha; `fullBleed` fills the square (a launcher masks it). Unset:
    // the window keeps the system's icon.
    std::function<std::vector<uint8_t>(int size, bool fullBleed)> appIcon;
};

}  // namespace engine
