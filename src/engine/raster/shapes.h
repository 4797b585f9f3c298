#pragma once
// Shapes by analytic coverage: each pixel's coverage comes from its centre's signed
// distance to the shape's edge, so every size gets an exact one-pixel anti-aliased rim
// and nothing is ever scaled from a smaller bitmap.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math.h"
#include "engine/picture.h"
#include "engine/raster/coverage.h"

namespace engine {

// The shape pictures (Circle, Ring, RoundRect, SoftShadow, SoftRect) rasterised into a
// width x height bitmap with `pad` transparent pixels on every side (the shape fills the
// inner rect). Text and Icon pictures leave the bitmap empty: fonts and the icon painter
// draw those.
void RasteriseShape(const Picture& picture, int width, int height, int pad, Coverage& out);
// Only the w x h part at (x, y) of that padded bitmap: a picture larger than the window is
// rasterised where it shows.
void RasteriseShapePart(const Picture& picture, int width, int height, int pad, int x, int y, int w,
                        int h, Coverage& out);

// Fills `out` (already sized) with the coverage of a shape given by its signed distance,
// negative inside, in units of the shape's own grid: the centre of pixel (x, y) is the
// point ((x + 0.5 - originX) / pixelsPerUnit, (y + 0.5 - originY) / pixelsPerUnit), and a
// pixel is half covered where the edge crosses its centre. `distance` takes a Vec2.
template <class Distance>
void PaintDistance(Coverage& out, float originX, float originY, float pixelsPerUnit,
                   Distance&& distance) {
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            Vec2 p{(static_cast<float>(x) + 0.5f - originX) / pixelsPerUnit,
                   (static_cast<float>(y) + 0.5f - originY) / pixelsPerUnit};
            float d = distance(p) * pixelsPerUnit;  // distance in pixels
            float cov = std::clamp(0.5f - d, 0.0f, 1.0f);
            out.alpha[static_cast<size_t>(y) * out.width + x] =
                static_cast<uint8_t>(std::lround(cov * 255.0f));
        }
    }
}

// Signed distances (negative inside) for drawing with PaintDistance.
namespace distance {
float Disc(Vec2 p, Vec2 centre, float radius);
// A segment from a to b, `halfWidth` either side, with round ends.
float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth);
}  // namespace distance

}  // namespace engine
