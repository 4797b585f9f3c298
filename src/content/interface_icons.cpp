// The game's interface icons, drawn by code at whatever pixel size they are shown: each
// icon is a union of signed-distance primitives on a 24-unit square grid, so every size
// gets an exact anti-aliased edge. White on transparent: the sprite's tint colours them.
#include <algorithm>
#include <array>
#include <cmath>

#include "content/look.h"
#include "engine/raster/icons.h"

namespace content::theme {

namespace {

// Geometry on the 24-unit design grid, y down. Distances are in grid units: negative
// inside the shape, positive outside.
using P = engine::Vec2;
float Dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
float Len(P a) {
    return std::sqrt(Dot(a, a));
}

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;
// Half the width of a stroke: lines 2.2 units wide read well from 24 px up.
constexpr float kStroke = 1.1f;
// Chevrons and crosses are a touch bolder, as they have less ink overall.
constexpr float kBold = 1.25f;

float Segment(P p, P a, P b, float r) {
    P pa = p - a, ba = b - a;
    float h = std::clamp(Dot(pa, ba) / std::max(1e-6f, Dot(ba, ba)), 0.0f, 1.0f);
    return Len(pa - ba * h) - r;
}

float Circle(P p, P c, float radius) {
    return Len(p - c) - radius;
}

// An arc of radius `radius` about `c` from `start` sweeping `sweep` radians in the
// direction of increasing screen angle (clockwise on screen), stroked with round caps.
float Arc(P p, P c, float radius, float start, float sweep, float r) {
    P q = p - c;
    float a = std::atan2(q.y, q.x) - start;
    a = std::fmod(a, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    if (a <= sweep) return std::abs(Len(q) - radius) - r;
    P e0 = c + P{std::cos(start), std::sin(start)} * radius;
    P e1 = c + P{std::cos(start + sweep), std::sin(start + sweep)} * radius;
    return std::min(Len(p - e0), Len(p - e1)) - r;
}

// Exact signed distance to a simple polygon.
template <size_t N>
float Polygon(P p, const std::array<P, N>& v) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = N - 1; i < N; j = i, ++i) {
        P e = v[j] - v[i];
        P w = p - v[i];
        P b = w - e * std::clamp(Dot(w, e) / std::max(1e-6f, Dot(e, e)), 0.0f, 1.0f);
        d = std::min(d, Dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A rounded box of half extents (hx, hy) centred at the origin of `q`'s frame.
float RoundBox(P q, float hx, float hy, float r) {
    float dx = std::abs(q.x) - (hx - r), dy = std::abs(q.y) - (hy - r);
    float outside = Len({std::max(dx, 0.0f), std::max(dy, 0.0f)});
    return outside + std::min(std::max(dx, dy), 0.0f) - r;
}

// An ellipse with radii (a, b) turned by `angle`; close to exact for near-round shapes.
float Ellipse(P p, P c, float a, float b, float angle) {
    P q = p - c;
    float cs = std::cos(-angle), sn = std::sin(-angle);
    P l{q.x * cs - q.y * sn, q.x * sn + q.y * cs};
    return (Len({l.x / a, l.y / b}) - 1) * std::min(a, b);
}

// A filled arrowhead whose base is centred on `at`, pointing along `dir` (unit).
float Arrowhead(P p, P at, P dir, float length, float halfWidth) {
    P n{-dir.y, dir.x};
    std::array<P, 3> tri = {at + dir * length, at + n * halfWidth - dir * 0.3f,
                            at - n * halfWidth - dir * 0.3f};
    return Polygon(p, tri) - 0.45f;  // softened corners
}

// The "off" variants: a slash across the icon with a clear gap cut around it.
float Slashed(P p, float base) {
    P a{4.0f, 4.0f}, b{20.0f, 20.0f};
    float slash = Segment(p, a, b, kStroke);
    float gap = Segment(p, a, b, kStroke + 1.3f);
    return std::min(std::max(base, -gap), slash);
}

float Bulb(P p) {
    P c{12, 11.0f};
    const float r = 5.3f;
    float d = Arc(p, c, r, 130 * kDeg, 280 * kDeg, kStroke);
    P l{c.x + r * std::cos(130 * kDeg), c.y + r * std::sin(130 * kDeg)};
    P rr{c.x + r * std::cos(50 * kDeg), c.y + r * std::sin(50 * kDeg)};
    P bl{9.5f, 17.6f}, br{14.5f, 17.6f};
    d = std::min(d, Segment(p, l, bl, kStroke));
    d = std::min(d, Segment(p, rr, br, kStroke));
    d = std::min(d, Segment(p, bl, br, kStroke));
    d = std::min(d, Segment(p, {10.3f, 20.9f}, {13.7f, 20.9f}, kStroke));
    return d;
}

// The same bulb with its glass filled in, the screw base kept apart by a clear gap.
float LitBulb(P p) {
    P c{12, 11.0f};
    const float r = 5.3f + kStroke;
    P l{c.x + r * std::cos(130 * kDeg), c.y + r * std::sin(130 * kDeg)};
    P rr{c.x + r * std::cos(50 * kDeg), c.y + r * std::sin(50 * kDeg)};
    std::array<P, 4> neck = {l, rr, P{14.5f + kStroke, 18.7f}, P{9.5f - kStroke, 18.7f}};
    float glass = std::min(Circle(p, c, r), Polygon(p, neck) - 0.3f);
    return std::min(glass, Segment(p, {10.3f, 20.9f}, {13.7f, 20.9f}, kStroke));
}

float BulbRays(P p) {
    P c{12, 11.0f};
    float d = 1e9f;
    for (float deg : {180.0f, 225.0f, 270.0f, 315.0f, 360.0f}) {
        P dir{std::cos(deg * kDeg), std::sin(deg * kDeg)};
        d = std::min(d, Segment(p, c + dir * 7.8f, c + dir * 9.3f, kStroke * 0.9f));
    }
    return d;
}

float Speaker(P p) {
    std::array<P, 6> body = {P{3.6f, 9.4f},   P{7.3f, 9.4f},  P{11.6f, 5.3f},
                             P{11.6f, 18.7f}, P{7.3f, 14.6f}, P{3.6f, 14.6f}};
    return Polygon(p, body) - 0.6f;
}

float Note(P p) {
    float d = Ellipse(p, {7.2f, 17.6f}, 3.3f, 2.5f, -22 * kDeg);
    d = std::min(d, Ellipse(p, {16.4f, 15.6f}, 3.3f, 2.5f, -22 * kDeg));
    d = std::min(d, Segment(p, {9.9f, 17.0f}, {9.9f, 6.4f}, 1.0f));
    d = std::min(d, Segment(p, {19.1f, 15.0f}, {19.1f, 4.4f}, 1.0f));
    d = std::min(d, Segment(p, {9.9f, 6.4f}, {19.1f, 4.4f}, 1.6f));
    return d;
}

template <size_t N>
std::array<P, 2 * N> StarPoints(P c, float outer, float inner) {
    std::array<P, 2 * N> v{};
    for (size_t k = 0; k < 2 * N; ++k) {
        float a = (-90.0f + 180.0f / N * static_cast<float>(k)) * kDeg;
        float r = k % 2 == 0 ? outer : inner;
        v[k] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
    }
    return v;
}

float Gear(P p) {
    P c{12, 12};
    P q = p - c;
    float d = Circle(p, c, 6.6f);
    for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i) * 45 * kDeg;
        float cs = std::cos(a), sn = std::sin(a);
        P local{q.x * cs + q.y * sn - 7.9f, -q.x * sn + q.y * cs};
        d = std::min(d, RoundBox(local, 1.6f, 1.6f, 0.7f));
    }
    return std::max(d, -Circle(p, c, 2.7f));
}

// A hand pointing up, its fingertip at (11, 1.5): the tutorial's finger. Drawn twice, a
// light fill under a grey outline, so it reads on the dots and on the background alike.
float Hand(P p) {
    float d = Segment(p, {11.0f, 3.8f}, {11.0f, 13.0f}, 2.3f);  // the pointing finger
    d = std::min(d, RoundBox(p - P{13.6f, 17.4f}, 5.4f, 4.6f, 2.6f));
    for (P knuckle : {P{15.2f, 12.9f}, P{18.1f, 13.9f}}) d = std::min(d, Circle(p, knuckle, 2.0f));
    return std::min(d, Segment(p, {8.6f, 16.4f}, {5.6f, 12.6f}, 1.9f));  // the thumb
}

// The colour-blind aid's symbols, one per path colour: five silhouettes that differ in
// outline (point, edge, cross, hole, spikes), so that each reads on its own at a dozen
// pixels. Each has a halo twin, a little larger, drawn beneath in a contrasting ink.
constexpr float kHalo = 1.7f;
float SymTriangle(P p) {
    return Polygon(p, std::array<P, 3>{P{12, 5.0f}, P{19.2f, 17.6f}, P{4.8f, 17.6f}}) - 0.6f;
}
float SymSquare(P p) {
    return RoundBox(p - P{12, 12}, 6.0f, 6.0f, 0.9f);
}
float SymPlus(P p) {
    return std::min(RoundBox(p - P{12, 12}, 7.2f, 2.3f, 0.6f),
                    RoundBox(p - P{12, 12}, 2.3f, 7.2f, 0.6f));
}
float SymRing(P p) {
    return std::abs(Circle(p, {12, 12}, 5.0f)) - 2.1f;
}
float SymStar(P p) {
    return Polygon(p, StarPoints<5>({12, 12.6f}, 8.2f, 3.7f)) - 0.5f;
}
// The settings panels' extra switches.
float Moon(P p) {
    return std::max(Circle(p, {12, 12}, 7.6f), -Circle(p, {15.6f, 9.4f}, 6.2f));
}
float Phone(P p) {
    return std::abs(RoundBox(p - P{12, 12}, 4.4f, 7.6f, 1.6f)) - kStroke;
}
float Buzz(P p) {
    float d = Segment(p, {4.0f, 8.6f}, {4.0f, 15.4f}, kStroke);
    return std::min(d, Segment(p, {20.0f, 8.6f}, {20.0f, 15.4f}, kStroke));
}
// Motion: a ball with speed lines behind it.
float Moving(P p) {
    float d = Circle(p, {15.4f, 12}, 4.2f);
    d = std::min(d, Segment(p, {3.6f, 8.6f}, {8.4f, 8.6f}, kStroke));
    d = std::min(d, Segment(p, {2.6f, 12.0f}, {8.4f, 12.0f}, kStroke));
    return std::min(d, Segment(p, {3.6f, 15.4f}, {8.4f, 15.4f}, kStroke));
}
// The aid's switch: three of its symbols, small.
float AidShapes(P p) {
    constexpr float k = 1.75f;
    P q = (p - P{6.9f, 7.4f}) * k + P{12, 12};
    float d = SymTriangle(q) / k;
    q = (p - P{17.1f, 7.4f}) * k + P{12, 12};
    d = std::min(d, SymRing(q) / k);
    q = (p - P{12.0f, 17.0f}) * k + P{12, 12};
    return std::min(d, SymSquare(q) / k);
}

struct IconDef {
    const char* name;
    float (*sdf)(P);
};

const IconDef kIcons[] = {
    {"undo",
     [](P p) {
         float d = Segment(p, {7.6f, 8.6f}, {14.2f, 8.6f}, kStroke);
         d = std::min(d, Arc(p, {14.2f, 13.2f}, 4.6f, -90 * kDeg, 180 * kDeg, kStroke));
         d = std::min(d, Segment(p, {14.2f, 17.8f}, {8.0f, 17.8f}, kStroke));
         return std::min(d, Arrowhead(p, {7.9f, 8.6f}, {-1, 0}, 4.1f, 4.0f));
     }},
    {"restart",
     [](P p) {
         P c{12, 12.6f};
         const float r = 7.0f, start = -25 * kDeg, sweep = 285 * kDeg;
         float d = Arc(p, c, r, start, sweep, kStroke);
         float end = start + sweep;
         P at = c + P{std::cos(end), std::sin(end)} * r;
         return std::min(d, Arrowhead(p, at, {-std::sin(end), std::cos(end)}, 3.6f, 3.5f));
     }},
    // Resting: an unlit bulb that offers a hint. Shown: the bulb lit, filled and shining.
    {"hint_on", [](P p) { return std::min(LitBulb(p), BulbRays(p)); }},
    {"hint_off", Bulb},
    {"back",
     [](P p) {
         return std::min(Segment(p, {15.2f, 5.0f}, {8.2f, 12.0f}, kBold),
                         Segment(p, {8.2f, 12.0f}, {15.2f, 19.0f}, kBold));
     }},
    {"next",
     [](P p) {
         float d = Segment(p, {4.5f, 12.0f}, {19.0f, 12.0f}, kBold);
         d = std::min(d, Segment(p, {19.0f, 12.0f}, {13.2f, 6.2f}, kBold));
         return std::min(d, Segment(p, {19.0f, 12.0f}, {13.2f, 17.8f}, kBold));
     }},
    {"settings", Gear},
    {"sound_on",
     [](P p) {
         float d = Speaker(p);
         d = std::min(d, Arc(p, {12.3f, 12.0f}, 3.9f, -48 * kDeg, 96 * kDeg, kStroke));
         return std::min(d, Arc(p, {12.3f, 12.0f}, 7.6f, -48 * kDeg, 96 * kDeg, kStroke));
     }},
    {"sound_off",
     [](P p) {
         float d = Speaker(p);
         d = std::min(d, Segment(p, {15.6f, 9.2f}, {21.0f, 14.8f}, kStroke));
         return std::min(d, Segment(p, {21.0f, 9.2f}, {15.6f, 14.8f}, kStroke));
     }},
    {"music_on", Note},
    {"music_off", [](P p) { return Slashed(p, Note(p)); }},
    {"map",
     [](P p) {
         std::array<P, 8> outline = {P{3.2f, 6.6f},  P{9.0f, 4.2f},   P{15.0f, 6.6f},
                                     P{20.8f, 4.2f}, P{20.8f, 17.4f}, P{15.0f, 19.8f},
                                     P{9.0f, 17.4f}, P{3.2f, 19.8f}};
         float d = std::abs(Polygon(p, outline)) - kStroke;
         d = std::min(d, Segment(p, {9.0f, 4.2f}, {9.0f, 17.4f}, kStroke));
         return std::min(d, Segment(p, {15.0f, 6.6f}, {15.0f, 19.8f}, kStroke));
     }},
    {"star",
     [](P p) {
         return Polygon(p, StarPoints<5>({12, 12.9f}, 9.6f, 4.15f)) - 0.8f;
     }},
    {"star_empty",
     [](P p) {
         return std::abs(Polygon(p, StarPoints<5>({12, 12.9f}, 9.4f, 4.2f))) - kStroke;
     }},
    {"close",
     [](P p) {
         return std::min(Segment(p, {6.5f, 6.5f}, {17.5f, 17.5f}, kBold),
                         Segment(p, {17.5f, 6.5f}, {6.5f, 17.5f}, kBold));
     }},
    {"hand_fill", Hand},
    {"hand_line", [](P p) { return std::abs(Hand(p)) - 0.85f; }},
    // The daily board: a calendar leaf with its two rings and a dot for today.
    {"calendar",
     [](P p) {
         std::array<P, 4> leaf = {P{4.2f, 6.4f}, P{19.8f, 6.4f}, P{19.8f, 20.0f}, P{4.2f, 20.0f}};
         float d = std::abs(Polygon(p, leaf)) - kStroke;
         d = std::min(d, Segment(p, {4.2f, 10.6f}, {19.8f, 10.6f}, kStroke));
         d = std::min(d, Segment(p, {8.4f, 3.6f}, {8.4f, 7.6f}, kStroke));
         d = std::min(d, Segment(p, {15.6f, 3.6f}, {15.6f, 7.6f}, kStroke));
         return std::min(d, Circle(p, {15.2f, 15.6f}, 1.9f));
     }},
    {"check",
     [](P p) {
         return std::min(Segment(p, {4.8f, 12.6f}, {9.6f, 17.4f}, kBold),
                         Segment(p, {9.6f, 17.4f}, {19.4f, 7.2f}, kBold));
     }},
    // "How to play": a question mark in a ring.
    {"tutorial",
     [](P p) {
         float d = std::abs(Circle(p, {12, 12}, 9.6f)) - kStroke;
         d = std::min(d, Arc(p, {12, 9.6f}, 3.4f, 180 * kDeg, 250 * kDeg, kStroke));
         P end{12 + 3.4f * std::cos(430 * kDeg), 9.6f + 3.4f * std::sin(430 * kDeg)};
         d = std::min(d, Segment(p, end, {12, 14.2f}, kStroke));
         return std::min(d, Circle(p, {12, 17.4f}, 1.35f));
     }},
    {"sym1", SymTriangle},
    {"sym2", SymSquare},
    {"sym3", SymPlus},
    {"sym4", SymRing},
    {"sym5", SymStar},
    {"sym1_halo", [](P p) { return SymTriangle(p) - kHalo; }},
    {"sym2_halo", [](P p) { return SymSquare(p) - kHalo; }},
    {"sym3_halo", [](P p) { return SymPlus(p) - kHalo; }},
    {"sym4_halo",
     [](P p) {
         return Circle(p, {12, 12}, 7.1f) - kHalo;
     }},
    {"sym5_halo", [](P p) { return SymStar(p) - kHalo; }},
    {"aid_on", AidShapes},
    {"aid_off", [](P p) { return Slashed(p, AidShapes(p)); }},
    {"dark_on", Moon},
    {"dark_off", [](P p) { return Slashed(p, Moon(p)); }},
    {"vibrate_on", [](P p) { return std::min(Phone(p), Buzz(p)); }},
    {"vibrate_off", [](P p) { return Slashed(p, Phone(p)); }},
    {"motion_on", Moving},
    {"motion_off", [](P p) { return Slashed(p, Moving(p)); }},
    // More games: four tiles.
    {"more",
     [](P p) {
         float d = 1e9f;
         for (P c : {P{7.6f, 7.6f}, P{16.4f, 7.6f}, P{7.6f, 16.4f}, P{16.4f, 16.4f}})
             d = std::min(d, RoundBox(p - c, 3.4f, 3.4f, 1.3f));
         return d;
     }},
};

}  // namespace

void AddIcons(engine::IconPainter& painter) {
    for (const IconDef& def : kIcons) painter.Add(def.name, engine::DistanceIcon(def.sdf));
}

}  // namespace content::theme
