#include "engine/raster/shapes.h"

namespace engine {

void RasteriseShape(const Picture& picture, int width, int height, int pad, Coverage& out) {
    RasteriseShapePart(picture, width, height, pad, 0, 0, width + 2 * pad, height + 2 * pad, out);
}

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
    for (int y = 0; y < out.height; ++y) {
        const float py = static_cast<float>(y + y0 - pad) + 0.5f;
        for (int x = 0; x < out.width; ++x) {
            const float px = static_cast<float>(x + x0 - pad) + 0.5f;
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
                case Picture::Kind::SoftRect: {
                    float qx = std::abs(px - cx) - (rx - corner);
                    float qy = std::abs(py - cy) - (ry - corner);
                    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                    float d =
                        std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - corner;
                    if (picture.kind == Picture::Kind::RoundRect) {
                        cov = 0.5f - d;
                    } else {
                        // Opaque deep inside, a smooth fall to nothing at the edge.
                        float band = std::max(1.0f, soft * rmin);
                        float u = std::clamp(1.0f + d / band, 0.0f, 1.0f);
                        cov = 1.0f - u * u * (3.0f - 2.0f * u);
                    }
                    break;
                }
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
            out.alpha[static_cast<size_t>(y) * out.width + x] =
                static_cast<uint8_t>(std::lround(std::clamp(cov, 0.0f, 1.0f) * 255.0f));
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
    const float t = len2 > 0 ? std::clamp((pa.x * ba.x + pa.y * ba.y) / len2, 0.0f, 1.0f) : 0.0f;
    return (pa - ba * t).Length() - halfWidth;
}

}  // namespace distance

}  // namespace engine
