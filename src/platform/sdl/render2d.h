#pragma once
// Draws an engine::DrawList on an SDL_Renderer. Shared by the window and the headless
// twin, so a headless screenshot is the frame the window shows.
//
// Every picture is rasterised on the CPU by the raster library (engine/raster: shapes by
// analytic coverage, text with stb_truetype, icons by the theme's icon painter) at the
// pixel size it is drawn at, into a coverage bitmap kept untinted; a texture is that
// coverage in the item's colour at the colour's own alpha, one per picture, size and
// colour. A fade is not a new texture: the cached one is drawn with an alpha modulation
// while it fades (the software renderer's slower modulate-and-blend, paid only by what is
// fading), and at rest with the plain alpha blend, which SDL does fast. Textures carry
// straight alpha with constant RGB, which makes straight and premultiplied blending
// identical at the edges: no dark fringes on the light background.
// Upright rectangles with square corners are no texture at all but a filled rectangle,
// opaque or blended, so a full-screen veil or cover costs a fill, whatever its alpha.
// A picture larger than the window is rasterised only where it shows.
//
// Frames are drawn over the previous one: the placements of a frame (which texture,
// where, clipped how) are compared with the last frame's, and where the target keeps its
// pixels only the rectangles around what changed are cleared and repainted.
//
// Where the target is plain memory (the software renderer's window surface, the headless
// surface) the frame is composed here instead of by SDL's blitter: a texture is kept as
// each row's opaque and edge runs and the edges' alphas (its colour is one), so a repaint
// skips what is transparent, fills what is opaque and blends only the edges, band by band
// in a buffer that stays in the cache, then writes the band out once. The arithmetic is
// SDL's own, so both paths give the same pixels.
//
// Every texture is drawn 1:1 onto whole pixels: upright pictures are rasterised at their
// drawn size, turned or mirrored ones are resampled (bilinear) from the upright bitmap
// into a screen-aligned one. So the software renderer, which cannot filter, shows the
// same smooth edges as a GPU, and the headless frame is reproducible to the pixel.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/picture.h"
#include "engine/raster/coverage.h"
#include "engine/raster/draw_kit.h"
#include "engine/raster/fonts.h"

namespace engine {

class Log;

// What a cached bitmap is: the picture (or label) it shows, at which pixel size, turn and
// tint. Built per item per frame, so it costs no allocation: the text is a view into the
// picture or label (or, for a stored key, into the cache entry that owns a copy).
struct BitmapKey {
    char type = 0;  // 'P' upright picture, 'R' turned picture, 'L' label
    uint8_t kind = 0, font = 0, align = 0;
    float radius = 0, thickness = 0, softness = 0, lineSpacing = 0;
    int32_t width = 0, height = 0;  // bitmap size (labels: quarter pixels of the line box)
    // Turned: the quad in eighths of a pixel. Cut to the window: the part shown, x y w h.
    int32_t geometry[6] = {0, 0, 0, 0, 0, 0};
    uint32_t rgba = 0;  // the tint baked into the texture, at its resting alpha
    std::string_view text;
    bool operator==(const BitmapKey& o) const;
};
struct BitmapKeyHash {
    size_t operator()(const BitmapKey& k) const;
};

class Render2D {
  public:
    // Text in the theme's fonts (from `assetDir`/fonts), icons by the theme's painter.
    Render2D(SDL_Renderer* renderer, const std::string& assetDir, const Theme& theme, Log& log);
    ~Render2D();
    Render2D(const Render2D&) = delete;
    Render2D& operator=(const Render2D&) = delete;

