#pragma once
// The draw list: world sprites and labels in drawing order, then the canvas in tree order,
// every quad already in pixels, built from one layout pass of the canvas.
#include <vector>

#include "engine/layout.h"
#include "engine/math.h"
#include "engine/picture.h"
#include "engine/viewport.h"

namespace engine {

class Node;
struct Label;

// One quad to draw, already in pixels: the four corners (top left, top right, bottom
// right, bottom left of the picture), the tint, and the picture or text to rasterise.
struct DrawItem {
    Vec2 corners[4];
    Color color;
    PictureRef picture;            // sprite or image
    const Label* label = nullptr;  // or a label (text rasterised by the backend)
    float pixelWidth = 0;          // on-screen size, for rasterising at the right density
    float pixelHeight = 0;
    float labelPixelSize = 0;
    int order = 0;
    bool clip = false;  // clipped to a scrolling list's viewport
    Vec2 clipMin, clipMax;
};

struct DrawList {
    Color clear{0, 0, 0, 255};
    std::vector<DrawItem> items;  // in drawing order
};

// The frame as the display draws it: the world under `world` seen through the viewport's
// camera, then the canvas as `canvas` laid it out (a pass over `canvasRoot`).
DrawList BuildDrawList(const Node& world, const Node& canvasRoot, const Layout& canvas,
                       const Viewport& viewport, Color clear);

}  // namespace engine
