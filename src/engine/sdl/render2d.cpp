/*
 * Turns a draw list into pixels through SDL: text and shapes become coverage bitmaps, these become
 * tinted textures, and textures are copied 1:1 at whole pixels. Draw hands each visible item to
 * PlaceLabel or PlacePicture, which describe the bitmap in a BitmapKey and get its texture from
 * Tinted; that rasterises on a miss in both the texture and the coverage cache. Place collects the
 * results in `placing_`. Draw then compares that list with `drawn_`, the previous frame's, and
 * Repaint redraws the rectangles that differ, or the whole screen. The font loader, the UTF-8
 * decoder and the screenshot helpers live here too.
 */
#include "engine/sdl/render2d.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/log.h"
#include "engine/sdl/icons.h"

// The stb implementations live here, private to this file's object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

// ---- UTF-8 ---------------------------------------------------------------------------

std::vector<char32_t> DecodeUtf8(const std::string& text) {
    // One slot per byte is enough, since each step consumes at least one byte and emits one code
    // point.
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0, min = 0;
        // The lead byte gives the length, its share of the value's bits and the smallest value
        // that length may encode. For C3 A9, `len` is 2 and `cp` starts at 3; the second byte adds
        // six bits, (3 << 6) | 0x29 = 0xE9. A stray continuation byte matches no branch and keeps
        // `len` at 0.
        if ((c & 0xE0) == 0xC0)
            len = 2, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            len = 3, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            len = 4, cp = c & 0x07, min = 0x10000;
        // A sequence cut off by the end of the text fails here, so the loop below does not read
        // past `n`.
        bool good = len > 0 && i + static_cast<size_t>(len) <= n;
        for (int k = 1; good && k < len; ++k) {
            unsigned char cc = s[i + static_cast<size_t>(k)];
            if ((cc & 0xC0) != 0x80)
                good = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are malformed too.
        if (good && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) good = false;
        if (good) {
            out.push_back(cp);
            i += static_cast<size_t>(len);
        } else {
            // One byte is skipped whatever length the lead byte claimed, so a good character right
            // after a broken one survives: E2 41 gives U+FFFD and then "A".
            out.push_back(0xFFFD);
            ++i;  // resynchronise on the next byte
        }
    }
    return out;
}

// ---- fonts ---------------------------------------------------------------------------

struct FontSet::Face {
    // stb keeps a pointer into this buffer in `info`, so the bytes must stay unchanged for as long
    // as the face is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    int fallback = 0;  // glyph for characters the face lacks

    int Glyph(char32_t cp) const {
        // stb answers 0 for a character the font lacks. The fallback may itself be 0 when the font
        // has neither U+FFFD nor a question mark; glyph 0 is then laid out like the others.
        int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        return g != 0 ? g : fallback;
    }
};

namespace {

const char* FaceFile(FontStyle style) {
    return style == FontStyle::Bold ? "Quicksand-Bold.ttf" : "Quicksand-Regular.ttf";
}

struct PlacedGlyph {
    // An index into the font's glyph table, not a character code.
    int glyph;
    float x;  // pen position in pixels from the line's start
};

// Lays out one line: glyphs with kerning, returns the advance in pixels.
float LayoutLine(const stbtt_fontinfo& info, const std::vector<int>& glyphs, float scale,
                 std::vector<PlacedGlyph>& out) {
    // Kerning is added between neighbours, not after the last glyph. With advances 600 and 500, a
    // kern of -50 and scale 0.02, the glyphs sit at 0 and 11 and the result is 21. RenderFitted
    // passes scale 1 to get the same layout in font units. `out` is appended to, not cleared.
    float pen = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, glyphs[i], &adv, &lsb);
        out.push_back({glyphs[i], pen});
        pen += static_cast<float>(adv) * scale;
        if (i + 1 < glyphs.size())
            pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&info, glyphs[i], glyphs[i + 1])) *
                   scale;
    }
    return pen;
}

// Composites one glyph whose origin (pen, baseline) is at (ox, oy) in `dst`.
void DrawGlyph(const stbtt_fontinfo& info, int glyph, float scale, float ox, float oy,
               Coverage& dst, std::vector<unsigned char>& scratch) {
    // The whole part of the origin picks the pixel and the fraction goes to stb, which rasterises
    // the glyph at that offset. Flooring keeps the fraction positive left of zero: -0.25 becomes
    // pixel -1 and fraction 0.75.
    float fx = std::floor(ox), fy = std::floor(oy);
    float sx = ox - fx, sy = oy - fy;
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale, scale, sx, sy, &x0, &y0, &x1, &y1);
    int gw = x1 - x0, gh = y1 - y0;
    // Spaces have an empty box and end here; the upper bound limits how large the scratch buffer
    // can grow.
    if (gw <= 0 || gh <= 0 || gw > 8192 || gh > 8192) return;
    int bx = static_cast<int>(fx) + x0, by = static_cast<int>(fy) + y0;
    // Drops a glyph wholly outside the bitmap before the costly rasterising. One that is partly
    // outside is cut pixel by pixel in the loops below.
    if (bx >= dst.width || by >= dst.height || bx + gw <= 0 || by + gh <= 0) return;
    // The buffer belongs to the caller, so a run of glyphs shares one allocation.
    scratch.assign(static_cast<size_t>(gw) * gh, 0);
    stbtt_MakeGlyphBitmapSubpixel(&info, scratch.data(), gw, gh, gw, scale, scale, sx, sy, glyph);
    for (int y = 0; y < gh; ++y) {
        int ty = by + y;
        if (ty < 0 || ty >= dst.height) continue;
        for (int x = 0; x < gw; ++x) {
            int tx = bx + x;
            if (tx < 0 || tx >= dst.width) continue;
            unsigned g = scratch[static_cast<size_t>(y) * gw + x];
            if (!g) continue;
            // Adding 127 before the division rounds the product to nearest. Coverage 200 under 100
            // gives 300 - 20127 / 255 = 222, and 255 with 255 stays 255.
            uint8_t& a = dst.alpha[static_cast<size_t>(ty) * dst.width + tx];
            // "Over": overlapping glyphs (kerned pairs) never exceed full coverage.
            a = static_cast<uint8_t>(a + g - (a * g + 127) / 255);
        }
    }
}

// Largest side of a label's bitmap; RenderBlock clamps to it and DrawGlyph cuts the ink that falls
// beyond.
constexpr int kMaxBitmapSide = 8192;

}  // namespace