    // Draws the list over what the last call drew. False when the frame would be the one
    // already drawn (nothing to present). Where the target keeps its pixels between frames
    // (the software renderer), only the places where something changed are repainted.
    bool Draw(const DrawList& list);
    // The next Draw repaints everything (the target's pixels were lost or replaced).
    void Invalidate() { drawn_.clear(), full_ = true; }
    // Composes every frame into the surface `target` returns (nullptr: none this frame)
    // instead of through the renderer. Call before the first Draw; the surface must be a
    // SDL_PIXELFORMAT_RGB888 one (see CanCompose). Textures are then memory of this class, not the
    // renderer's.
    void DrawInto(std::function<SDL_Surface*()> target);
    bool composing() const { return static_cast<bool>(target_); }
    static bool CanCompose(const SDL_Surface* surface) {
        return surface && surface->format && surface->format->format == SDL_PIXELFORMAT_RGB888;
    }
    // The rectangles the last Draw repainted (what a present has to send).
    const std::vector<SDL_Rect>& lastRepainted() const { return repaintedRects_; }
    // The target keeps its pixels between frames (the software renderer).
    bool retained() const { return retained_; }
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
    // that the current frame draws. The byte budget is what the current frame draws plus
    // half a window's worth of pixels for what it drew a moment ago (the other look of a
    // dragged cell, a screen that just faded out), at most kMaxBytes: the screen on show
    // never thrashes, and a screen left behind does not stay resident. Untinted bitmaps
    // are kept only for pictures that are re-tinted (dots, digits: small ones, at most
    // kMaxKeptBitmap each) within kMaxCoverageBytes; a larger one is freed once uploaded.
    static constexpr size_t kMaxEntries = 512;
    static constexpr size_t kMaxBytes = 64u << 20;
    static constexpr size_t kMaxKeptBitmap = 64u << 10;
    static constexpr size_t kMaxCoverageBytes = 2u << 20;
    size_t textureBudget() const;
    // Bytes of the textures the current frame draws; of the untinted bitmaps kept.
    size_t frameTextureBytes() const { return textures_.bytesIn(frame_); }
    size_t cachedBitmapBytes() const { return bitmaps_.bytes(); }

  private:
    // Labels: where the bitmap sits relative to the text block.
    struct Placement {
        float originX = 0, originY = 0, blockWidth = 0, blockHeight = 0;
    };
    // A run of a row of coverage: opaque pixels; partly covered ones whose alphas start
    // at `at` in `RunRows::alpha`; or (kFlat set) partly covered ones of one alpha, the
    // byte at that place. Clear pixels are in no run.
    struct Run {
        static constexpr uint32_t kOpaque = UINT32_MAX, kFlat = 1u << 31;
        uint16_t x = 0, n = 0;
        uint32_t at = kOpaque;
        bool opaque() const { return at == kOpaque; }
        bool flat() const { return !opaque() && (at & kFlat) != 0; }
        uint32_t offset() const { return at & ~kFlat; }
    };
    // Coverage as runs: where each row's runs begin (a row more than it has, so row y's
    // are runs[rowRuns[y]] to runs[rowRuns[y + 1]]) and the alphas of the partly covered
    // pixels. A panel costs its edges, not its area.
    struct RunRows {
        std::vector<Run> runs;
        std::vector<uint32_t> rowRuns;
        std::vector<uint8_t> alpha;
    };
    struct Texture {
        SDL_Texture* texture = nullptr;
        // Composed: a texture is one colour, so its runs are all it keeps.
        uint32_t colour = 0;  // the pixel of an opaque run
        // Shared by every tint of the picture at the same alpha: a new colour costs no
        // runs (five path colours of a glow are one set of runs).
        std::shared_ptr<const RunRows> rows;
        // `colour` as long as the longest opaque run: such a run is copied, as fast as
        // copying a texture's pixels.
        std::vector<uint32_t> solid;
        int width = 0, height = 0;
        uint64_t id = 0;  // unique for the life of the renderer
        Placement place;
    };
    // Untinted: as rasterised, `coverage`; once kept in the cache, `rows` of `width`, and
    // the runs its textures were made with at other alphas, for the next tint to share.
    struct Bitmap {
        static constexpr size_t kMaxFaded = 2;
        Coverage coverage;
        std::shared_ptr<const RunRows> rows;
        std::vector<std::pair<uint32_t, std::shared_ptr<const RunRows>>> faded;
        int width = 0, height = 0;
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
        // Bytes of the entries used in `frame` (the latest one asked for).
        size_t bytesIn(uint64_t frame) const { return frame == usedFrame_ ? usedBytes_ : 0; }

