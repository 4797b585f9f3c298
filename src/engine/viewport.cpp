/*
 * Fits the portrait column into the window and converts between screen pixels, world units and
 * canvas units. OfScreen fixes the column once, and the conversions all derive from its fields.
 */
#include "engine/viewport.h"

#include <algorithm>
#include <cmath>

namespace engine {

Viewport Viewport::OfScreen(int widthPx, int heightPx, Camera camera) {
    Viewport v;
    v.camera = camera;
    v.screenW = std::max(1, widthPx);
    v.screenH = std::max(1, heightPx);
    // Whole pixels, so the column's edges and everything laid out in it stay crisp.
    v.columnW = std::min(static_cast<float>(v.screenW),
                         std::max(1.0f, std::round(static_cast<float>(v.screenH) * kWidestColumn)));
    // A 1000x800 window gets a column 600 wide, starting at (1000 - 600) / 2 = 200.
    v.columnLeft = std::floor((static_cast<float>(v.screenW) - v.columnW) * 0.5f);
    return v;
}

float Viewport::PixelsPerWorldUnit() const {
    // The lower bound keeps a zero or negative camera size from dividing by zero or flipping the
    // view. At 960 pixels and size 5 a unit is 96 pixels.
    return static_cast<float>(screenH) / (2.0f * std::max(1e-4f, camera.orthographicSize));
}

// The camera looks at the centre of the column.
Vec3 Viewport::ScreenToWorld(Vec2 s) const {
    float ppu = PixelsPerWorldUnit();
    return {(s.x - (columnLeft + columnW * 0.5f)) / ppu + camera.position.x,
            (screenH * 0.5f - s.y) / ppu + camera.position.y, 0};
}

Vec2 Viewport::WorldToScreen(Vec3 w) const {
    float ppu = PixelsPerWorldUnit();
    return {(w.x - camera.position.x) * ppu + columnLeft + columnW * 0.5f,
            screenH * 0.5f - (w.y - camera.position.y) * ppu};
}

float Viewport::CanvasScale() const {
    // The smaller ratio wins, so the canvas never falls below the design size: a 600x800 column
    // scales by 1.25 and measures 480x640 units.
    return std::min(columnW / kDesignWidth, screenH / kDesignHeight);
}

Vec2 Viewport::CanvasSize() const {
    float s = CanvasScale();
    return {columnW / s, screenH / s};
}

}  // namespace engine
