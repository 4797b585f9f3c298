#pragma once
// Contrast of what the player sees, the way the accessibility guidelines reckon it: the
// relative luminance of two sRGB colours and their ratio (1:1 to 21:1). What is drawn over
// something else is reckoned as it lands on the screen: a translucent colour over its
// ground, or a line thinner than a pixel blended into its ground by the share it covers.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math.h"

namespace contrast {

inline double Channel(uint8_t v) {
    const double f = v / 255.0;
    return f <= 0.04045 ? f / 12.92 : std::pow((f + 0.055) / 1.055, 2.4);
}

inline double Luminance(engine::Color c) {
    return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b);
}

inline double Ratio(engine::Color a, engine::Color b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `share` (0..1) of `top` over `ground`, channel by channel as the renderer blends.
inline engine::Color Mix(engine::Color top, engine::Color ground, double share) {
    share = std::clamp(share, 0.0, 1.0);
    auto ch = [share](uint8_t t, uint8_t g) {
        return static_cast<uint8_t>(std::lround(t * share + g * (1 - share)));
    };
    return {ch(top.r, ground.r), ch(top.g, ground.g), ch(top.b, ground.b), 255};
}

// A colour with its own alpha, drawn over an opaque ground.
inline engine::Color Over(engine::Color top, engine::Color ground) {
    return Mix(top, ground, top.a / 255.0);
}

// A line `widthPx` wide at its thinnest: under one pixel, no pixel is covered whole and the
// eye sees the blend.
inline engine::Color Line(engine::Color line, engine::Color ground, double widthPx) {
    return Mix(line, ground, std::min(1.0, widthPx));
}

inline engine::Color Shade(engine::Color c, double k) {
    auto ch = [k](uint8_t v) { return static_cast<uint8_t>(std::lround(v * k)); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// What counts as legible: text 4.5:1; large text (18 units bold and up) and shapes that
// carry meaning 3:1.
inline constexpr double kText = 4.5;
inline constexpr double kLarge = 3.0;
inline constexpr double kShape = 3.0;

}  // namespace contrast
