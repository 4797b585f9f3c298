#pragma once
// Bitmaps the raster library draws into, independent of any backend: a coverage bitmap
// (how much of each pixel a shape covers, kept untinted so one bitmap serves every tint)
// and an RGBA image to composite tinted coverage onto.
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace engine {

// A CPU-side coverage bitmap: one byte per pixel, 0 transparent .. 255 covered.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
    uint8_t At(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }
    // Sizes the bitmap to width x height and clears it.
    void Reset(int w, int h) {
        width = w;
        height = h;
        alpha.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    }
};

// RGBA8 pixels in straight alpha, row by row from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h, Color fill);
    // Lays `colour` over the image where `coverage` (its top-left at x, y) covers it,
    // at coverage times the colour's alpha. Parts outside the image are cut.
    void Composite(const Coverage& coverage, int x, int y, Color colour);
};

}  // namespace engine
