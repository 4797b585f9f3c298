#pragma once
// Where the game sits on the screen: the window in pixels, the portrait column the game
// plays in, the camera that looks at the board from the column's centre, and the canvas
// of design units scaled to the column. A value: the parts that need the maths are given
// it by const reference and never the engine.
#include "engine/math.h"

namespace engine {

// An upright rectangle in screen pixels: top left corner, width and height.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
};

struct Camera {
    float orthographicSize = 5;  // half the visible height in world units
    Vec2 position{0, 0};         // looks at the world origin
};

struct Viewport {
    // The game is a portrait game: in a window wider than 3:4 (square, landscape) it plays
    // in a centred column of that shape, the full height of the window, and the rest is
    // background.
    static constexpr float kWidestColumn = 3.0f / 4.0f;  // width over height
    // Canvas: design units of a 360-unit-wide portrait phone, scaled to the column.
    static constexpr float kDesignWidth = 360;
    static constexpr float kDesignHeight = 640;

    Camera camera;
    int screenW = 540, screenH = 960;
    float columnLeft = 0, columnW = 540;

    // The window's size in pixels (at least one each way) and the column in it.
    static Viewport OfScreen(int widthPx, int heightPx, Camera camera);

    ScreenRect Column() const { return {columnLeft, 0, columnW, static_cast<float>(screenH)}; }
    bool letterboxed() const { return columnW < static_cast<float>(screenW); }
    float PixelsPerWorldUnit() const;
    Vec3 ScreenToWorld(Vec2 screenPx) const;
    Vec2 WorldToScreen(Vec3 world) const;
    float CanvasScale() const;  // pixels per design unit
    Vec2 CanvasSize() const;    // the whole column in design units
};

}  // namespace engine