      private:
        std::list<Entry> lru_;
        std::unordered_map<BitmapKey, typename std::list<Entry>::iterator, BitmapKeyHash> index_;
        size_t bytes_ = 0;
        uint64_t usedFrame_ = 0;
        size_t usedBytes_ = 0;
        void Use(Entry& e, uint64_t frame);
    };
    // One texture or fill put on screen this frame: what and where. Two frames with the
    // same placements have the same pixels.
    struct Placed {
        uint64_t id = 0;  // 0: a filled rectangle
        SDL_Texture* texture = nullptr;
        const Texture* composed = nullptr;  // the texture when composing
        SDL_Rect dst{0, 0, 0, 0};
        SDL_Rect clip{0, 0, 0, 0};  // already cut to the screen
        uint32_t rgba = 0;          // fill: its colour; texture: its alpha modulation
        bool operator==(const Placed& o) const {
            return id == o.id && rgba == o.rgba && dst.x == o.dst.x && dst.y == o.dst.y &&
                   dst.w == o.dst.w && dst.h == o.dst.h && clip.x == o.clip.x &&
                   clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h;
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
    const Texture* Upload(const BitmapKey& key, Bitmap& bitmap);
    // Keeps the runs a texture of `bitmap` was made with at `alpha`, the oldest dropped.
    static void KeepFaded(Bitmap& bitmap, uint32_t alpha, std::shared_ptr<const RunRows> rows);
    // From cw x ch coverage whose row y is at `row(y)`, asked for top to bottom, or from
    // `runs`, the same coverage as runs at the key's alpha, where they serve.
    template <class Row>
    const Texture* Upload(const BitmapKey& key, Row row, int cw, int ch, const Placement& place,
                          std::shared_ptr<const RunRows> runs = nullptr);
    // The texture of the `part` of a shape's padded bw x bh bitmap.
    const Texture* ShapePart(const BitmapKey& key, const Picture& pic, int bw, int bh,
                             const SDL_Rect& part);
    // The runs of w x h coverage at alpha `a`, row y's coverage at `row(y)`.
    template <class Row>
    static void BuildRuns(Row row, int w, int h, uint32_t a, RunRows& out);
    // Row y of `rows` as coverage, into `out` (w bytes).
    static void DecodeRow(const RunRows& rows, int y, int w, uint8_t* out);
    bool RasteriseUpright(const Picture& picture, int width, int height, Coverage& out);
    // The w x h part at (x, y) of the padded bitmap RasteriseUpright would make.
    bool RasteriseUprightPart(const Picture& picture, int width, int height, int x, int y, int w,
                              int h, Coverage& out);
    void Place(const Texture& t, float x, float y, uint8_t alphaMod);
    bool PlaceFill(const DrawItem& item);
    void Repaint(const SDL_Rect& area);
    // Repaint's work on a composed target, over the placements from `first`.
    void Compose(SDL_Surface& target, const SDL_Rect& area, size_t first, bool clear);
    int BucketSize(float pixels) const;
    void LogOnce(const std::string& line);

    SDL_Renderer* renderer_;
    Log& log_;
    IconPainter icons_;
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
    std::function<SDL_Surface*()> target_;
    SDL_Surface* lastTarget_ = nullptr;
    std::vector<SDL_Rect> repaintedRects_;
    std::vector<uint32_t> band_;    // Compose's band of the frame
    std::vector<uint8_t> decoded_;  // Upload's row of a kept bitmap
    std::vector<uint32_t> inArea_;  // Compose's placements that reach its area
    std::vector<std::string> logged_;
};

}  // namespace engine
