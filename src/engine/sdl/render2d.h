#pragma once
// Draws an engine::DrawList on an SDL_Renderer. Shared by the window and the headless
// twin, so a headless screenshot is the frame the window shows.
//
// Every picture is rasterised on the CPU at the pixel size it is drawn at (shapes by
// analytic coverage, text with stb_truetype, icons by the icon painter) into a coverage
// bitmap, kept untinted; each tint it is drawn in becomes a texture of its own whose RGB
// is the item's colour and whose alpha is coverage times the item's alpha. Textures
// therefore carry straight alpha with constant RGB, which makes straight and
// premultiplied blending identical at the edges: no dark fringes on the light background.
// And no texture is ever drawn with a colour or alpha modulation: the software renderer's
// per-pixel modulate-and-blend is by far the most expensive thing it does, its plain
// alpha blend into the window's pixel format is fast.
//
// Frames are drawn over the previous one: the placements of a frame (which texture,
// where, clipped how) are compared with the last frame's, and where the target keeps its
// pixels only the rectangles around what changed are cleared and repainted.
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
#include <string_view>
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

// What a cached bitmap is: the picture (or label) it shows, at which pixel size, turn and
// tint. Built per item per frame, so it costs no allocation: the text is a view into the
// picture or label (or, for a stored key, into the cache entry that owns a copy).
struct BitmapKey {
    char type = 0;  // 'P' upright picture, 'R' turned picture, 'L' label
    uint8_t kind = 0, font = 0, align = 0;
    float radius = 0, thickness = 0, softness = 0, lineSpacing = 0;
    int32_t width = 0, height = 0;  // bitmap size (labels: quarter pixels of the line box)
    int32_t geometry[6] = {0, 0, 0, 0, 0, 0};  // turned: the quad in eighths of a pixel
    uint32_t rgba = 0;                         // the tint baked into the texture
    std::string_view text;
    bool operator==(const BitmapKey& o) const;
};
struct BitmapKeyHash {
    size_t operator()(const BitmapKey& k) const;
};

class Render2D {
  public:
    Render2D(SDL_Renderer* renderer, const std::string& assetDir, Log& log);
    ~Render2D();
    Render2D(const Render2D&) = delete;
    Render2D& operator=(const Render2D&) = delete;

    // Draws the list over what the last call drew. False when the frame would be the one
    // already drawn (nothing to present). Where the target keeps its pixels between frames
    // (the software renderer), only the places where something changed are repainted.
    bool Draw(const DrawList& list);
    // The next Draw repaints everything (the target's pixels were lost or replaced).
    void Invalidate() { drawn_.clear(), full_ = true; }
    // The current render target as RGBA8 bytes (call before presenting).
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Forgets every texture (a lost device, a renderer swap).
    void ClearCaches();

    size_t cachedTextures() const { return textures_.size(); }
    size_t cachedBytes() const { return textureBytes_; }
    // Textures made since construction: tells a test whether a frame hit the cache.
    uint64_t texturesMade() const { return made_; }
    // Pixels repainted by the last Draw (the whole screen, a part of it, or none).
    uint64_t lastRepaintedPixels() const { return repainted_; }

    // Cache limits: least recently used textures beyond either are released, never one
    // that the current frame draws. Untinted bitmaps are kept within kMaxCoverageBytes.
    static constexpr size_t kMaxEntries = 512;
    static constexpr size_t kMaxBytes = 64u << 20;
    static constexpr size_t kMaxCoverageBytes = 8u << 20;

  private:
    // Labels: where the bitmap sits relative to the text block.
    struct Placement {
        float originX = 0, originY = 0, blockWidth = 0, blockHeight = 0;
    };
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t id = 0;  // unique for the life of the renderer
        Placement place;
    };
    struct Bitmap {
        Coverage coverage;
        Placement place;
    };
    // A least-recently-used map whose keys view text owned by their own entries.
    template <class V>
    class Cache {
      public:
        struct Entry {
            BitmapKey key;
            std::string text;
            V value;
            size_t bytes = 0;
            uint64_t lastFrame = 0;
        };
        V* Find(const BitmapKey& key, uint64_t frame);
        V* Insert(const BitmapKey& key, V value, size_t bytes, uint64_t frame);
        // Drops the oldest entries beyond the limits, never one used in `frame`.
        template <class Release>
        void Evict(size_t maxEntries, size_t maxBytes, uint64_t frame, Release release);
        template <class Release>
        void Clear(Release release);
        size_t size() const { return lru_.size(); }
        size_t bytes() const { return bytes_; }

      private:
        std::list<Entry> lru_;
        std::unordered_map<BitmapKey, typename std::list<Entry>::iterator, BitmapKeyHash> index_;
        size_t bytes_ = 0;
    };
    // One texture put on screen this frame: what and where. Two frames with the same
    // placements have the same pixels.
    struct Placed {
        uint64_t id;
        SDL_Texture* texture;
        SDL_Rect dst;
        SDL_Rect clip;  // already cut to the screen
        bool operator==(const Placed& o) const {
            return id == o.id && dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w &&
                   dst.h == o.dst.h && clip.x == o.clip.x && clip.y == o.clip.y &&
                   clip.w == o.clip.w && clip.h == o.clip.h;
        }
    };
    struct PlacedHash {
        size_t operator()(const Placed& p) const;
    };

    void PlacePicture(const DrawItem& item);
    void PlaceLabel(const DrawItem& item);
    // The tinted texture for `key`, made from the untinted bitmap that `make` rasterises.
    template <class Make>
    const Texture* Tinted(const BitmapKey& key, Make make);
    const Texture* Upload(const BitmapKey& key, const Bitmap& bitmap);
    bool RasteriseUpright(const Picture& picture, int width, int height, Coverage& out);
    void Place(const Texture& t, float x, float y);
    void Repaint(const SDL_Rect& area);
    int BucketSize(float pixels) const;
    void LogOnce(const std::string& line);

    SDL_Renderer* renderer_;
    Log& log_;
    FontSet fonts_;
    int maxTexture_ = 4096;
    int screenW_ = 0, screenH_ = 0;
    uint64_t frame_ = 0;
    uint64_t made_ = 0;
    uint64_t nextId_ = 1;
    uint64_t repainted_ = 0;
    size_t textureBytes_ = 0;
    Cache<Texture> textures_;
    Cache<Bitmap> bitmaps_;
    // The frame being built and the one on the target; what the target shows beyond them.
    std::vector<Placed> placing_, drawn_;
    Color drawnClear_{0, 0, 0, 0};
    int drawnW_ = 0, drawnH_ = 0;
    bool retained_ = false;  // the target keeps its pixels between frames
    bool full_ = true;
    SDL_Rect itemClip_{0, 0, 0, 0};
    std::vector<std::string> logged_;
};

}  // namespace engine
