#include "engine/raster/shapes.h"

namespace engine {

void RasteriseShape(const Picture& picture, int width, int height, int pad, Coverage& out) {
    RasteriseShapePart(picture, width, height, pad, 0, 0, width + 2 * pad, height + 2 * pad, out);
}

namespace {
// Where a row's coverage is known without the per-pixel formula, in the shape's own x
// (pixel centres from 0 at its left edge): outside [liveFrom, liveTo] it is 0, and inside
// [skipFrom, skipTo] it is `skipValue`. Big pictures are mostly such spans. Each bound is
// a pixel inside the exact one, so rounding never moves an edge pixel.
// std::lround of a coverage in [0, 255] (NaN: 0), without the library call per pixel.
inline uint8_t RoundCoverage(float v) {
    if (!(v >= 0.0f)) return 0;
    const int whole = static_cast<int>(v);
    return static_cast<uint8_t>(whole + (v - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}
struct RowSpans {
    float liveFrom = -1e30f, liveTo = 1e30f;
    float skipFrom = 1, skipTo = 0;  // empty
    uint8_t skipValue = 0;
};
}  // namespace

void RasteriseShapePart(const Picture& picture, int width, int height, int pad, int x0, int y0,
                        int partW, int partH, Coverage& out) {
    out.Reset(partW, partH);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float cx = w * 0.5f, cy = h * 0.5f;
    const float rx = w * 0.5f, ry = h * 0.5f, rmin = std::min(rx, ry);
    // Distance in pixels to the edge of the ellipse that fills the rect (exact for a circle).
    auto ellipse = [&](float px, float py, float shrink) {
        float ax = rx * shrink, ay = ry * shrink;
        if (ax <= 0 || ay <= 0) return 1e9f;
        float nx = (px - cx) / ax, ny = (py - cy) / ay;
        return (std::sqrt(nx * nx + ny * ny) - 1.0f) * std::min(ax, ay);
    };
    const float corner = std::clamp(picture.radius, 0.0f, 0.5f) * std::min(w, h);
    const float ringInner = 1.0f - std::clamp(picture.thickness, 0.0f, 1.0f);
    const float soft = std::clamp(picture.softness, 0.001f, 1.0f);
    const float band = std::max(1.0f, soft * rmin);
    // A rounded rectangle's coverage (plain or soft) at a pixel centre.
    auto roundRect = [&](float px, float py) {
        float qx = std::abs(px - cx) - (rx - corner);
        float qy = std::abs(py - cy) - (ry - corner);
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - corner;
        if (picture.kind == Picture::Kind::RoundRect) return 0.5f - d;
        // Opaque deep inside, a smooth fall to nothing at the edge.
        float u = std::clamp(1.0f + d / band, 0.0f, 1.0f);
        return 1.0f - u * u * (3.0f - 2.0f * u);
    };
    // The half-width of an ellipse row where the normalised radius is `k` (< 0: none).
    auto chord = [&](float ny, float k) {
        const float q = k * k - ny * ny;
        return k > 0 && q > 0 ? rx * std::sqrt(q) : -1.0f;
    };
    auto spansOf = [&](float py) {
        RowSpans r;
        const float ny = ry > 0 ? (py - cy) / ry : 0;
        const float m = std::max(rmin, 1e-3f);
        switch (picture.kind) {
            case Picture::Kind::RoundRect:
            case Picture::Kind::SoftRect: {
                const float edge = picture.kind == Picture::Kind::RoundRect ? 0.5f : band;
                const float qy = std::abs(py - cy) - (ry - corner);
                const float room = std::min(0.0f, corner - edge);
                if (qy <= room - 1) {
                    r.skipFrom = cx - ((rx - corner) + room - 1);
                    r.skipTo = cx + ((rx - corner) + room - 1);
                    r.skipValue = 255;
                } else if (qy >= 0 && rx - corner > 1) {
                    // A row through the corners: between them the distance is the row's
                    // own, the same at every pixel, so it is worked out once.
                    r.skipFrom = cx - (rx - corner) + 1;
                    r.skipTo = cx + (rx - corner) - 1;
                    r.skipValue = RoundCoverage(std::clamp(roundRect(cx, py), 0.0f, 1.0f) * 255.0f);
                }
                break;
            }
            case Picture::Kind::Circle:
            case Picture::Kind::SoftShadow: {
                const bool disc = picture.kind == Picture::Kind::Circle;
                const float outer = chord(ny, disc ? 1.0f + 0.5f / m : 1.0f);
                r.liveFrom = cx - outer - 1;
                r.liveTo = cx + outer + 1;
                const float inner = chord(ny, disc ? 1.0f - 0.5f / m : 1.0f - soft);
                if (inner > 1) {
                    r.skipFrom = cx - inner + 1;
                    r.skipTo = cx + inner - 1;
                    r.skipValue = 255;
                }
                if (outer < 0) r.liveFrom = 1, r.liveTo = 0;
                break;
            }
            case Picture::Kind::Ring: {
                const float outer = chord(ny, 1.0f + 0.5f / m);
                r.liveFrom = cx - outer - 1;
                r.liveTo = cx + outer + 1;
                if (outer < 0) r.liveFrom = 1, r.liveTo = 0;
                const float hole = chord(ny, ringInner - 0.5f / m);
                if (hole > 1) {
                    r.skipFrom = cx - hole + 1;
                    r.skipTo = cx + hole - 1;
                }
                break;
            }
            case Picture::Kind::Text:
            case Picture::Kind::Icon:
                r.liveFrom = 1, r.liveTo = 0;
                break;
        }
        return r;
    };
    for (int y = 0; y < out.height; ++y) {
        const float py = static_cast<float>(y + y0 - pad) + 0.5f;
        const RowSpans spans = spansOf(py);
        uint8_t* row = out.alpha.data() + static_cast<size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            const float px = static_cast<float>(x + x0 - pad) + 0.5f;
            if (px < spans.liveFrom || px > spans.liveTo) continue;  // left empty
            if (px >= spans.skipFrom && px <= spans.skipTo) {
                // The rest of the span at once.
                const float end = std::floor(spans.skipTo - 0.5f - static_cast<float>(x0 - pad));
                const int last = std::max(x, std::min(out.width - 1, static_cast<int>(end)));
                std::fill(row + x, row + last + 1, spans.skipValue);
                x = last;
                continue;
            }
            float cov = 0;
            switch (picture.kind) {
                case Picture::Kind::Circle:
                    cov = 0.5f - ellipse(px, py, 1.0f);
                    break;
                case Picture::Kind::Ring: {
                    float outer = ellipse(px, py, 1.0f);
                    float inner = ellipse(px, py, ringInner);
                    cov = 0.5f - std::max(outer, -inner);
                    break;
                }
                case Picture::Kind::RoundRect:
                case Picture::Kind::SoftRect:
                    cov = roundRect(px, py);
                    break;
                case Picture::Kind::SoftShadow: {
                    // Full inside (1 - softness) of the radius, then a smooth fall to zero.
                    float t = (ellipse(px, py, 1.0f) / std::max(rmin, 1e-3f)) + 1.0f;
                    float u = std::clamp((t - (1.0f - soft)) / soft, 0.0f, 1.0f);
                    cov = 1.0f - u * u * (3.0f - 2.0f * u);
                    break;
                }
                case Picture::Kind::Text:
                case Picture::Kind::Icon:
                    break;
            }
            row[x] = RoundCoverage(std::clamp(cov, 0.0f, 1.0f) * 255.0f);
        }
    }
}

namespace distance {

float Disc(Vec2 p, Vec2 centre, float radius) {
    return (p - centre).Length() - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
    const Vec2 pa = p - a, ba = b - a;
    const float len2 = ba.x * ba.x + ba.y * ba.y;
    // Clamping t to the ends of the segment is what rounds them. When a and b coincide t stays 0,
    // which avoids dividing by zero and leaves a disc around a.
    const float t = len2 > 0 ? std::clamp((pa.x * ba.x + pa.y * ba.y) / len2, 0.0f, 1.0f) : 0.0f;
    return (pa - ba * t).Length() - halfWidth;
}

}  // namespace distance

}  // namespace engine
