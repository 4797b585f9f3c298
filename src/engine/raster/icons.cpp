/*
 * Keeps a registry that maps picture names to painters, and supplies painters for
 * distance-function icons, dot grids and outlines. PaintIcon looks a name up through Find, sizes
 * the bitmap, and hands it with the full name to the painter. The two parametric kinds carry their
 * data in the name: one parser serves both as the test that accepts a name and as the painter's
 * source of parameters, so the two cannot disagree. Register painters before asking for their
 * names, since nothing is looked up earlier than the call.
 */
#include "engine/raster/icons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/picture.h"
#include "engine/raster/shapes.h"

namespace engine {

// A replaced painter keeps its place in the list, so the order that Names reports does not change.
void IconPainter::Add(std::string name, Paint paint) {
    for (Named& n : named_)
        if (n.name == name) {
            n.paint = std::move(paint);
            return;
        }
    named_.push_back({std::move(name), std::move(paint)});
}

// Kinds are tried in the order they were added, so where two matches accept the same name the
// earlier one wins.
void IconPainter::AddKind(Match match, Paint paint) {
    kinds_.push_back({std::move(match), std::move(paint)});
}

// Exact names are searched before kinds, which lets a single name override a kind. The pointer
// leads into the vectors and holds only until the next Add or AddKind.
const IconPainter::Paint* IconPainter::Find(std::string_view name) const {
    for (const Named& n : named_)
        if (n.name == name) return &n.paint;
    for (const Kind& k : kinds_)
        if (k.match(name)) return &k.paint;
    return nullptr;
}

bool IconPainter::Known(std::string_view name) const {
    return Find(name) != nullptr;
}

bool IconPainter::PaintIcon(std::string_view name, int width, int height, int pad,
                            Coverage& out) const {
    out = Coverage{};
    const Paint* paint = Find(name);
    // Also refuses an empty std::function, which would throw when called. True means that a
    // painter ran, not that it drew something.
    if (!paint || !*paint || width <= 0 || height <= 0) return false;
    out.Reset(width + 2 * pad, height + 2 * pad);
    (*paint)(name, width, height, pad, out);
    return true;
}

std::vector<std::string> IconPainter::Names() const {
    std::vector<std::string> names;
    names.reserve(named_.size());
    for (const Named& n : named_) names.push_back(n.name);
    return names;
}

// The returned painter owns its copy of `distance`. `gridUnits` is a divisor and must be above
// zero.
IconPainter::Paint DistanceIcon(std::function<float(Vec2)> distance, float gridUnits) {
    return [distance = std::move(distance), gridUnits](std::string_view, int width, int height,
                                                       int pad, Coverage& out) {
        // The shorter side sets the scale and the longer one is centred: a 48 x 32 rect with pad 2
        // and a 24-unit grid gives 32 / 24 = 1.33 px per unit, starting at x = 2 + 8 = 10 and y =
        // 2.
        const float side = static_cast<float>(std::min(width, height));
        const float pxPerUnit = side / gridUnits;
        const float ox = static_cast<float>(pad) + (static_cast<float>(width) - side) * 0.5f;
        const float oy = static_cast<float>(pad) + (static_cast<float>(height) - side) * 0.5f;
        PaintDistance(out, ox, oy, pxPerUnit, distance);
    };
}

namespace {

// The rows of a "dotgrid:" name, or nothing when `name` is not one or has no dot.
std::vector<std::string_view> DotGridRows(std::string_view name) {
    constexpr std::string_view kPrefix = Picture::kDotGridPrefix;
    std::vector<std::string_view> rows;
    if (name.substr(0, kPrefix.size()) != kPrefix) return rows;
    std::string_view rest = name.substr(kPrefix.size());
    if (rest.find('o') == std::string_view::npos) return rows;
    // Splits at each "/" and keeps empty rows: "o.o/.o." gives two rows, "o//o" three with a blank
    // one between. Without a further slash, the rest of the name is the last row.
    for (size_t at = 0;;) {
        size_t slash = rest.find('/', at);
        rows.push_back(rest.substr(at, slash == std::string_view::npos ? slash : slash - at));
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
    return rows;
}

void PaintDotGrid(std::string_view name, int width, int height, int pad, Coverage& out) {
    const std::vector<std::string_view> rows = DotGridRows(name);
    // Past this point some row holds an "o", so `cols` is at least 1 and the divisions below are
    // sound.
    if (rows.empty()) return;
    size_t cols = 0;
    for (std::string_view r : rows) cols = std::max(cols, r.size());
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The tighter direction sets the pitch: 3 columns by 2 rows in a 30 x 30 rect give min(10, 15)
    // = 10, and the grid is moved down by 5 to centre it.
    const float pitch = std::min(w / static_cast<float>(cols), h / static_cast<float>(rows.size()));
    // A dot is 0.72 of the pitch across and so lies inside its own cell; each pixel is therefore
    // tested against one dot only.
    const float radius = pitch * 0.36f;
    const float ox = static_cast<float>(pad) + (w - pitch * static_cast<float>(cols)) * 0.5f;
    const float oy = static_cast<float>(pad) + (h - pitch * static_cast<float>(rows.size())) * 0.5f;
    for (int y = 0; y < out.height; ++y) {
        const float py = static_cast<float>(y) + 0.5f - oy;
        // Floor, not a plain cast: padding just above the grid must give row -1, where a cast
        // would round -0.3 to row 0.
        const int row = static_cast<int>(std::floor(py / pitch));
        if (row < 0 || row >= static_cast<int>(rows.size())) continue;
        for (int x = 0; x < out.width; ++x) {
            const float px = static_cast<float>(x) + 0.5f - ox;
            const int col = static_cast<int>(std::floor(px / pitch));
            // Rows may be shorter than the widest one; their missing cells count as blank, as does
            // every character but "o".
            if (col < 0 || col >= static_cast<int>(rows[row].size()) || rows[row][col] != 'o')
                continue;
            const float dx = px - (static_cast<float>(col) + 0.5f) * pitch;
            const float dy = py - (static_cast<float>(row) + 0.5f) * pitch;
            // Coverage is 0.5 on the dot's edge, 1 from half a pixel inside and 0 from half a
            // pixel outside.
            const float cov =
                std::clamp(0.5f - (std::sqrt(dx * dx + dy * dy) - radius), 0.0f, 1.0f);
            out.alpha[static_cast<size_t>(y) * out.width + x] =
                static_cast<uint8_t>(std::lround(cov * 255.0f));
        }
    }
}

// The thickness and corner radius of an "outline:T:R" name; false when it is not one.
bool OutlineOf(std::string_view name, float& thickness, float& radius) {
    constexpr std::string_view kPrefix = Picture::kOutlinePrefix;
    if (name.substr(0, kPrefix.size()) != kPrefix) return false;
    // strtof needs a terminating zero, which a string_view does not promise, hence the copy.
    const std::string rest(name.substr(kPrefix.size()));
    char* end = nullptr;
    thickness = std::strtof(rest.c_str(), &end);
    if (end == rest.c_str() || *end != ':') return false;
    const char* r = end + 1;
    radius = std::strtof(r, &end);
    if (end == r || *end != '\0') return false;
    return std::isfinite(thickness) && std::isfinite(radius) && thickness > 0 &&
           thickness <= 0.5f && radius >= 0 && radius <= 0.5f;
}

void PaintOutline(std::string_view name, int width, int height, int pad, Coverage& out) {
    float thickness = 0, radius = 0;
    if (!OutlineOf(name, thickness, radius)) return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float shorter = std::min(w, h);
    // At least one pixel, so a thin outline does not fade away at small sizes.
    const float t = std::max(1.0f, thickness * shorter);
    // The stroke's outer edge is the rect's; its centre line runs half a stroke inside.
    const float hx = w * 0.5f - t * 0.5f, hy = h * 0.5f - t * 0.5f;
    // The name's radius is that of the outer edge, so the centre line's is half a stroke less. For
    // 0.05 and 0.2 in a 100 x 60 rect, the stroke is 3, the outer radius 12 and `r` 10.5. The
    // limits keep it from going negative or past the half-sides.
    const float r = std::max(0.0f, std::min(radius * shorter - t * 0.5f, std::min(hx, hy)));
    const float cx = static_cast<float>(pad) + w * 0.5f, cy = static_cast<float>(pad) + h * 0.5f;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Taking the absolute value folds all four corners into one; `qx` and `qy` are then
            // measured from the centre of that corner's arc.
            const float qx = std::abs(static_cast<float>(x) + 0.5f - cx) - (hx - r);
            const float qy = std::abs(static_cast<float>(y) + 0.5f - cy) - (hy - r);
            const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            // Signed distance to the stroke's centre line, negative inside: the first term acts
            // beyond the arc's centre, the second within the straight part.
            const float box = outside + std::min(std::max(qx, qy), 0.0f) - r;
            // Turns the filled shape into a band on both sides of the centre line. With a stroke
            // of 3, a pixel 1 away is fully covered, one at 1.5 half, and one at 2 not at all.
            const float d = std::abs(box) - t * 0.5f;
            const float cov = std::clamp(0.5f - d, 0.0f, 1.0f);
            out.alpha[static_cast<size_t>(y) * out.width + x] =
                static_cast<uint8_t>(std::lround(cov * 255.0f));
        }
    }
}

}  // namespace

// The test throws the parsed numbers away, and PaintOutline reads them again from the name it is
// given.
void AddOutline(IconPainter& painter) {
    painter.AddKind(
        [](std::string_view name) {
            float t = 0, r = 0;
            return OutlineOf(name, t, r);
        },
        PaintOutline);
}

void AddDotGrid(IconPainter& painter) {
    painter.AddKind([](std::string_view name) { return !DotGridRows(name).empty(); }, PaintDotGrid);
}

}  // namespace engine
