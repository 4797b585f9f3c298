/*
 * Fills an RGBA image with one colour and blends tinted coverage bitmaps into it pixel by pixel,
 * clipping at the edges.
 */
#include "engine/raster/coverage.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Negative sizes become 0. The buffer size is computed from the clamped members, so width and
// height must stay declared before rgba.
Image::Image(int w, int h, Color fill)
    : width(std::max(0, w)), height(std::max(0, h)), rgba(static_cast<size_t>(width) * height * 4) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.r;
        rgba[i + 1] = fill.g;
        rgba[i + 2] = fill.b;
        rgba[i + 3] = fill.a;
    }
}

void Image::Composite(const Coverage& coverage, int x, int y, Color colour) {
    for (int cy = 0; cy < coverage.height; ++cy) {
        const int ty = y + cy;
        if (ty < 0 || ty >= height) continue;
        for (int cx = 0; cx < coverage.width; ++cx) {
            const int tx = x + cx;
            if (tx < 0 || tx >= width) continue;
            const unsigned cov = coverage.At(cx, cy);
            if (!cov) continue;
            // "Over" in straight alpha, in 8-bit steps.
            const float a = static_cast<float>(cov * colour.a) / (255.0f * 255.0f);
            uint8_t* p = &rgba[(static_cast<size_t>(ty) * width + tx) * 4];
            // The old pixel counts by its own alpha times what the ink lets through. Coverage 255
            // with colour alpha 128 gives a = 0.502; over an opaque pixel below is 0.498 and out
            // is 1.
            const float below = static_cast<float>(p[3]) / 255.0f * (1 - a);
            const float out = a + below;
            const uint8_t ink[3] = {colour.r, colour.g, colour.b};
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<uint8_t>(std::lround(
                    (static_cast<float>(ink[k]) * a + static_cast<float>(p[k]) * below) / out));
            p[3] = static_cast<uint8_t>(std::lround(out * 255.0f));
        }
    }
}

}  // namespace engine
