/*
 * Loads a regular and a bold face from disk and turns UTF-8 text into 8-bit coverage bitmaps. Both
 * render methods take the same path: the text is decoded, SplitLines turns it into glyph indices,
 * LayoutLine gives each glyph a pen position, and DrawGlyph composites it into the bitmap.
 * RenderBlock lays out in pixels and measures the ink before it sizes its bitmap, while
 * RenderFitted lays out in font units and derives the scale from the ink. The faces are set up in
 * the constructor alone, and a slot left null there makes the other methods return false or zero.
 */
#include "engine/raster/fonts.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/raster/utf8.h"

// The stb_truetype implementation lives here, private to this file's object.
#include "engine/raster/stb_quiet_begin.h"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

// `info` keeps a pointer into `data`, so the bytes must stay where they are for as long as the
// face is used.
struct FontSet::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    // Font units, with y up: `descent` is negative for a face that reaches below the baseline.
    int ascent = 0, descent = 0, lineGap = 0;
    int fallback = 0;  // glyph for characters the face lacks

    // stb answers 0 for a character the face lacks. When the face has no fallback either, the
    // result stays 0, the font's own missing-glyph shape.
    int Glyph(char32_t cp) const {
        int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        return g != 0 ? g : fallback;
    }
    // A size is the em size, as in every text tool a designer uses; the line box (ascent
    // to descent) is taller than that, 1.25 em for our faces.
    float Scale(float em) const { return stbtt_ScaleForMappingEmToPixels(&info, em); }
    // Subtracting the negative descent adds the two parts: 800 and -200 give a box of 1000 units,
    // then scaled to pixels.
    float LineBox(float em) const { return static_cast<float>(ascent - descent) * Scale(em); }
};

namespace {

struct PlacedGlyph {
    int glyph;
    float x;  // pen position in pixels from the line's start
};

// Lays out one line: glyphs with kerning, returns the advance in pixels.
float LayoutLine(const stbtt_fontinfo& info, const std::vector<int>& glyphs, float scale,
                 std::vector<PlacedGlyph>& out) {
    // Each glyph is recorded at the pen before its own advance is added; kerning then shifts only
    // the glyphs after it. With advances 500 and 600, kerning -50 and scale 0.02, the second glyph
    // sits at 10 - 1 = 9 and the line's advance is 21.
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
    // Splits the origin into a whole pixel and a fraction that stb rasterises with. Floor keeps
    // the fraction in 0..1 left of zero too: -0.25 becomes pixel -1 and fraction 0.75.
    float fx = std::floor(ox), fy = std::floor(oy);
    float sx = ox - fx, sy = oy - fy;
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale, scale, sx, sy, &x0, &y0, &x1, &y1);
    int gw = x1 - x0, gh = y1 - y0;
    // Spaces have an empty box and stop here; the upper limit keeps a huge glyph from sizing the
    // scratch buffer.
    if (gw <= 0 || gh <= 0 || gw > 8192 || gh > 8192) return;
    int bx = static_cast<int>(fx) + x0, by = static_cast<int>(fy) + y0;
    if (bx >= dst.width || by >= dst.height || bx + gw <= 0 || by + gh <= 0) return;
    // The buffer is shared by all glyphs of one render call, so its memory is reused; it is
    // cleared and resized for each glyph.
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
            // Two half-covered pixels of 128 combine to 128 + 128 - 64 = 192, and a full 255 stays
            // 255 whatever is added.
            uint8_t& a = dst.alpha[static_cast<size_t>(ty) * dst.width + tx];
            // "Over": overlapping glyphs (kerned pairs) never exceed full coverage.
            a = static_cast<uint8_t>(a + g - (a * g + 127) / 255);
        }
    }
}

// Limits each side of a block's bitmap, so one block takes at most 64 MiB of coverage. Ink beyond
// the limit is clipped by the bounds tests in DrawGlyph.
constexpr int kMaxBitmapSide = 8192;

}  // namespace

FontSet::FontSet(const FontFiles& paths, Log& log) {
    // The faces load independently: a failure leaves that style's slot null and goes on to the
    // next one. The style's integer value is the index into `faces_`.
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
        const std::string& path = style == FontStyle::Bold ? paths.bold : paths.regular;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            log.Write("text: cannot open font " + path + ": text in this face is not drawn");
            continue;
        }
        auto face = std::make_unique<Face>();
        face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        face->data.shrink_to_fit();  // the read grew it by doubling; keep only the file
        // Anything shorter than the 12-byte header of a font file is turned away before stb reads
        // it.
        int offset =
            face->data.size() >= 12 ? stbtt_GetFontOffsetForIndex(face->data.data(), 0) : -1;
        if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
            log.Write("text: " + path + " is not a TrueType font: text in this face is not drawn");
            continue;
        }
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
        // Keeps out a face whose line box would be zero or negative, since LineBox and the block
        // height build on it.
        if (face->ascent - face->descent <= 0) {
            log.Write("text: " + path + " has no usable line metrics");
            continue;
        }
        face->fallback = stbtt_FindGlyphIndex(&face->info, 0xFFFD);
        if (!face->fallback) face->fallback = stbtt_FindGlyphIndex(&face->info, '?');
        // Moving the pointer leaves the Face itself in place, so `info` still points at valid
        // bytes.
        faces_[static_cast<int>(style)] = std::move(face);
    }
}

// Defined here because destroying the unique_ptrs needs the complete Face type, which the header
// only declares.
FontSet::~FontSet() = default;

bool FontSet::Has(FontStyle style) const {
    return faces_[static_cast<int>(style)] != nullptr;
}