FontSet::FontSet(const std::string& assetDir, Log& log) {
    // The faces load independently: a failure is logged and leaves that slot null, which Has
    // reports and the Render methods answer with false.
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
        std::string path = assetDir + "/fonts/" + FaceFile(style);
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            log.Write("text: cannot open font " + path + ": text in this face is not drawn");
            continue;
        }
        auto face = std::make_unique<Face>();
        face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // stb is not told the buffer's length when it reads the header, so a file under 12 bytes
        // is turned away before the call.
        int offset =
            face->data.size() >= 12 ? stbtt_GetFontOffsetForIndex(face->data.data(), 0) : -1;
        if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
            log.Write("text: " + path + " is not a TrueType font: text in this face is not drawn");
            continue;
        }
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
        // `descent` is normally negative, so the difference is the line height in font units.
        // RenderBlock's scale divides by it, which is why zero cannot be accepted.
        if (face->ascent - face->descent <= 0) {
            log.Write("text: " + path + " has no usable line metrics");
            continue;
        }
        face->fallback = stbtt_FindGlyphIndex(&face->info, 0xFFFD);
        if (!face->fallback) face->fallback = stbtt_FindGlyphIndex(&face->info, '?');
        // Stored after the last check, so a non-null slot means a face with a parsed font and a
        // positive line height.
        faces_[static_cast<int>(style)] = std::move(face);
    }
}

// Defined here because deleting a Face through its unique_ptr needs the complete type, which
// exists from its definition above.
FontSet::~FontSet() = default;

bool FontSet::Has(FontStyle style) const {
    return faces_[static_cast<int>(style)] != nullptr;
}

namespace {
// Glyphs of each line: "\n" splits, other control characters are dropped, tabs are spaces.
template <class GlyphOf>
std::vector<std::vector<int>> SplitLines(const std::vector<char32_t>& cps, GlyphOf glyphOf) {
    // Starting with one line means empty text still has one, and RenderBlock can subtract 1 from
    // the count. "a\n" gives two lines, the second empty. A carriage return is dropped, so "\r\n"
    // breaks once.
    std::vector<std::vector<int>> lines(1);
    for (char32_t cp : cps) {
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        if (cp == '\t') cp = ' ';
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) continue;
        lines.back().push_back(glyphOf(cp));
    }
    return lines;
}
}  // namespace

bool FontSet::RenderBlock(const std::string& utf8, FontStyle style, float pixelSize, Align align,
                          float lineSpacing, TextBitmap& out) const {
    // Cleared before the checks, so a failed call leaves an empty result.
    out = TextBitmap{};
    const Face* face = faces_[static_cast<int>(style)].get();
    // Written as a negated comparison so that a NaN size is refused as well.
    if (!face || !(pixelSize > 0)) return false;
    const float scale = stbtt_ScaleForPixelHeight(&face->info, pixelSize);
    const float step = pixelSize * (std::isfinite(lineSpacing) ? lineSpacing : 1.0f);
    auto lines = SplitLines(DecodeUtf8(utf8), [&](char32_t cp) { return face->Glyph(cp); });

    std::vector<std::vector<PlacedGlyph>> placed(lines.size());
    std::vector<float> advance(lines.size());
    float blockW = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        advance[i] = LayoutLine(face->info, lines[i], scale, placed[i]);
        blockW = std::max(blockW, advance[i]);
    }
    // The first line takes the full pixel size and the others add one step: three lines at 20 px
    // with spacing 1.2 make 20 + 2 * 24 = 68.
    const float blockH = pixelSize + static_cast<float>(lines.size() - 1) * step;
    // Shift each line for its alignment, put baselines on whole pixels (crisp stems),
    // and measure the ink so that nothing that overhangs the box is cut.
    std::vector<float> baseline(lines.size());
    // The bounds start as the block itself and can only grow, so the bitmap covers the block even
    // where it has no ink, unless the size cap below cuts it.
    float minX = 0, minY = 0, maxX = blockW, maxY = blockH;
    for (size_t i = 0; i < lines.size(); ++i) {
        // For a block 100 wide and a line advancing 60, centring shifts the line by 20 and right
        // alignment by 40.
        float shift = align == Align::Left     ? 0.0f
                      : align == Align::Center ? (blockW - advance[i]) * 0.5f
                                               : blockW - advance[i];
        baseline[i] =
            std::round(static_cast<float>(face->ascent) * scale + static_cast<float>(i) * step);
        for (auto& g : placed[i]) {
            g.x += shift;
            int x0, y0, x1, y1;
            // Measured with the same fraction of a pixel that DrawGlyph will use: subtracting the
            // whole number `ox` later does not change it, so the measured box is the drawn box.
            float fx = std::floor(g.x);
            stbtt_GetGlyphBitmapBoxSubpixel(&face->info, g.glyph, scale, scale, g.x - fx, 0, &x0,
                                            &y0, &x1, &y1);
            if (x1 <= x0) continue;
            minX = std::min(minX, fx + static_cast<float>(x0));
            maxX = std::max(maxX, fx + static_cast<float>(x1));
            minY = std::min(minY, baseline[i] + static_cast<float>(y0));
            maxY = std::max(maxY, baseline[i] + static_cast<float>(y1));
        }
    }
    // One spare pixel on each side of the ink. With minX -2 and maxX 100, `ox` is -3 and the width
    // 104. The origin goes into the result so that PlaceLabel can line up the block, not the
    // larger bitmap, with its box.
    const int ox = static_cast<int>(std::floor(minX)) - 1;
    const int oy = static_cast<int>(std::floor(minY)) - 1;
    out.coverage.width = std::clamp(static_cast<int>(std::ceil(maxX)) + 1 - ox, 1, kMaxBitmapSide);
    out.coverage.height = std::clamp(static_cast<int>(std::ceil(maxY)) + 1 - oy, 1, kMaxBitmapSide);
    out.coverage.alpha.assign(static_cast<size_t>(out.coverage.width) * out.coverage.height, 0);
    out.originX = static_cast<float>(ox);
    out.originY = static_cast<float>(oy);
    out.blockWidth = blockW;
    out.blockHeight = blockH;
    std::vector<unsigned char> scratch;
    for (size_t i = 0; i < lines.size(); ++i)
        for (const auto& g : placed[i])
            DrawGlyph(face->info, g.glyph, scale, g.x - static_cast<float>(ox),
                      baseline[i] - static_cast<float>(oy), out.coverage, scratch);
    return true;
}

