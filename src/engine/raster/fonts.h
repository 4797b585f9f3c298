#pragma once
// Text laid out and rasterised on the CPU with stb_truetype: a font set of two faces
// (regular and bold), text blocks of aligned lines, and short texts fitted into a box.
// Which font files the faces are is the caller's (the game's theme names them).
#include <memory>
#include <string>

#include "engine/picture.h"
#include "engine/raster/coverage.h"

namespace engine {

class Log;

// A text block laid out and rasterised: the bitmap plus where it sits relative to the
// block's own box (left edge of the widest line, top of the first line box).
struct TextBitmap {
    Coverage coverage;
    float originX = 0;  // bitmap's top-left relative to the block box
    float originY = 0;
    float blockWidth = 0;   // widest line's advance
    float blockHeight = 0;  // first line box plus the line steps
};

// The font files of the two faces.
struct FontFiles {
    std::string regular;
    std::string bold;
    // The same files in `folder` (file names joined to it).
    FontFiles In(const std::string& folder) const {
        return {folder + "/" + regular, folder + "/" + bold};
    }
};

enum class Align;

class FontSet {
  public:
    // Loads the two faces from their files. A face that does not load is reported once in
    // the log; text in it is then not drawn.
    FontSet(const FontFiles& paths, Log& log);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    bool Has(FontStyle style) const;
    // Lines split at "\n", each aligned inside the block; `pixelSize` is the font's em
    // size in pixels (a cap height comes out near 0.7 of it), consecutive baselines
    // `lineSpacing` em apart; the block's height is the first line box (ascent to
    // descent) plus the steps. Invalid UTF-8 shows as U+FFFD (or "?" where the face lacks it).
    bool RenderBlock(const std::string& utf8, FontStyle style, float pixelSize, Align align,
                     float lineSpacing, TextBitmap& out) const;
    // A short text fitted into a width x height rect (with `pad` transparent pixels
    // around it): its ink box scaled to the rect's height, narrower if it would overflow
    // the width, and centred by its ink, so digits sit in the middle of a dot.
    bool RenderFitted(const std::string& utf8, FontStyle style, int width, int height, int pad,
                      Coverage& out) const;
    // For placing a block by its text line: the first baseline below the block's top, and
    // the height of a capital letter, in pixels at `pixelSize`. Zero for a missing face.
    float Baseline(FontStyle style, float pixelSize) const;
    float CapHeight(FontStyle style, float pixelSize) const;

  private:
    struct Face;
    std::unique_ptr<Face> faces_[2];
};

}  // namespace engine