namespace {
// Glyphs of each line: "\n" splits, other control characters are dropped, tabs are spaces.
template <class GlyphOf>
std::vector<std::vector<int>> SplitLines(const std::vector<char32_t>& cps, GlyphOf glyphOf) {
    // Starts with one line, so empty text still has a line box and `lines.size() - 1` in
    // RenderBlock cannot wrap. A trailing "\n" adds an empty last line, and "\r\n" acts as "\n"
    // because the "\r" is dropped.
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
    out = TextBitmap{};
    const Face* face = faces_[static_cast<int>(style)].get();
    // Written as a negated comparison so that a NaN size is refused as well.
    if (!face || !(pixelSize > 0)) return false;
    const float scale = face->Scale(pixelSize);
    const float lineBox = face->LineBox(pixelSize);
    const float step = pixelSize * (std::isfinite(lineSpacing) ? lineSpacing : 1.0f);
    auto lines = SplitLines(DecodeUtf8(utf8), [&](char32_t cp) { return face->Glyph(cp); });

    std::vector<std::vector<PlacedGlyph>> placed(lines.size());
    std::vector<float> advance(lines.size());
    float blockW = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        advance[i] = LayoutLine(face->info, lines[i], scale, placed[i]);
        blockW = std::max(blockW, advance[i]);
    }
    // The first line counts with its whole box, each further one with a step: at 20 px, spacing
    // 1.2 and a line box of 25, three lines are 25 + 2 * 24 = 73 high.
    const float blockH = lineBox + static_cast<float>(lines.size() - 1) * step;
    // Shift each line for its alignment, put baselines on whole pixels (crisp stems),
    // and measure the ink so that nothing that overhangs the box is cut.
    std::vector<float> baseline(lines.size());
    // Starting from the block's own box means the bitmap covers at least that box, even for blank
    // text; ink can only widen it.
    float minX = 0, minY = 0, maxX = blockW, maxY = blockH;
    for (size_t i = 0; i < lines.size(); ++i) {
        // In a block 100 wide, a line of 60 moves by 20 when centred and by 40 when right-aligned;
        // the widest line does not move.
        float shift = align == Align::Left     ? 0.0f
                      : align == Align::Center ? (blockW - advance[i]) * 0.5f
                                               : blockW - advance[i];
        // Each baseline is rounded from its exact position, not from the previous rounded one, so
        // errors do not add up: 20, 44.4 and 68.8 become 20, 44 and 69.
        baseline[i] =
            std::round(static_cast<float>(face->ascent) * scale + static_cast<float>(i) * step);
        for (auto& g : placed[i]) {
            g.x += shift;
            int x0, y0, x1, y1;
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
    // One spare pixel is left on each side. Ink from -2.3 to 50.2 gives an origin of -4 and a
    // width of 51 + 1 + 4 = 56.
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
    // `ox` and `oy` are whole numbers, so moving the glyphs into the bitmap keeps the subpixel
    // fractions they were measured with.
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
    std::vector<int> glyphs;
    // The lines are joined into one, so a "\n" in a fitted text simply disappears.
    for (const auto& line :
         SplitLines(DecodeUtf8(utf8), [&](char32_t cp) { return face->Glyph(cp); }))
        glyphs.insert(glyphs.end(), line.begin(), line.end());
    // Ink box in font units (y up) at scale 1.
    std::vector<PlacedGlyph> placed;
    LayoutLine(face->info, glyphs, 1.0f, placed);
    // An inverted box: the first glyph with ink replaces all four bounds, and with no ink it stays
    // inverted, which the test after the loop detects.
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
    if (x1 <= x0 || y1 <= y0) return true;  // only spaces: nothing to draw
    // The tighter direction decides: ink of 1400 by 700 units in a 28 x 28 rect gets min(0.04,
    // 0.02) = 0.02 and comes out 28 x 14.
    const float scale =
        std::min(static_cast<float>(height) / (y1 - y0), static_cast<float>(width) / (x1 - x0));
    const float cx = static_cast<float>(out.width) * 0.5f;
    const float cy = static_cast<float>(out.height) * 0.5f;
    const float inkCx = (x0 + x1) * 0.5f, inkCy = (y0 + y1) * 0.5f;
    std::vector<unsigned char> scratch;
    // Font y runs up and bitmap y down, so the baseline goes below the centre by the ink centre's
    // height: 350 units at 0.02 put it 7 px lower.
    for (const auto& g : placed)
        DrawGlyph(face->info, g.glyph, scale, cx + (g.x - inkCx) * scale, cy + inkCy * scale, out,
                  scratch);
    return true;
}

float FontSet::Baseline(FontStyle style, float pixelSize) const {
    const Face* face = faces_[static_cast<int>(style)].get();
    if (!face || !(pixelSize > 0)) return 0;
    // Must round exactly as RenderBlock does for its first line, or blocks placed by this value
    // sit off their baseline.
    return std::round(static_cast<float>(face->ascent) * face->Scale(pixelSize));
}

float FontSet::CapHeight(FontStyle style, float pixelSize) const {
    const Face* face = faces_[static_cast<int>(style)].get();
    if (!face || !(pixelSize > 0)) return 0;
    int x0, y0, x1, y1;
    // Measures the outline of "H", or of the fallback glyph if the face lacks it. Unlike Baseline,
    // the result is not rounded.
    if (!stbtt_GetGlyphBox(&face->info, face->Glyph('H'), &x0, &y0, &x1, &y1)) return 0;
    return static_cast<float>(y1 - y0) * face->Scale(pixelSize);
}

}  // namespace engine