bool FontSet::RenderFitted(const std::string& utf8, FontStyle style, int width, int height, int pad,
                           Coverage& out) const {
    out = Coverage{};
    const Face* face = faces_[static_cast<int>(style)].get();
    if (!face || width <= 0 || height <= 0) return false;
    out.width = width + 2 * pad;
    out.height = height + 2 * pad;
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    // Line breaks vanish here: the glyphs of the lines are joined into one row, so "A\nB" is
    // fitted as "AB".
    std::vector<int> glyphs;
    for (const auto& line :
         SplitLines(DecodeUtf8(utf8), [&](char32_t cp) { return face->Glyph(cp); }))
        glyphs.insert(glyphs.end(), line.begin(), line.end());
    // Ink box in font units (y up) at scale 1.
    std::vector<PlacedGlyph> placed;
    LayoutLine(face->info, glyphs, 1.0f, placed);
    // Starts inside out so that the first inked glyph sets all four sides. If none has ink it
    // stays inside out, which the test after the loop detects.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const auto& g : placed) {
        int bx0, by0, bx1, by1;
        if (!stbtt_GetGlyphBox(&face->info, g.glyph, &bx0, &by0, &bx1, &by1)) continue;
        if (bx1 <= bx0 || by1 <= by0) continue;
        x0 = std::min(x0, g.x + static_cast<float>(bx0));
        x1 = std::max(x1, g.x + static_cast<float>(bx1));
        y0 = std::min(y0, static_cast<float>(by0));
        y1 = std::max(y1, static_cast<float>(by1));
    }
    // Still a success: Tinted then caches the blank bitmap instead of trying again on each frame.
    if (x1 <= x0 || y1 <= y0) return true;  // only spaces: nothing to draw
    // Fits the ink, not the line height, into the inner rect and keeps its proportions. Ink of 600
    // x 700 units in 60 x 140 pixels gives min(0.2, 0.1) = 0.1, so it is drawn 60 x 70 and
    // centred.
    const float scale =
        std::min(static_cast<float>(height) / (y1 - y0), static_cast<float>(width) / (x1 - x0));
    const float cx = static_cast<float>(out.width) * 0.5f;
    const float cy = static_cast<float>(out.height) * 0.5f;
    const float inkCx = (x0 + x1) * 0.5f, inkCy = (y0 + y1) * 0.5f;
    std::vector<unsigned char> scratch;
    // Font units count upwards and pixels downwards, so the baseline lies below the centre by the
    // ink's mid-height: for ink from 0 to 700 at scale 0.1, by 35 pixels.
    for (const auto& g : placed)
        DrawGlyph(face->info, g.glyph, scale, cx + (g.x - inkCx) * scale, cy + inkCy * scale, out,
                  scratch);
    return true;
}

// ---- shapes --------------------------------------------------------------------------

void RasteriseShape(const Picture& picture, int width, int height, int pad, Coverage& out) {
    out.width = width + 2 * pad;
    out.height = height + 2 * pad;
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float cx = w * 0.5f, cy = h * 0.5f;
    const float rx = w * 0.5f, ry = h * 0.5f, rmin = std::min(rx, ry);
    // Distance in pixels to the edge of the ellipse that fills the rect (exact for a circle).
    auto ellipse = [&](float px, float py, float shrink) {
        // Scales the point so that the ellipse becomes a unit circle, then turns the excess back
        // into pixels along the shorter half-axis. For radius 10, a point 12 from the centre gives
        // (1.2 - 1) * 10 = 2.
        float ax = rx * shrink, ay = ry * shrink;
        // A vanished ellipse puts every point far outside. A ring of thickness 1 relies on this:
        // its inner distance no longer cuts a hole and the disc is full.
        if (ax <= 0 || ay <= 0) return 1e9f;
        float nx = (px - cx) / ax, ny = (py - cy) / ay;
        return (std::sqrt(nx * nx + ny * ny) - 1.0f) * std::min(ax, ay);
    };
    // The radius is a fraction of the shorter side: 0.25 on 80 x 40 gives 10 pixels, and the limit
    // of 0.5 rounds the short ends completely.
    const float corner = std::clamp(picture.radius, 0.0f, 0.5f) * std::min(w, h);
    // Thickness is a fraction of the radius, so 0.2 puts the hole's edge at 0.8 of it.
    const float ringInner = 1.0f - std::clamp(picture.thickness, 0.0f, 1.0f);
    // The lower bound keeps the division by `soft` for the shadow away from zero.
    const float soft = std::clamp(picture.softness, 0.001f, 1.0f);
    for (int y = 0; y < out.height; ++y) {
        // Pixel centres are measured from the inner rect's corner, so the padding has negative
        // coordinates: with a pad of 1 the first centre is at -0.5.
        const float py = static_cast<float>(y - pad) + 0.5f;
        for (int x = 0; x < out.width; ++x) {
            const float px = static_cast<float>(x - pad) + 0.5f;
            float cov = 0;
            switch (picture.kind) {
                case Picture::Kind::Circle:
                    cov = 0.5f - ellipse(px, py, 1.0f);
                    break;
                case Picture::Kind::Ring: {
                    float outer = ellipse(px, py, 1.0f);
                    float inner = ellipse(px, py, ringInner);
                    // The ring is inside the outer ellipse and outside the inner one; the larger
                    // of the two distances is the distance to that overlap.
                    cov = 0.5f - std::max(outer, -inner);
                    break;
                }
                case Picture::Kind::RoundRect:
                case Picture::Kind::SoftRect: {
                    // Distance to a box shrunk by the corner radius, less that radius. In a 40 x
                    // 40 square with corner 10, the middle of the right edge has q = (10, -10) and
                    // d = 10 - 10 = 0; the centre has q = (-10, -10) and d = -20.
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
                        // `u` runs from 0 at `band` pixels inside to 1 at the edge, and the cubic
                        // eases both ends: halfway, u = 0.5 gives coverage 0.5.
                        float u = std::clamp(1.0f + d / band, 0.0f, 1.0f);
                        cov = 1.0f - u * u * (3.0f - 2.0f * u);
                    }
                    break;
                }
                case Picture::Kind::SoftShadow: {
                    // Full inside (1 - softness) of the radius, then a smooth fall to zero.
                    float t = (ellipse(px, py, 1.0f) / std::max(rmin, 1e-3f)) + 1.0f;
                    // With softness 0.5 coverage is full up to t = 0.5, is one half at t = 0.75
                    // and reaches zero at the edge.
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

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, Log& log) {
    if (width <= 0 || height <= 0 || !rgba) {
        log.Write("screenshot: nothing to write to " + path);
        return false;
    }
    // The last argument is the row stride: rows must follow one another without gaps, as
    // ReadPixels lays them out.
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
        log.Write("screenshot: cannot write " + path);
        return false;
    }
    return true;
}

// ---- Render2D ------------------------------------------------------------------------

namespace {
// Transparent border around shape bitmaps so the anti-aliased rim is never cut.
constexpr int kPad = 1;
// Textures are made in the window's own channel order, so that SDL's plain alpha blend
// into the window (XRGB8888) and into the headless surface takes its fast path.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;
// A frame whose changes cover more of the screen than this is repainted whole.
constexpr double kMaxPartialShare = 0.6;
// Past this count AddDamage keeps one enclosing rectangle, because Repaint walks the whole
// placement list once per rectangle.
constexpr size_t kMaxDamageRects = 12;

// Converting a NaN or infinite float to int is undefined, so Draw drops such items before the
// placing code casts their corners.
bool Finite(const Vec2 c[4]) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(c[i].x) || !std::isfinite(c[i].y)) return false;
    return true;
}

// Red is the top byte and alpha the lowest, the order in which Upload takes them apart: (255, 128,
// 0, 64) becomes 0xFF800040.
uint32_t Pack(Color c) {
    return (static_cast<uint32_t>(c.r) << 24) | (static_cast<uint32_t>(c.g) << 16) |
           (static_cast<uint32_t>(c.b) << 8) | c.a;
}

bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}

