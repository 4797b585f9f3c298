#pragma once
// Draws an engine::DrawList on an SDL_Renderer. Shared by the window and the headless
// twin, so a headless screenshot is the frame the window shows.
//
// Every picture is rasterised on the CPU at the pixel size it is drawn at (shapes by
// analytic coverage, text with stb_truetype, icons by the icon painter) into a white
// texture whose alpha is the coverage; the item's colour tints it through colour
// and alpha modulation. Textures therefore carry straight alpha with constant white RGB,
// which makes straight and premultiplied blending identical at the edges: no dark
// fringes on the light background.
//
// Every texture is drawn 1:1 onto whole pixels: upright pictures are rasterised at their
// drawn size, turned or mirrored ones are resampled (bilinear) from the upright bitmap
// into a screen-aligned one. So the software renderer, which cannot filter, shows the
// same smooth edges as a GPU, and the headless frame is reproducible to the pixel.
#include <SDL.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/picture.h"

namespace engine {

class Log;

// A CPU-side coverage bitmap: one byte per pixel, 0 transparent .. 255 covered.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
    uint8_t At(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }
};

// A text block laid out and rasterised: the bitmap plus where it sits relative to the
// block's own box (left edge of the widest line, top of the first line box).
struct TextBitmap {
    Coverage coverage;
    float originX = 0;  // bitmap's top-left relative to the block box
    float originY = 0;
    float blockWidth = 0;   // widest line's advance
    float blockHeight = 0;  // first line box plus the line steps
};

// Text shaping and rasterising with the two bundled faces. No SDL in here.
class FontSet {
  public:
    // Loads Quicksand-Regular.ttf and Quicksand-Bold.ttf from `assetDir`/fonts. A face
    // that does not load is reported once in the log; text in it is then not drawn.
    FontSet(const std::string& assetDir, Log& log);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    bool Has(FontStyle style) const;
    // Lines split at "\n", each aligned inside the block; `pixelSize` is the height of a
    // line box (stb_truetype's pixel height), consecutive baselines `lineSpacing` line
    // boxes apart. Invalid UTF-8 shows as U+FFFD (or "?" where the face lacks it).
    bool RenderBlock(const std::string& utf8, FontStyle style, float pixelSize, Align align,
                     float lineSpacing, TextBitmap& out) const;
    // A short text fitted into a width x height rect (with `pad` transparent pixels
    // around it): its ink box scaled to the rect's height, narrower if it would overflow
    // the width, and centred by its ink, so digits sit in the middle of a dot.
    bool RenderFitted(const std::string& utf8, FontStyle style, int width, int height, int pad,
                      Coverage& out) const;

  private:
    struct Face;
    std::unique_ptr<Face> faces_[2];
};

// Decodes UTF-8 into code points; every malformed byte becomes U+FFFD.
std::vector<char32_t> DecodeUtf8(const std::string& text);

// Shapes (Circle, Ring, RoundRect, SoftShadow) rasterised into a width x height bitmap
// with `pad` transparent pixels on every side (the shape fills the inner rect).
void RasteriseShape(const Picture& picture, int width, int height, int pad, Coverage& out);

// Writes RGBA8 pixels as a PNG. False (with a log line) on failure.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, Log& log);

class Render2D {
  public:
    Render2D(SDL_Renderer* renderer, const std::string& assetDir, Log& log);
    ~Render2D();
    Render2D(const Render2D&) = delete;
    Render2D& operator=(const Render2D&) = delete;

    // Clears to the list's background and draws every item; does not present.
    void Draw(const DrawList& list);
    // The current render target as RGBA8 bytes (call before presenting).
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Forgets every texture (a lost device, a renderer swap).
    void ClearCaches();

    size_t cachedTextures() const { return lru_.size(); }
    size_t cachedBytes() const { return bytes_; }
    // Textures made since construction: tells a test whether a frame hit the cache.
    uint64_t texturesMade() const { return made_; }

    // Cache limits: least recently used textures beyond either are released, never one
    // that the current frame draws.
    static constexpr size_t kMaxEntries = 512;
    static constexpr size_t kMaxBytes = 64u << 20;

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        size_t bytes = 0;
        uint64_t lastFrame = 0;
        // Labels: where the bitmap sits relative to the text block.
        float originX = 0, originY = 0, blockWidth = 0, blockHeight = 0;
    };
    using Lru = std::list<std::pair<std::string, Entry>>;

    void DrawPicture(const DrawItem& item);
    void DrawLabel(const DrawItem& item);
    Entry* Find(const std::string& key);
    Entry* Insert(const std::string& key, const Coverage& coverage);
    bool RasteriseUpright(const Picture& picture, int width, int height, Coverage& out);
    void Evict();
    void Blit(const Entry& entry, float x, float y, Color color);
    void ApplyClip(const DrawItem& item);
    int BucketSize(float pixels) const;
    void LogOnce(const std::string& line);

    SDL_Renderer* renderer_;
    Log& log_;
    FontSet fonts_;
    int maxTexture_ = 4096;
    int screenW_ = 0, screenH_ = 0;
    uint64_t frame_ = 0;
    uint64_t made_ = 0;
    size_t bytes_ = 0;
    Lru lru_;
    std::unordered_map<std::string, Lru::iterator> index_;
    bool clipOn_ = false;
    SDL_Rect clip_{0, 0, 0, 0};
    std::vector<std::string> logged_;
    std::vector<uint8_t> upload_;
};

}  // namespace engine
