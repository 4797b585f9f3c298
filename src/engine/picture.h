#pragma once
// Pictures are descriptions, not bitmaps: the backend rasterises each one at the pixel
// size it is drawn at (and caches it), so nothing is ever scaled up from a small image.
#include <memory>
#include <string>

#include "engine/math.h"

namespace engine {

enum class FontStyle { Regular, Bold };

struct Picture {
    enum class Kind {
        Circle,      // filled disc filling the rect
        Ring,        // circle outline; `thickness` is a fraction of the radius
        RoundRect,   // rounded rectangle; `radius` is a fraction of the shorter side
        SoftShadow,  // blurred disc, for drop shadows; `softness` is a fraction of the radius
        SoftRect,    // blurred rounded rectangle, for panel shadows: `radius` as RoundRect,
                     // `softness` the fade width as a fraction of the shorter half-side
        Text,        // a short text (a number on a dot), centred and fitted to the rect height
        Icon,        // a named icon, drawn by the painter the display's theme registers
                     // (also "dotgrid:" pictures, see MakeDotGrid)
    };
    Kind kind = Kind::Circle;
    float radius = 0.5f;
    float thickness = 0.2f;
    float softness = 0.5f;
    std::string text;  // Text: the characters; Icon: the icon name
    FontStyle font = FontStyle::Bold;

    // Identity for the rasterisation cache.
    std::string Key() const {
        return std::to_string(static_cast<int>(kind)) + "|" + std::to_string(radius) + "|" +
               std::to_string(thickness) + "|" + std::to_string(softness) + "|" +
               std::to_string(static_cast<int>(font)) + "|" + text;
    }

    static Picture Of(Kind k) {
        Picture p;
        p.kind = k;
        return p;
    }
    static std::shared_ptr<const Picture> MakeCircle() {
        return std::make_shared<Picture>(Of(Kind::Circle));
    }
    static std::shared_ptr<const Picture> MakeRing(float thickness) {
        Picture p = Of(Kind::Ring);
        p.thickness = thickness;
        return std::make_shared<Picture>(p);
    }
    static std::shared_ptr<const Picture> MakeRoundRect(float radius) {
        Picture p = Of(Kind::RoundRect);
        p.radius = radius;
        return std::make_shared<Picture>(p);
    }
    static std::shared_ptr<const Picture> MakeSoftShadow(float softness) {
        Picture p = Of(Kind::SoftShadow);
        p.softness = softness;
        return std::make_shared<Picture>(p);
    }
    static std::shared_ptr<const Picture> MakeSoftRect(float radius, float softness) {
        Picture p = Of(Kind::SoftRect);
        p.radius = radius;
        p.softness = softness;
        return std::make_shared<Picture>(p);
    }
    static std::shared_ptr<const Picture> MakeText(std::string text, FontStyle font) {
        Picture p = Of(Kind::Text);
        p.text = std::move(text);
        p.font = font;
        return std::make_shared<Picture>(p);
    }
    static std::shared_ptr<const Picture> MakeIcon(std::string name) {
        Picture p = Of(Kind::Icon);
        p.text = std::move(name);
        return std::make_shared<Picture>(p);
    }
    // A grid of dots: one row per '/'-separated group, top row first, 'o' a dot and any
    // other character a gap ("dotgrid:.oo./oooo/oooo/.oo."). The dots keep their round
    // shape at any size; the grid is centred and fitted into the rect.
    static constexpr const char* kDotGridPrefix = "dotgrid:";
    static std::shared_ptr<const Picture> MakeDotGrid(const std::string& rows) {
        return MakeIcon(kDotGridPrefix + rows);
    }
    // The outline of a rounded rectangle filling the rect: `thickness` and `radius` as
    // fractions of the shorter side ("outline:0.08:0.5" is a ring round a pill).
    static constexpr const char* kOutlinePrefix = "outline:";
    static std::shared_ptr<const Picture> MakeOutline(float thickness, float radius) {
        return MakeIcon(kOutlinePrefix + std::to_string(thickness) + ":" + std::to_string(radius));
    }
};

using PictureRef = std::shared_ptr<const Picture>;

}  // namespace engine