int64_t Area(const SDL_Rect& r) {
    return static_cast<int64_t>(r.w) * r.h;
}

// Collects changed rectangles, merging those that touch, and past a few into their hull.
void AddDamage(std::vector<SDL_Rect>& rects, SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            // Growing by one pixel makes rectangles that merely share an edge count as touching:
            // (0, 0, 10, 10) and (10, 0, 5, 10) merge into (0, 0, 15, 10).
            SDL_Rect grown{rects[i].x - 1, rects[i].y - 1, rects[i].w + 2, rects[i].h + 2};
            SDL_Rect unused;
            if (SDL_IntersectRect(&grown, &r, &unused)) {
                // The union may reach rectangles that `r` did not, so the search starts over. The
                // stored rectangles therefore do not overlap, and Draw can add up their areas
                // without counting a pixel twice.
                SDL_UnionRect(&rects[i], &r, &r);
                rects.erase(rects.begin() + static_cast<long>(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
    if (rects.size() > kMaxDamageRects) {
        SDL_Rect hull = rects[0];
        for (const SDL_Rect& x : rects) SDL_UnionRect(&hull, &x, &hull);
        rects.assign(1, hull);
    }
}
}  // namespace

size_t Render2D::PlacedHash::operator()(const Placed& p) const {
    // The texture pointer is left out because the id already tells textures apart.
    uint64_t h = p.id * 0x9E3779B97F4A7C15ull;
    for (int v : {p.dst.x, p.dst.y, p.dst.w, p.dst.h, p.clip.x, p.clip.y, p.clip.w, p.clip.h})
        h = (h ^ static_cast<uint32_t>(v)) * 1099511628211ull;
    return static_cast<size_t>(h);
}

bool BitmapKey::operator==(const BitmapKey& o) const {
    // Must look at everything that affects the bitmap. A field added to the key belongs here and
    // in the hash; left out here, two different pictures would share one cache entry.
    return type == o.type && kind == o.kind && font == o.font && align == o.align &&
           radius == o.radius && thickness == o.thickness && softness == o.softness &&
           lineSpacing == o.lineSpacing && width == o.width && height == o.height &&
           std::equal(std::begin(geometry), std::end(geometry), std::begin(o.geometry)) &&
           rgba == o.rgba && text == o.text;
}

size_t BitmapKeyHash::operator()(const BitmapKey& k) const {
    // FNV-1a over the fields, then the text.
    uint64_t h = 1469598103934665603ull;
    // The fields are mixed one by one, not as a raw struct: padding bytes and the address inside
    // the text view would make equal keys hash differently.
    auto mix = [&](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    const uint8_t small[4] = {static_cast<uint8_t>(k.type), k.kind, k.font, k.align};
    mix(small, sizeof small);
    mix(&k.radius, sizeof k.radius);
    mix(&k.thickness, sizeof k.thickness);
    mix(&k.softness, sizeof k.softness);
    mix(&k.lineSpacing, sizeof k.lineSpacing);
    mix(&k.width, sizeof k.width);
    mix(&k.height, sizeof k.height);
    mix(k.geometry, sizeof k.geometry);
    mix(&k.rgba, sizeof k.rgba);
    mix(k.text.data(), k.text.size());
    return static_cast<size_t>(h);
}

template <class V>
V* Render2D::Cache<V>::Find(const BitmapKey& key, uint64_t frame) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // splice moves the entry to the front without copying it, so the iterators in `index_` and
    // pointers handed out earlier stay valid.
    lru_.splice(lru_.begin(), lru_, it->second);
    it->second->lastFrame = frame;
    return &it->second->value;
}

template <class V>
V* Render2D::Cache<V>::Insert(const BitmapKey& key, V value, size_t bytes, uint64_t frame) {
    // The entry is created in its final place before the key is pointed at its text, since moving
    // a short string later would move the characters too. The key must not be in the cache yet;
    // Tinted calls Find first.
    lru_.emplace_front();
    Entry& e = lru_.front();
    e.text = std::string(key.text);
    e.key = key;
    e.key.text = e.text;  // the stored key views the entry's own copy
    e.value = std::move(value);
    e.bytes = bytes;
    e.lastFrame = frame;
    index_[e.key] = lru_.begin();
    bytes_ += bytes;
    return &e.value;
}

template <class V>
template <class Release>
void Render2D::Cache<V>::Evict(size_t maxEntries, size_t maxBytes, uint64_t frame,
                               Release release) {
    // The list is ordered by last use, so the walk stops at the first entry used in this frame:
    // those ahead of it are just as recent and may already be in `placing_`. The cache can thus
    // exceed its limits for a frame.
    while ((lru_.size() > maxEntries || bytes_ > maxBytes) && !lru_.empty() &&
           lru_.back().lastFrame != frame) {
        Entry& back = lru_.back();
        release(back.value);
        bytes_ -= back.bytes;
        // Erased from the index before the entry goes, because the index's key views the text
        // stored in that entry.
        index_.erase(back.key);
        lru_.pop_back();
    }
}

template <class V>
template <class Release>
void Render2D::Cache<V>::Clear(Release release) {
    for (Entry& e : lru_) release(e.value);
    lru_.clear();
    index_.clear();
    bytes_ = 0;
}

Render2D::Render2D(SDL_Renderer* renderer, const std::string& assetDir, Log& log)
    : renderer_(renderer), log_(log), fonts_(assetDir, log) {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        // A reported limit of 0 leaves `maxTexture_` at its default.
        int limit = std::min(info.max_texture_width, info.max_texture_height);
        if (limit > 0) maxTexture_ = std::min(maxTexture_, limit);
        // Only the software renderer draws into memory that stays as it was left; a GPU's
        // back buffer is undefined after a present, so there every changed frame is whole.
        retained_ = (info.flags & SDL_RENDERER_SOFTWARE) ||
                    (info.name && std::string(info.name) == "software");
    }
}

Render2D::~Render2D() {
    ClearCaches();
}

void Render2D::ClearCaches() {
    textures_.Clear([](Texture& t) {
        if (t.texture) SDL_DestroyTexture(t.texture);
    });
    bitmaps_.Clear([](Bitmap&) {});
    textureBytes_ = 0;
    // `drawn_` still names the textures just destroyed, so this call belongs with the clearing.
    Invalidate();
}

void Render2D::LogOnce(const std::string& line) {
    if (std::find(logged_.begin(), logged_.end(), line) != logged_.end()) return;
    // At most 64 lines are remembered, which bounds the search; later ones are written each time
    // they come.
    if (logged_.size() < 64) logged_.push_back(line);
    log_.Write(line);
}

int Render2D::BucketSize(float pixels) const {
    // Whole pixels, so that every upright picture is drawn 1:1 (the software renderer
    // cannot filter). A picture that scales makes a texture per size it passes through;
    // the LRU releases them once it rests.
    int n = std::max(1, static_cast<int>(std::lround(pixels)));
    // Leaves room for the border on both sides: with a limit of 4096 the picture gets at most
    // 4094, and the padded bitmap just fits.
    return std::min(n, maxTexture_ - 2 * kPad);
}

const Render2D::Texture* Render2D::Upload(const BitmapKey& key, const Bitmap& bitmap) {
    const Coverage& cov = bitmap.coverage;
    if (cov.width <= 0 || cov.height <= 0) return nullptr;
    // A bitmap over the limit, such as a very long label, keeps its top left part.
    int w = std::min(cov.width, maxTexture_), h = std::min(cov.height, maxTexture_);
    SDL_Texture* tex = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) {
        LogOnce(std::string("render: cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    // The tint is baked in: RGB is the colour, alpha the coverage scaled by the colour's
    // alpha, rounded as a per-draw alpha modulation would round it.
    const uint32_t r = (key.rgba >> 24) & 0xFF, g = (key.rgba >> 16) & 0xFF,
                   b = (key.rgba >> 8) & 0xFF, a = key.rgba & 0xFF;
    const uint32_t rgb = (r << 16) | (g << 8) | b;
    // A scratch copy for the upload only: kept, it would hold the largest picture ever
    // drawn (a full-screen panel) for the rest of the session.
    std::vector<uint32_t> upload(static_cast<size_t>(w) * h);
    // The colour is written to empty pixels as well; only alpha varies. Coverage 200 under a tint
    // alpha of 128 gives 200 * 128 / 255 = 100.
    uint32_t* px = upload.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = ((cov.At(x, y) * a / 255) << 24) | rgb;
    SDL_UpdateTexture(tex, nullptr, upload.data(), w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Every texture is drawn pixel for pixel, so nothing is ever filtered.
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    Texture t;
    t.texture = tex;
    t.width = w;
    t.height = h;
    // A fresh number per texture, because SDL may hand out the address of a destroyed one again
    // and a new picture would then look like the old.
    t.id = nextId_++;
    t.place = bitmap.place;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    // Draw's eviction subtracts the same width * height * 4, so the two sums must be kept in step.
    textureBytes_ += bytes;
    ++made_;
    return textures_.Insert(key, t, bytes, frame_);
}

template <class Make>
const Render2D::Texture* Render2D::Tinted(const BitmapKey& key, Make make) {
    if (const Texture* t = textures_.Find(key, frame_)) return t;
    // A new tint of a known shape reuses its rasterised bitmap.
    BitmapKey plain = key;
    // Colour 0 stands for "untinted" in the coverage cache, so the same shape in three colours is
    // rasterised once and uploaded three times.
    plain.rgba = 0;
    const Bitmap* bitmap = bitmaps_.Find(plain, frame_);
    if (!bitmap) {
        Bitmap fresh;
        // A failure is not cached: `make` runs again the next time the item is drawn, which is why
        // the failing paths report through LogOnce.
        if (!make(fresh)) return nullptr;
        const size_t bytes = fresh.coverage.alpha.size();
        bitmap = bitmaps_.Insert(plain, std::move(fresh), bytes, frame_);
    }
    // Both caches evict after the last item is placed, so this bitmap, and the texture returned to
    // the caller, stay valid while Draw goes through its items.
    return Upload(key, *bitmap);
}

void Render2D::Place(const Texture& t, float x, float y) {
    Placed p;
    p.id = t.id;
    p.texture = t.texture;
    // The callers have already rounded x and y, so the casts lose nothing, and taking the size
    // from the texture keeps the copy 1:1.
    p.dst = SDL_Rect{static_cast<int>(x), static_cast<int>(y), t.width, t.height};
    if (!Intersect(p.dst, itemClip_, p.clip)) return;  // nothing of it on screen
    // The order of this list is the painting order, with later items on top.
    placing_.push_back(p);
}

void Render2D::Repaint(const SDL_Rect& area) {
    SDL_RenderSetClipRect(renderer_, &area);
    // Without blending the fill replaces the old pixels; a clear colour with alpha below 255 would
    // otherwise let them show through.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, drawnClear_.r, drawnClear_.g, drawnClear_.b, drawnClear_.a);
    SDL_RenderFillRect(renderer_, &area);
    SDL_Rect current = area;
    for (const Placed& p : drawn_) {
        SDL_Rect cut;
        // Drawing is confined to the overlap with the area, since pixels outside it are left from
        // earlier frames and must not be blended over a second time.
        if (!Intersect(p.clip, area, cut)) continue;
        // Neighbouring placements often share a clip, so the renderer is told just when it
        // changes.
        if (cut.x != current.x || cut.y != current.y || cut.w != current.w || cut.h != current.h) {
            SDL_RenderSetClipRect(renderer_, &cut);
            current = cut;
        }
        SDL_RenderCopy(renderer_, p.texture, nullptr, &p.dst);
    }
    repainted_ += static_cast<uint64_t>(Area(area));
}

bool Render2D::Draw(const DrawList& list) {
    // Cache entries touched from here on carry this number, which protects them from eviction at
    // the end of the frame.
    ++frame_;
    repainted_ = 0;
    SDL_GetRendererOutputSize(renderer_, &screenW_, &screenH_);
    const SDL_Rect screen{0, 0, screenW_, screenH_};
    placing_.clear();
    for (const DrawItem& item : list.items) {
        if (item.color.a == 0 || !Finite(item.corners)) continue;
        itemClip_ = screen;
        if (item.clip) {
            // Negated so that a clip with a NaN bound is skipped like an empty one.
            if (!(item.clipMax.x > item.clipMin.x && item.clipMax.y > item.clipMin.y)) continue;
            SDL_Rect r;
            // Rounds outwards so that partly covered pixels stay visible: 10.3 to 20.2 becomes x =
            // 10 with width 21 - 10 = 11.
            r.x = static_cast<int>(std::floor(item.clipMin.x));
            r.y = static_cast<int>(std::floor(item.clipMin.y));
            r.w = static_cast<int>(std::ceil(item.clipMax.x)) - r.x;
            r.h = static_cast<int>(std::ceil(item.clipMax.y)) - r.y;
            if (!Intersect(r, screen, itemClip_)) continue;
        }
        if (item.label)
            PlaceLabel(item);
        else if (item.picture)
            PlacePicture(item);
    }
    // Runs after placing and before painting. `drawn_` may now name destroyed textures, but it is
    // merely compared below and is replaced before Repaint draws from it.
    textures_.Evict(kMaxEntries, kMaxBytes, frame_, [this](Texture& t) {
        SDL_DestroyTexture(t.texture);
        textureBytes_ -= static_cast<size_t>(t.width) * t.height * 4;
    });
    bitmaps_.Evict(kMaxEntries, kMaxCoverageBytes, frame_, [](Bitmap&) {});

    // A different clear colour changes the background everywhere, and a different size leaves the
    // old pixels without meaning, so both rule out a partial repaint.
    const bool whole = full_ || !retained_ || screenW_ != drawnW_ || screenH_ != drawnH_ ||
                       Pack(list.clear) != Pack(drawnClear_);
    std::vector<SDL_Rect> damage;
    if (!whole) {
        // What changed: the placements that differ, before and after, as rectangles.
        const size_t n = placing_.size(), m = drawn_.size();
        // Cuts off the common start and end so that the comparison works on the middle. From A B C
        // D to A X C D, head is 1 and tail 2, leaving B against X. The tail's bounds keep it from
        // overlapping the head.
        size_t head = 0, tail = 0;
        while (head < n && head < m && placing_[head] == drawn_[head]) ++head;
        while (tail < n - head && tail < m - head && placing_[n - 1 - tail] == drawn_[m - 1 - tail])
            ++tail;
        if (n == m) {
            for (size_t i = head; i < n - tail; ++i)
                if (!(placing_[i] == drawn_[i])) {
                    // Both rectangles are needed: the new one to show the item, the old one to
                    // uncover what lay beneath it.
                    AddDamage(damage, placing_[i].clip);
                    AddDamage(damage, drawn_[i].clip);
                }
        } else {
            // Something came or went (a laid cell adds its link bars): what is in only one
            // of the frames is damage. Outside it every pixel is covered by placements
            // common to both, which is the same pixel as long as their order is the same.
            std::unordered_map<Placed, int, PlacedHash> left;
            // Counts instead of flags, because the same placement may be listed more than once.
            for (size_t i = head; i < m - tail; ++i) ++left[drawn_[i]];
            std::vector<const Placed*> keptNew, keptOld;
            std::unordered_map<Placed, int, PlacedHash> matched;
            for (size_t i = head; i < n - tail; ++i) {
                auto it = left.find(placing_[i]);
                if (it != left.end() && it->second > 0) {
                    --it->second;
                    ++matched[placing_[i]];
                    keptNew.push_back(&placing_[i]);
                } else {
                    AddDamage(damage, placing_[i].clip);
                }
            }
            // Filters the old list by the counts matched above, so both kept lists hold the same
            // placements equally often and can be compared index by index.
            for (size_t i = head; i < m - tail; ++i) {
                auto it = matched.find(drawn_[i]);
                if (it != matched.end() && it->second > 0) {
                    --it->second;
                    keptOld.push_back(&drawn_[i]);
                } else {
                    AddDamage(damage, drawn_[i].clip);
                }
            }
            bool sameOrder = true;
            for (size_t i = 0; i < keptNew.size() && sameOrder; ++i)
                sameOrder = *keptNew[i] == *keptOld[i];
            if (!sameOrder) {
                // Items that swapped places may overlap the other way round now, so what was kept
                // is damage as well.
                for (const Placed* p : keptNew) AddDamage(damage, p->clip);
                for (const Placed* p : keptOld) AddDamage(damage, p->clip);
            }
        }
        if (damage.empty()) return false;  // the frame on the target is this one
    } else if (!full_ && screenW_ == drawnW_ && screenH_ == drawnH_ &&
               Pack(list.clear) == Pack(drawnClear_) && placing_ == drawn_) {
        // An identical frame is not drawn again even when the target is not retained; `full_`
        // overrides this.
        return false;
    }
    // Must come before Repaint, which reads `drawn_` and `drawnClear_`. Swapping also keeps the
    // old list's memory for the next frame.
    drawn_.swap(placing_);
    drawnClear_ = list.clear;
    drawnW_ = screenW_;
    drawnH_ = screenH_;
    full_ = false;
    int64_t area = 0;
    for (const SDL_Rect& r : damage) area += Area(r);
    // On a 1000 x 800 screen the limit is 480000 changed pixels; above it one full pass replaces
    // the separate rectangles.
    if (whole || static_cast<double>(area) > kMaxPartialShare * static_cast<double>(Area(screen))) {
        damage.assign(1, screen);
    }
    for (const SDL_Rect& r : damage) {
        SDL_Rect cut;
        if (Intersect(r, screen, cut)) Repaint(cut);
    }
    // Lifts the clip left by the last Repaint, so that later drawing on this renderer is not cut
    // to it.
    SDL_RenderSetClipRect(renderer_, nullptr);
    return true;
}

bool Render2D::RasteriseUpright(const Picture& pic, int bw, int bh, Coverage& cov) {
    // False means a missing font or an unknown icon name, apart from sizes the callers already
    // rule out; the item is then not placed.
    switch (pic.kind) {
        case Picture::Kind::Text:
            return fonts_.RenderFitted(pic.text, pic.font, bw, bh, kPad, cov);
        case Picture::Kind::Icon:
            if (icons::Paint(pic.text, bw, bh, kPad, cov)) return true;
            LogOnce("render: no icon named \"" + Printable(pic.text) + "\"");
            return false;
        default:
            RasteriseShape(pic, bw, bh, kPad, cov);
            return true;
    }
}

namespace {
// Rounds to eighths of a pixel, 3.3 to 3.25, so that nearly equal turns share one cached bitmap.
float Quantise(float v) {
    return std::round(v * 8.0f) / 8.0f;
}

// Bilinear sample of a coverage bitmap at texel-centre coordinates (0,0 = first centre);
// outside the bitmap counts as empty.
float Sample(const Coverage& c, float x, float y) {
    float fx = std::floor(x), fy = std::floor(y);
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    float ax = x - fx, ay = y - fy;
    auto at = [&](int xx, int yy) -> float {
        if (xx < 0 || yy < 0 || xx >= c.width || yy >= c.height) return 0.0f;
        return static_cast<float>(c.At(xx, yy));
    };
    // Blends along x in the two nearest rows, then between the rows. Halfway between texels of 0
    // and 200 the result is 100; beyond the border it fades to 0.
    float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * ax;
    float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * ax;
    return top + (bottom - top) * ay;
}

int32_t Eighths(float v) {
    return static_cast<int32_t>(std::lround(v * 8.0f));
}
}  // namespace

void Render2D::PlacePicture(const DrawItem& item) {
    const Picture& pic = *item.picture;
    const Vec2* c = item.corners;
    // Corner 0 to 1 is the picture's width and 0 to 3 its height. A positive pixel size given by
    // the item takes precedence over the measured edges.
    float w = item.pixelWidth > 0 ? item.pixelWidth : (c[1] - c[0]).Length();
    float h = item.pixelHeight > 0 ? item.pixelHeight : (c[3] - c[0]).Length();
    // Written so that NaN fails too. From half a pixel up, BucketSize rounds to at least 1.
    if (!(w >= 0.5f && h >= 0.5f) || !std::isfinite(w) || !std::isfinite(h)) return;
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x), maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y), maxY = std::max(maxY, c[i].y);
    }
    if (maxX < -2 || maxY < -2 || minX > static_cast<float>(screenW_) + 2 ||
        minY > static_cast<float>(screenH_) + 2)
        return;  // off screen: never rasterise what nobody sees
    const int bw = BucketSize(w), bh = BucketSize(h);
    BitmapKey key;
    key.kind = static_cast<uint8_t>(pic.kind);
    key.font = static_cast<uint8_t>(pic.font);
    key.radius = pic.radius;
    key.thickness = pic.thickness;
    key.softness = pic.softness;
    key.width = bw;
    key.height = bh;
    key.rgba = Pack(item.color);
    key.text = pic.text;
    // Besides turned quads this rules out mirrored ones, whose edges run left or up; both take the
    // resampling path below.
    const bool upright = std::abs(c[0].y - c[1].y) < 1e-3f && std::abs(c[0].x - c[3].x) < 1e-3f &&
                         c[1].x > c[0].x && c[3].y > c[0].y;
    if (upright) {
        // Pixel for pixel: the bitmap lands on whole pixels, as crisp as it was drawn.
        key.type = 'P';
        const Texture* t =
            Tinted(key, [&](Bitmap& out) { return RasteriseUpright(pic, bw, bh, out.coverage); });
        if (!t) return;
        // Centres the rounded size on the quad. From x = 10.2 to 30.4 the width is 20 and the
        // centre 20.3, so the picture starts at 10 and the bitmap, with its border, at 9.
        float x0 = std::round((c[0].x + c[2].x) * 0.5f - static_cast<float>(bw) * 0.5f) - kPad;
        float y0 = std::round((c[0].y + c[2].y) * 0.5f - static_cast<float>(bh) * 0.5f) - kPad;
        Place(*t, x0, y0);
        return;
    }
    // Turned or mirrored: the upright bitmap is resampled into a screen-aligned one, so
    // the texture is still drawn 1:1. Renderers that cannot filter a rotated quad (the
    // software one) then show the same smooth edge as those that can.
    const float baseX = std::floor(c[0].x), baseY = std::floor(c[0].y);
    // The whole-pixel part of the position stays out of the key, so a turned picture that moves by
    // whole pixels reuses its texture. The bitmap is computed from the rounded values, which makes
    // it match the key exactly.
    const Vec2 f{Quantise(c[0].x - baseX), Quantise(c[0].y - baseY)};
    const Vec2 e1{Quantise(c[1].x - c[0].x), Quantise(c[1].y - c[0].y)};
    const Vec2 e3{Quantise(c[3].x - c[0].x), Quantise(c[3].y - c[0].y)};
    // The signed area spanned by the two edges; near zero the quad has collapsed to a line and the
    // inverse below does not exist.
    const float det = e1.x * e3.y - e1.y * e3.x;
    if (std::abs(det) < 1e-4f) return;
    key.type = 'R';
    const float quad[6] = {f.x, f.y, e1.x, e1.y, e3.x, e3.y};
    for (int i = 0; i < 6; ++i) key.geometry[i] = Eighths(quad[i]);
    // Local frame: origin at (baseX, baseY); the quad's corners, padded by a pixel.
    const float pu = static_cast<float>(kPad) / static_cast<float>(bw);
    // The border in units of the quad's edges: for a bitmap 20 wide `pu` is 0.05, so u runs from
    // -0.05 to 1.05 and the rim fits in the bounds.
    const float pv = static_cast<float>(kPad) / static_cast<float>(bh);
    float lx0 = 1e9f, ly0 = 1e9f, lx1 = -1e9f, ly1 = -1e9f;
    for (float u : {-pu, 1 + pu})
        for (float v : {-pv, 1 + pv}) {
            Vec2 p = f + e1 * u + e3 * v;
            lx0 = std::min(lx0, p.x), ly0 = std::min(ly0, p.y);
            lx1 = std::max(lx1, p.x), ly1 = std::max(ly1, p.y);
        }
    const int ox = static_cast<int>(std::floor(lx0)), oy = static_cast<int>(std::floor(ly0));
    const int tw = std::min(static_cast<int>(std::ceil(lx1)) - ox, maxTexture_);
    const int th = std::min(static_cast<int>(std::ceil(ly1)) - oy, maxTexture_);
    if (tw <= 0 || th <= 0) return;
    const Texture* t = Tinted(key, [&](Bitmap& out) {
        // The upright bitmap is temporary; the coverage cache stores the turned result.
        Coverage up;
        if (!RasteriseUpright(pic, bw, bh, up)) return false;
        Coverage& rot = out.coverage;
        rot.width = tw;
        rot.height = th;
        rot.alpha.assign(static_cast<size_t>(tw) * th, 0);
        const float inv = 1.0f / det;
        for (int y = 0; y < th; ++y) {
            for (int x = 0; x < tw; ++x) {
                // Screen point relative to corner 0, into the quad's (u, v).
                float sx = static_cast<float>(ox + x) + 0.5f - f.x;
                float sy = static_cast<float>(oy + y) + 0.5f - f.y;
                // Solves s = u * e1 + v * e3. For a quarter turn with e1 = (0, 20) and e3 = (-10,
                // 0) the determinant is 200, and the point (-5, 10) gives u = v = 0.5, the
                // picture's middle.
                float u = (sx * e3.y - sy * e3.x) * inv;
                float v = (e1.x * sy - e1.y * sx) * inv;
                // Steps over the border, then shifts by half a texel because Sample counts from
                // texel centres: u = 0.5 with width 20 gives 10.5, the middle of the 22 columns.
                float tx = static_cast<float>(kPad) + u * static_cast<float>(bw) - 0.5f;
                float ty = static_cast<float>(kPad) + v * static_cast<float>(bh) - 0.5f;
                rot.alpha[static_cast<size_t>(y) * tw + x] =
                    static_cast<uint8_t>(std::lround(std::clamp(Sample(up, tx, ty), 0.0f, 255.0f)));
            }
        }
        return true;
    });
    if (!t) return;
    Place(*t, baseX + static_cast<float>(ox), baseY + static_cast<float>(oy));
}

void Render2D::PlaceLabel(const DrawItem& item) {
    const Label& label = *item.label;
    float px = item.labelPixelSize;
    if (!(px >= 1.0f) || !std::isfinite(px)) return;
    px = std::min(std::round(px * 4.0f) / 4.0f, 1024.0f);  // quarter-pixel steps
    BitmapKey key;
    key.type = 'L';
    key.font = static_cast<uint8_t>(label.font);
    key.align = static_cast<uint8_t>(label.align);
    key.lineSpacing = label.lineSpacing;
    // The size enters the key as whole quarter pixels, with no rounding left to do: 13.3 became
    // 13.25 above and is stored as 53.
    key.width = static_cast<int32_t>(px * 4.0f);
    key.rgba = Pack(item.color);
    key.text = label.text;
    const Texture* t = Tinted(key, [&](Bitmap& out) {
        TextBitmap bmp;
        if (!fonts_.RenderBlock(label.text, label.font, px, label.align, label.lineSpacing, bmp)) {
            if (!fonts_.Has(label.font)) LogOnce("render: labels in a missing font are not drawn");
            return false;
        }
        out.coverage = std::move(bmp.coverage);
        // Kept with the bitmap and copied to its textures, so a cached label can be placed without
        // laying out its text again.
        out.place = {bmp.originX, bmp.originY, bmp.blockWidth, bmp.blockHeight};
        return true;
    });
    if (!t) return;
    const Placement& at = t->place;
    const Vec2* c = item.corners;
    // Labels are not turned: the box is read from the x extent of the top edge and the y extent of
    // the left one.
    const float boxW = c[1].x - c[0].x, boxH = c[3].y - c[0].y;
    float bx, by;
    if (boxW < 0.5f && boxH < 0.5f) {
        // A point: the block is centred on it.
        bx = c[0].x - at.blockWidth * 0.5f;
        by = c[0].y - at.blockHeight * 0.5f;
    } else {
        // Aligns by the text's advance width, not its ink. In a box from 100 to 300, a block 80
        // wide starts at 100, 160 or 220.
        bx = label.align == Align::Left     ? c[0].x
             : label.align == Align::Center ? c[0].x + (boxW - at.blockWidth) * 0.5f
                                            : c[1].x - at.blockWidth;
        by = c[0].y + (boxH - at.blockHeight) * 0.5f;
    }
    // The origin leads from the block's corner to the bitmap's, which is usually up and left of
    // it. Rounding puts the bitmap on whole pixels.
    const float x0 = std::round(bx + at.originX), y0 = std::round(by + at.originY);
    const float x1 = x0 + static_cast<float>(t->width), y1 = y0 + static_cast<float>(t->height);
    // Tested this late because the label's extent is known once its texture exists.
    if (x1 < 0 || y1 < 0 || x0 > static_cast<float>(screenW_) || y0 > static_cast<float>(screenH_))
        return;
    Place(*t, x0, y0);
}

bool Render2D::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    width = height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) {
        log_.Write(std::string("screenshot: no output size: ") + SDL_GetError());
        return false;
    }
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    // RGBA32 means the bytes R, G, B, A in memory on any machine, as WritePng expects. If reading
    // fails, the size is already set and the buffer filled with zeros, so callers must go by the
    // return value.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) !=
        0) {
        log_.Write(std::string("screenshot: cannot read pixels: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
