#include <algorithm>
#include <cmath>

#include "content/look.h"

namespace content::theme {

namespace {

struct Rgb {
    float r, g, b;
};

Rgb Of(engine::Color c) {
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}

// Signed distances in units of the 100-unit icon square, negative inside.
float RoundedBox(float x, float y, float cx, float cy, float hw, float hh, float radius) {
    float qx = std::abs(x - cx) - hw + radius;
    float qy = std::abs(y - cy) - hh + radius;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Disc(float x, float y, float cx, float cy, float radius) {
    return std::hypot(x - cx, y - cy) - radius;
}

struct Layer {
    float alpha;  // coverage 0..1
    Rgb colour;
};

void Over(float& r, float& g, float& b, float& a, const Layer& l) {
    const float la = std::clamp(l.alpha, 0.0f, 1.0f);
    r = l.colour.r * la + r * (1 - la);
    g = l.colour.g * la + g * (1 - la);
    b = l.colour.b * la + b * (1 - la);
    a = la + a * (1 - la);
}

}  // namespace

std::vector<uint8_t> PaintAppIcon(int size, bool fullBleed) {
    size = std::max(1, size);
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4, 0);
    const float unit = static_cast<float>(size) / 100.0f;  // pixels per icon unit
    // Anti-aliasing: one pixel of ramp, in icon units.
    auto cover = [unit](float d) { return std::clamp(0.5f - d * unit, 0.0f, 1.0f); };

    const Rgb tile = Of(kBackground);
    const Rgb edge = Of(kBoardColors[0]);
    const Rgb teal = Of(kBoardColors[1]);
    const Rgb magenta = Of(kBoardColors[4]);
    const Rgb shadow{0, 0, 0};

    // The picture: a 2 x 2 board. Full-bleed icons keep it inside the mask's safe zone.
    const float scale = fullBleed ? 0.62f : 0.78f;
    auto at = [scale](float v) { return 50.0f + (v - 50.0f) * scale; };
    const float c0 = at(29), c1 = at(71);  // column and row centres
    const float dot = 16.5f * scale;       // dot radius
    const float bar = 7.0f * scale;        // half the width of a link bar

    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            const float x = (static_cast<float>(px) + 0.5f) / unit;
            const float y = (static_cast<float>(py) + 0.5f) / unit;
            float r = 0, g = 0, b = 0, a = 0;
            if (fullBleed) {
                r = tile.r, g = tile.g, b = tile.b, a = 1;
            } else {
                // A soft shadow under a rounded tile with a hairline edge.
                float s = RoundedBox(x, y + 1.2f, 50, 50, 45, 45, 20);
                Over(r, g, b, a,
                     {0.10f * std::clamp(1.0f - (s + 2.5f) / 5.0f, 0.0f, 1.0f), shadow});
                float t = RoundedBox(x, y, 50, 50, 45, 45, 20);
                Over(r, g, b, a, {cover(t), edge});
                Over(r, g, b, a, {cover(t + 0.9f), tile});
            }
            // The teal path: top left, down to bottom left, across to bottom right.
            float path =
                std::min({Disc(x, y, c0, c0, dot), Disc(x, y, c0, c1, dot), Disc(x, y, c1, c1, dot),
                          RoundedBox(x, y, c0, (c0 + c1) / 2, bar, (c1 - c0) / 2, 0),
                          RoundedBox(x, y, (c0 + c1) / 2, c1, (c1 - c0) / 2, bar, 0)});
            float lone = Disc(x, y, c1, c0, dot);
            Over(r, g, b, a, {cover(path), teal});
            Over(r, g, b, a, {cover(lone), magenta});

            uint8_t* p = &out[(static_cast<size_t>(py) * size + px) * 4];
            // Straight (not premultiplied) alpha.
            const float ia = a > 0 ? 1.0f / a : 0;
            p[0] = static_cast<uint8_t>(std::lround(std::clamp(r * ia, 0.0f, 255.0f)));
            p[1] = static_cast<uint8_t>(std::lround(std::clamp(g * ia, 0.0f, 255.0f)));
            p[2] = static_cast<uint8_t>(std::lround(std::clamp(b * ia, 0.0f, 255.0f)));
            p[3] = static_cast<uint8_t>(std::lround(std::clamp(a * 255.0f, 0.0f, 255.0f)));
        }
    }
    return out;
}

}  // namespace content::theme
