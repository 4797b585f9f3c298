#include "platform/sdl/render2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/log.h"
#include "engine/raster/shapes.h"

namespace engine {

// ---- Render2D ------------------------------------------------------------------------

namespace {
// Transparent border around shape bitmaps so the anti-aliased rim is never cut.
constexpr int kPad = 1;
// Textures are made in the window's own channel order, so that SDL's plain alpha blend
// into the window (XRGB8888) and into the headless surface takes its fast path.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;
// A frame whose changes cover more of the screen than this is repainted whole.
constexpr double kMaxPartialShare = 0.6;
constexpr size_t kMaxDamageRects = 12;

bool Finite(const Vec2 c[4]) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(c[i].x) || !std::isfinite(c[i].y)) return false;
    return true;
}

uint32_t Pack(Color c) {
    return (static_cast<uint32_t>(c.r) << 24) | (static_cast<uint32_t>(c.g) << 16) |
           (static_cast<uint32_t>(c.b) << 8) | c.a;
}

// The colour a texture is made in: the item's at its resting alpha. What a fade takes off
// that is the modulation it is drawn with.
Color Resting(const DrawItem& item) {
    Color c = item.color;
    c.a = std::max(item.restAlpha, item.color.a);
    return c;
}
uint8_t FadeOf(const DrawItem& item) {
    const int rest = std::max(item.restAlpha, item.color.a);
    if (rest >= 255 && item.color.a == 255) return 255;
    return static_cast<uint8_t>(std::min(255L, std::lround(item.color.a * 255.0 / rest)));
}

// SDL_IntersectRect's result, inline: the composer asks it for every placement and band.
inline bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) {
        out.w = out.h = 0;
        return false;
    }
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    out = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    return out.w > 0 && out.h > 0;
}

int64_t Area(const SDL_Rect& r) {
    return static_cast<int64_t>(r.w) * r.h;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Collects changed rectangles, merging those that touch, and past a few into their hull.
void AddDamage(std::vector<SDL_Rect>& rects, SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            SDL_Rect grown{rects[i].x - 1, rects[i].y - 1, rects[i].w + 2, rects[i].h + 2};
            SDL_Rect unused;
            if (Intersect(grown, r, unused)) {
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
    uint64_t h = (p.id ^ (static_cast<uint64_t>(p.rgba) << 32)) * 0x9E3779B97F4A7C15ull;
    for (int v : {p.dst.x, p.dst.y, p.dst.w, p.dst.h, p.clip.x, p.clip.y, p.clip.w, p.clip.h})
        h = (h ^ static_cast<uint32_t>(v)) * 1099511628211ull;
    return static_cast<size_t>(h);
}

bool BitmapKey::operator==(const BitmapKey& o) const {
    return type == o.type && kind == o.kind && font == o.font && align == o.align &&
           radius == o.radius && thickness == o.thickness && softness == o.softness &&
           lineSpacing == o.lineSpacing && width == o.width && height == o.height &&
           std::equal(std::begin(geometry), std::end(geometry), std::begin(o.geometry)) &&
           rgba == o.rgba && text == o.text;
}

size_t BitmapKeyHash::operator()(const BitmapKey& k) const {
    // FNV-1a over the fields, then the text.
    uint64_t h = 1469598103934665603ull;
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
void Render2D::Cache<V>::Use(Entry& e, uint64_t frame) {
    if (usedFrame_ != frame) usedFrame_ = frame, usedBytes_ = 0;
    if (e.lastFrame != frame) usedBytes_ += e.bytes;
    e.lastFrame = frame;
}

template <class V>
V* Render2D::Cache<V>::Find(const BitmapKey& key, uint64_t frame) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second);
    Use(*it->second, frame);
    return &it->second->value;
}

template <class V>
V* Render2D::Cache<V>::Insert(const BitmapKey& key, V value, size_t bytes, uint64_t frame) {
    lru_.emplace_front();
    Entry& e = lru_.front();
    e.text = std::string(key.text);
    e.key = key;
    e.key.text = e.text;  // the stored key views the entry's own copy
    e.value = std::move(value);
    e.bytes = bytes;
    e.lastFrame = 0;
    Use(e, frame);
    index_[e.key] = lru_.begin();
    bytes_ += bytes;
    return &e.value;
}

template <class V>
template <class Release>
void Render2D::Cache<V>::Evict(size_t maxEntries, size_t maxBytes, uint64_t frame,
                               Release release) {
    while ((lru_.size() > maxEntries || bytes_ > maxBytes) && !lru_.empty() &&
           lru_.back().lastFrame != frame) {
        Entry& back = lru_.back();
        release(back.value);
        bytes_ -= back.bytes;
        if (back.lastFrame == usedFrame_) usedBytes_ -= back.bytes;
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
    usedBytes_ = 0;
}

Render2D::Render2D(SDL_Renderer* renderer, const std::string& assetDir, const Theme& theme,
                   Log& log)
    : renderer_(renderer),
      log_(log),
      icons_(theme.icons),
      fonts_(theme.fonts.In(assetDir + "/fonts"), log) {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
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

void Render2D::DrawInto(std::function<SDL_Surface*()> target) {
    ClearCaches();
    target_ = std::move(target);
    retained_ = retained_ || static_cast<bool>(target_);
}

void Render2D::ClearCaches() {
    textures_.Clear([](Texture& t) {
        if (t.texture) SDL_DestroyTexture(t.texture);
    });
    bitmaps_.Clear([](Bitmap&) {});
    textureBytes_ = 0;
    Invalidate();
}

void Render2D::LogOnce(const std::string& line) {
    if (std::find(logged_.begin(), logged_.end(), line) != logged_.end()) return;
    if (logged_.size() < 64) logged_.push_back(line);
    log_.Write(line);
}

int Render2D::BucketSize(float pixels) const {
    // Whole pixels, so that every upright picture is drawn 1:1 (the software renderer
    // cannot filter). A picture that scales makes a texture per size it passes through;
    // the LRU releases them once it rests.
    int n = std::max(1, static_cast<int>(std::lround(pixels)));
    return std::min(n, maxTexture_ - 2 * kPad);
}

template <class Row>
void Render2D::BuildRuns(Row row, int w, int h, uint32_t a, RunRows& out) {
    // A stretch of one alpha this long is one flat run (a shadow's inside at low alpha).
    constexpr int kMinFlat = 64;
    std::vector<uint8_t> scaled(a == 255 ? 0 : static_cast<size_t>(w));
    out.rowRuns.reserve(static_cast<size_t>(h) + 1);
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = row(y);
        if (a != 255) {
            for (int x = 0; x < w; ++x) scaled[x] = static_cast<uint8_t>(in[x] * a / 255);
            in = scaled.data();
        }
        out.rowRuns.push_back(static_cast<uint32_t>(out.runs.size()));
        int edge = -1;  // where the partly covered pixels not yet in a run begin
        auto flush = [&](int end) {
            if (edge < 0) return;
            out.runs.push_back({static_cast<uint16_t>(edge), static_cast<uint16_t>(end - edge),
                                static_cast<uint32_t>(out.alpha.size())});
            out.alpha.insert(out.alpha.end(), in + edge, in + end);
            edge = -1;
        };
        // Stretch by stretch of one alpha.
        for (int x = 0; x < w;) {
            const uint8_t v = in[x];
            int end = x + 1;
            while (end < w && in[end] == v) ++end;
            if (v == 0 || v == 255 || end - x >= kMinFlat) {
                flush(x);
                if (v == 255) {
                    out.runs.push_back(
                        {static_cast<uint16_t>(x), static_cast<uint16_t>(end - x), Run::kOpaque});
                } else if (v != 0) {
                    out.runs.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(end - x),
                                        Run::kFlat | static_cast<uint32_t>(out.alpha.size())});
                    out.alpha.push_back(v);
                }
            } else if (edge < 0) {
                edge = x;
            }
            x = end;
        }
        flush(w);
    }
    out.rowRuns.push_back(static_cast<uint32_t>(out.runs.size()));
    out.runs.shrink_to_fit();
    out.alpha.shrink_to_fit();
}

void Render2D::DecodeRow(const RunRows& rows, int y, int w, uint8_t* out) {
    std::fill_n(out, w, uint8_t{0});
    for (uint32_t i = rows.rowRuns[y]; i < rows.rowRuns[y + 1]; ++i) {
        const Run& r = rows.runs[i];
        if (r.opaque())
            std::fill_n(out + r.x, r.n, uint8_t{255});
        else if (r.flat())
            std::fill_n(out + r.x, r.n, rows.alpha[r.offset()]);
        else
            std::copy_n(rows.alpha.data() + r.offset(), r.n, out + r.x);
    }
}

const Render2D::Texture* Render2D::Upload(const BitmapKey& key, Bitmap& bitmap) {
    const Coverage& cov = bitmap.coverage;
    if (!cov.alpha.empty())
        return Upload(
            key,
            [&](int y) {
                return cov.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(cov.width);
            },
            cov.width, cov.height, bitmap.place);
    if (bitmap.width <= 0 || bitmap.height <= 0 || !bitmap.rows) return nullptr;
    const uint32_t a = key.rgba & 0xFF;
    std::shared_ptr<const RunRows> runs = a == 255 ? bitmap.rows : nullptr;
    for (const auto& [alpha, rows] : bitmap.faded)
        if (alpha == a) runs = rows;
    decoded_.resize(static_cast<size_t>(bitmap.width));
    const Texture* t = Upload(
        key,
        [&](int y) {
            DecodeRow(*bitmap.rows, y, bitmap.width, decoded_.data());
            return static_cast<const uint8_t*>(decoded_.data());
        },
        bitmap.width, bitmap.height, bitmap.place, runs);
    if (t && t->rows && !runs && t->width == bitmap.width && t->height == bitmap.height)
        KeepFaded(bitmap, a, t->rows);
    return t;
}

void Render2D::KeepFaded(Bitmap& bitmap, uint32_t alpha, std::shared_ptr<const RunRows> rows) {
    if (bitmap.faded.size() >= Bitmap::kMaxFaded) bitmap.faded.erase(bitmap.faded.begin());
    bitmap.faded.emplace_back(alpha, std::move(rows));
}

template <class Row>
const Render2D::Texture* Render2D::Upload(const BitmapKey& key, Row row, int cw, int ch,
                                          const Placement& place,
                                          std::shared_ptr<const RunRows> runs) {
    if (cw <= 0 || ch <= 0) return nullptr;
    int w = std::min(cw, maxTexture_), h = std::min(ch, maxTexture_);
    Texture t;
    SDL_Texture* tex = nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    // The tint is baked in: RGB is the colour, alpha the coverage scaled by the colour's
    // alpha, rounded as a per-draw alpha modulation would round it.
    const uint32_t r = (key.rgba >> 24) & 0xFF, g = (key.rgba >> 16) & 0xFF,
                   b = (key.rgba >> 8) & 0xFF, a = key.rgba & 0xFF;
    const uint32_t rgb = (r << 16) | (g << 8) | b;
    if (composing()) {
        t.colour = 0xFF000000u | rgb;
        if (runs && w == cw && h == ch) {
            t.rows = std::move(runs);
        } else {
            auto built = std::make_shared<RunRows>();
            BuildRuns(row, w, h, a, *built);
            t.rows = std::move(built);
        }
        size_t longest = 0;
        for (const Run& run : t.rows->runs)
            if (run.opaque()) longest = std::max<size_t>(longest, run.n);
        t.solid.assign(longest, t.colour);
    } else {
        // Streaming, so the pixels are written where the texture keeps them: no scratch
        // copy of a full-screen panel, no second pass over it.
        tex = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (tex && SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) {
            SDL_DestroyTexture(tex);
            tex = nullptr;
        }
        if (!tex) {
            LogOnce(std::string("render: cannot make a texture: ") + SDL_GetError());
            return nullptr;
        }
    }
    for (int y = 0; tex && y < h; ++y) {
        auto* px = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                               static_cast<size_t>(y) * static_cast<size_t>(pitch));
        const uint8_t* in = row(y);
        if (a == 255) {
            for (int x = 0; x < w; ++x) px[x] = (static_cast<uint32_t>(in[x]) << 24) | rgb;
        } else {
            for (int x = 0; x < w; ++x) px[x] = ((in[x] * a / 255) << 24) | rgb;
        }
    }
    if (tex) {
        SDL_UnlockTexture(tex);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        // Every texture is drawn pixel for pixel, so nothing is ever filtered.
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    }
    t.texture = tex;
    t.width = w;
    t.height = h;
    t.id = nextId_++;
    t.place = place;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    textureBytes_ += bytes;
    ++made_;
    return textures_.Insert(key, std::move(t), bytes, frame_);
}

const Render2D::Texture* Render2D::ShapePart(const BitmapKey& key, const Picture& pic, int bw,
                                             int bh, const SDL_Rect& part) {
    if (const Texture* t = textures_.Find(key, frame_)) return t;
    // A shape too large to be re-tinted is rasterised a band at a time, straight into its
    // runs: it never exists whole as a bitmap.
    constexpr int kRows = 64;
    Coverage band;
    int bandTop = 0;
    return Upload(
        key,
        [&](int y) {
            if (band.alpha.empty() || y >= bandTop + kRows) {
                bandTop = y;
                RasteriseShapePart(pic, bw, bh, kPad, part.x, part.y + y, part.w,
                                   std::min(kRows, part.h - y), band);
            }
            return band.alpha.data() + static_cast<size_t>(y - bandTop) * part.w;
        },
        part.w, part.h, Placement{});
}

template <class Make>
const Render2D::Texture* Render2D::Tinted(const BitmapKey& key, Make make) {
    if (const Texture* t = textures_.Find(key, frame_)) return t;
    // A new tint of a known shape reuses its rasterised bitmap.
    BitmapKey plain = key;
    plain.rgba = 0;
    if (Bitmap* bitmap = bitmaps_.Find(plain, frame_)) return Upload(key, *bitmap);
    Bitmap fresh;
    if (!make(fresh)) return nullptr;
    const Texture* t = Upload(key, fresh);
    const size_t bytes = fresh.coverage.alpha.size();
    // Large pictures (panels, cards, the tutorial's mask) are not re-tinted: their
    // texture is all that stays.
    if (!t || bytes > kMaxKeptBitmap) return t;
    // Kept as runs; counted at its rasterised size, so the cache keeps what it did.
    const Coverage& cov = fresh.coverage;
    fresh.width = cov.width, fresh.height = cov.height;
    // The texture's runs serve where they are the whole bitmap's (not cut to the largest
    // texture).
    const uint32_t a = key.rgba & 0xFF;
    const bool whole = t->rows && t->width == cov.width && t->height == cov.height;
    if (whole && a == 255) {
        fresh.rows = t->rows;
    } else {
        auto rows = std::make_shared<RunRows>();
        BuildRuns([&](int y) { return cov.alpha.data() + static_cast<size_t>(y) * cov.width; },
                  cov.width, cov.height, 255, *rows);
        fresh.rows = std::move(rows);
        if (whole) KeepFaded(fresh, a, t->rows);
    }
    fresh.coverage = Coverage{};
    bitmaps_.Insert(plain, std::move(fresh), bytes, frame_);
    return t;
}

void Render2D::Place(const Texture& t, float x, float y, uint8_t alphaMod) {
    Placed p;
    p.id = t.id;
    p.texture = t.texture;
    if (composing()) p.composed = &t;
    p.rgba = alphaMod;
    p.dst = SDL_Rect{static_cast<int>(x), static_cast<int>(y), t.width, t.height};
    if (!Intersect(p.dst, itemClip_, p.clip)) return;  // nothing of it on screen
    placing_.push_back(p);
}

size_t Render2D::textureBudget() const {
    const size_t window =
        static_cast<size_t>(std::max(screenW_, 1)) * static_cast<size_t>(std::max(screenH_, 1)) * 4;
    return std::min(frameTextureBytes() + window / 2, kMaxBytes);
}

void Render2D::Repaint(const SDL_Rect& area) {
    // Whatever lies under the last opaque fill that covers the whole area is never seen.
    size_t first = 0;
    bool covered = false;
    for (size_t i = drawn_.size(); i-- > 0 && !covered;) {
        const Placed& p = drawn_[i];
        if (p.id == 0 && p.rgba % 256 == 255 && Contains(p.clip, area)) first = i, covered = true;
    }
    repaintedRects_.push_back(area);
    repainted_ += static_cast<uint64_t>(Area(area));
    if (composing()) {
        if (SDL_Surface* target = target_()) Compose(*target, area, first, !covered);
        return;
    }
    SDL_RenderSetClipRect(renderer_, &area);
    if (!covered) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, drawnClear_.r, drawnClear_.g, drawnClear_.b,
                               drawnClear_.a);
        SDL_RenderFillRect(renderer_, &area);
    }
    SDL_Rect current = area;
    for (size_t i = first; i < drawn_.size(); ++i) {
        const Placed& p = drawn_[i];
        SDL_Rect cut;
        if (!Intersect(p.clip, area, cut)) continue;
        if (cut.x != current.x || cut.y != current.y || cut.w != current.w || cut.h != current.h) {
            SDL_RenderSetClipRect(renderer_, &cut);
            current = cut;
        }
        if (!p.texture) {
            const uint8_t a = static_cast<uint8_t>(p.rgba & 0xff);
            SDL_SetRenderDrawBlendMode(renderer_,
                                       a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, static_cast<uint8_t>(p.rgba >> 24),
                                   static_cast<uint8_t>(p.rgba >> 16),
                                   static_cast<uint8_t>(p.rgba >> 8), a);
            SDL_RenderFillRect(renderer_, &cut);
            continue;
        }
        SDL_SetTextureAlphaMod(p.texture, static_cast<uint8_t>(p.rgba));
        SDL_RenderCopy(renderer_, p.texture, nullptr, &p.dst);
    }
}

namespace {
// The composer's arithmetic is SDL 2's, so a composed frame is the renderer's to the
// pixel: the plain blend of its 32-bit blitter ((s*a >> 8) + (d*(255-a) >> 8), an opaque
// pixel copied, a clear one skipped), its modulated blend (alpha modulated, premultiplied,
// divided by 255) and its blended fill (premultiplied colour, the target scaled by
// (255-a)/255).
constexpr Uint32 kComposedFormat = SDL_PIXELFORMAT_RGB888;
constexpr int kBandRows = 32;  // a band of a 1080-pixel row is 138 KiB: in the cache

// Copies past the cache: the target's memory is written without being read first.
void StreamCopy(const uint32_t* src, uint32_t* dst, int n) {
#ifdef __SSE2__
    if (n >= 16) {
        while ((reinterpret_cast<uintptr_t>(dst) & 15) != 0) *dst++ = *src++, --n;
        for (; n >= 4; n -= 4, src += 4, dst += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
    }
#endif
    std::copy(src, src + n, dst);
}

// std::fill_n, four pixels a store (the compiler leaves a fill of 32-bit values scalar).
void FillPixels(uint32_t* p, int n, uint32_t v) {
#ifdef __SSE2__
    while (n > 0 && (reinterpret_cast<uintptr_t>(p) & 15) != 0) *p++ = v, --n;
    const __m128i v4 = _mm_set1_epi32(static_cast<int>(v));
    for (; n >= 8; n -= 8, p += 8) {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), v4);
        _mm_store_si128(reinterpret_cast<__m128i*>(p + 4), v4);
    }
#endif
    std::fill_n(p, n, v);
}

uint32_t* RowOf(SDL_Surface& s, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.pixels) +
                                       static_cast<size_t>(y) * static_cast<size_t>(s.pitch));
}

// The alphas of a run of a composed texture: each pixel's own, or (`bytes` null) one for all.
struct RunAlpha {
    const uint8_t* bytes = nullptr;
    uint32_t flat = 0;
    uint32_t At(int x) const { return bytes ? bytes[x] : flat; }
#ifdef __SSE2__
    // Four alphas, one in each 32-bit lane.
    __m128i Four(int x) const {
        if (!bytes) return _mm_set1_epi32(static_cast<int>(flat));
        int32_t v;
        std::memcpy(&v, bytes + x, 4);
        const __m128i zero = _mm_setzero_si128();
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
    }
#endif
};

// The run's pixels are (alpha << 24) | rgb, as an RGBA texture would hold them.
void BlendRun(RunAlpha alpha, uint32_t rgb, uint32_t* dst, int n) {
    int x = 0;
#ifdef __SSE2__
    const __m128i rgb4 = _mm_set1_epi32(static_cast<int>(rgb));
    // Four pixels at a time, the same 16-bit lanes as SDL's: B G R A of two pixels.
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
    const __m128i ff = _mm_set1_epi16(0xff),
                  alphaLanes = _mm_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0);
    for (; x + 4 <= n; x += 4) {
        const __m128i a32 = alpha.Four(x);
        const __m128i s = _mm_or_si128(_mm_slli_epi32(a32, 24), rgb4);
        const __m128i clear = _mm_cmpeq_epi32(a32, zero), full = _mm_cmpeq_epi32(a32, opaque);
        if (_mm_movemask_epi8(clear) == 0xffff) continue;
        auto* out = reinterpret_cast<__m128i*>(dst + x);
        if (_mm_movemask_epi8(full) == 0xffff) {
            _mm_storeu_si128(out, s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(out);
        const __m128i a16 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
        auto half = [&](__m128i sp, __m128i dp, __m128i al) {
            const __m128i sm = _mm_mullo_epi16(sp, _mm_or_si128(al, alphaLanes));
            const __m128i dm = _mm_mullo_epi16(dp, _mm_xor_si128(al, ff));
            return _mm_add_epi16(_mm_srli_epi16(sm, 8), _mm_srli_epi16(dm, 8));
        };
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero),
                                _mm_unpacklo_epi32(a16, a16));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero),
                                _mm_unpackhi_epi32(a16, a16));
        const __m128i mixed = _mm_packus_epi16(lo, hi);
        // Opaque pixels are copied and clear ones left, as SDL's blitter does.
        const __m128i result =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(full, s), _mm_and_si128(clear, d)),
                         _mm_andnot_si128(_mm_or_si128(full, clear), mixed));
        _mm_storeu_si128(out, result);
    }
#endif
    for (; x < n; ++x) {
        const uint32_t a = alpha.At(x), sp = a << 24 | rgb;
        if (a == 0) continue;
        if (a == 255) {
            dst[x] = sp;
            continue;
        }
        const uint32_t d = dst[x], na = 255 - a;
        const uint32_t r = ((((sp >> 16) & 0xff) * a) >> 8) + ((((d >> 16) & 0xff) * na) >> 8);
        const uint32_t g = ((((sp >> 8) & 0xff) * a) >> 8) + ((((d >> 8) & 0xff) * na) >> 8);
        const uint32_t b = (((sp & 0xff) * a) >> 8) + (((d & 0xff) * na) >> 8);
        const uint32_t al = std::min(255u, ((a * 255) >> 8) + (((d >> 24) * na) >> 8));
        dst[x] = (al << 24) | (r << 16) | (g << 8) | b;
    }
}

#ifdef __SSE2__
// x / 255 rounded down, exact for every x up to 65535 (16-bit lanes).
__m128i Div255(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}
#endif

void ModulatedRun(RunAlpha alpha, uint32_t rgb, uint32_t* dst, int n, uint32_t mod) {
    int x = 0;
#ifdef __SSE2__
    const __m128i rgb4 = _mm_set1_epi32(static_cast<int>(rgb));
    const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(0xff);
    const __m128i mod16 = _mm_set1_epi16(static_cast<short>(mod));
    const __m128i rgbLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_or_si128(_mm_slli_epi32(alpha.Four(x), 24), rgb4);
        auto* out = reinterpret_cast<__m128i*>(dst + x);
        const __m128i d = _mm_loadu_si128(out);
        auto half = [&](__m128i sp, __m128i dp) {
            // The modulated alpha in every lane of its pixel.
            __m128i al = Div255(
                _mm_mullo_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(sp, 0xff), 0xff), mod16));
            const __m128i premul = Div255(_mm_mullo_epi16(sp, al));
            const __m128i kept = Div255(_mm_mullo_epi16(dp, _mm_xor_si128(al, ff)));
            return _mm_and_si128(_mm_add_epi16(premul, kept), rgbLanes);
        };
        const __m128i mixed =
            _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                             half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        // Where the modulated alpha is 0 the target is kept as it is.
        const __m128i a32 = _mm_mullo_epi16(_mm_srli_epi32(s, 24), mod16);
        const __m128i clear = _mm_cmplt_epi32(a32, _mm_set1_epi32(255));
        _mm_storeu_si128(out,
                         _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, mixed)));
    }
#endif
    for (; x < n; ++x) {
        const uint32_t sp = alpha.At(x) << 24 | rgb;
        const uint32_t a = (sp >> 24) * mod / 255;
        if (a == 0) continue;  // the target is kept as it is
        uint32_t r = (sp >> 16) & 0xff, g = (sp >> 8) & 0xff, b = sp & 0xff;
        if (a < 255) r = r * a / 255, g = g * a / 255, b = b * a / 255;
        const uint32_t d = dst[x], na = 255 - a;
        r += na * ((d >> 16) & 0xff) / 255;
        g += na * ((d >> 8) & 0xff) / 255;
        b += na * (d & 0xff) / 255;
        dst[x] = (r << 16) | (g << 8) | b;
    }
}
// A fill of premultiplied colour `rgb` at alpha `a` over the pixels: SDL's blended fill,
// d * (255 - a) / 255 + colour.
void BlendFill(uint32_t* dst, int n, uint32_t rgb, uint32_t a) {
    int x = 0;
    const uint32_t inva = 255 - a;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i scale = _mm_set_epi16(0, static_cast<short>(inva), static_cast<short>(inva),
                                        static_cast<short>(inva), 0, static_cast<short>(inva),
                                        static_cast<short>(inva), static_cast<short>(inva));
    const __m128i add = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(rgb)), zero);
    for (; x + 4 <= n; x += 4) {
        auto* out = reinterpret_cast<__m128i*>(dst + x);
        const __m128i d = _mm_loadu_si128(out);
        const __m128i lo =
            _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), scale)), add);
        const __m128i hi =
            _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), scale)), add);
        _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
    }
#endif
    const uint32_t pr = rgb >> 16, pg = (rgb >> 8) & 0xff, pb = rgb & 0xff;
    for (; x < n; ++x) {
        const uint32_t d = dst[x];
        dst[x] = ((inva * ((d >> 16) & 0xff) / 255 + pr) << 16) |
                 ((inva * ((d >> 8) & 0xff) / 255 + pg) << 8) | (inva * (d & 0xff) / 255 + pb);
    }
}
}  // namespace

void Render2D::Compose(SDL_Surface& target, const SDL_Rect& area, size_t first, bool clear) {
    SDL_Rect bounds;
    if (target.format->format != kComposedFormat ||
        !Intersect(area, SDL_Rect{0, 0, target.w, target.h}, bounds))
        return;
    if (SDL_MUSTLOCK(&target) && SDL_LockSurface(&target) != 0) return;
    const uint32_t clearPx =
        SDL_MapRGBA(target.format, drawnClear_.r, drawnClear_.g, drawnClear_.b, drawnClear_.a);
    // Each band is composed in a buffer that stays in the cache and then streamed out, so
    // the target's memory is written once and never read. The buffer starts cleared, or
    // (`clear` false) under an opaque fill that covers the area and is drawn first.
    const bool contiguous = bounds.x == 0 && bounds.w == target.w && target.pitch == target.w * 4;
    // The placements that reach the area, in drawing order: each band looks at these only.
    inArea_.clear();
    for (size_t i = first; i < drawn_.size(); ++i) {
        SDL_Rect cut;
        if (Intersect(drawn_[i].clip, bounds, cut)) inArea_.push_back(static_cast<uint32_t>(i));
    }
    for (int top = bounds.y; top < bounds.y + bounds.h; top += kBandRows) {
        const SDL_Rect band{bounds.x, top, bounds.w,
                            std::min(kBandRows, bounds.y + bounds.h - top)};
        band_.resize(static_cast<size_t>(band.w) * static_cast<size_t>(band.h));
        if (clear) FillPixels(band_.data(), static_cast<int>(band_.size()), clearPx);
        // The buffer's pixel for the target's (x, y), inside the band.
        auto at = [&](int x, int y) {
            return band_.data() + static_cast<size_t>(y - band.y) * static_cast<size_t>(band.w) +
                   (x - band.x);
        };
        for (const uint32_t i : inArea_) {
            const Placed& p = drawn_[i];
            SDL_Rect cut;
            if (!Intersect(p.clip, band, cut)) continue;
            if (!p.composed) {
                const uint8_t r = static_cast<uint8_t>(p.rgba >> 24),
                              g = static_cast<uint8_t>(p.rgba >> 16),
                              b = static_cast<uint8_t>(p.rgba >> 8),
                              a = static_cast<uint8_t>(p.rgba);
                if (a == 255) {
                    const uint32_t px = SDL_MapRGBA(target.format, r, g, b, a);
                    for (int y = cut.y; y < cut.y + cut.h; ++y) FillPixels(at(cut.x, y), cut.w, px);
                    continue;
                }
                const uint32_t pr = r * a / 255u, pg = g * a / 255u, pb = b * a / 255u;
                for (int y = cut.y; y < cut.y + cut.h; ++y)
                    BlendFill(at(cut.x, y), cut.w, (pr << 16) | (pg << 8) | pb, a);
                continue;
            }
            const Texture& t = *p.composed;
            const RunRows& rows = *t.rows;
            const uint32_t mod = p.rgba & 0xff;
            if (mod == 0) continue;  // a modulated blend at alpha 0 keeps every pixel
            // An opaque run modulated is the blended fill of its colour at `mod`.
            const uint32_t modFill = mod == 255 ? 0
                                                : (((t.colour >> 16) & 0xff) * mod / 255u) << 16 |
                                                      (((t.colour >> 8) & 0xff) * mod / 255u) << 8 |
                                                      (t.colour & 0xff) * mod / 255u;
            // The cut in texture columns.
            const int from = cut.x - p.dst.x, to = from + cut.w;
            for (int y = cut.y; y < cut.y + cut.h; ++y) {
                const size_t ty = static_cast<size_t>(y - p.dst.y);
                uint32_t* dst = at(cut.x, y);  // texture column `from`
                for (uint32_t r = rows.rowRuns[ty]; r < rows.rowRuns[ty + 1]; ++r) {
                    const Run& run = rows.runs[r];
                    const int x0 = std::max<int>(run.x, from);
                    const int x1 = std::min<int>(run.x + run.n, to);
                    if (x0 >= x1) continue;
                    uint32_t* out = dst + (x0 - from);
                    const int n = x1 - x0;
                    if (run.opaque()) {
                        if (mod == 255)
                            std::copy_n(t.solid.data(), n, out);
                        else
                            BlendFill(out, n, modFill, mod);
                        continue;
                    }
                    RunAlpha alpha;
                    if (run.flat())
                        alpha.flat = rows.alpha[run.offset()];
                    else
                        alpha.bytes = rows.alpha.data() + run.offset() + (x0 - run.x);
                    const uint32_t rgb = t.colour & 0xffffff;
                    if (mod != 255)
                        ModulatedRun(alpha, rgb, out, n, mod);
                    else
                        BlendRun(alpha, rgb, out, n);
                }
            }
        }
        if (contiguous) {
            StreamCopy(band_.data(), RowOf(target, band.y), band.w * band.h);
        } else {
            // Rows of a part of the screen: streaming them would split cache lines at
            // both ends, which costs more than reading them.
            for (int y = band.y; y < band.y + band.h; ++y)
                std::copy_n(at(band.x, y), band.w, RowOf(target, y) + band.x);
        }
    }
#ifdef __SSE2__
    _mm_sfence();  // the streamed stores are seen before the surface is sent
#endif
    if (SDL_MUSTLOCK(&target)) SDL_UnlockSurface(&target);
}

bool Render2D::Draw(const DrawList& list) {
    ++frame_;
    repainted_ = 0;
    SDL_GetRendererOutputSize(renderer_, &screenW_, &screenH_);
    const SDL_Rect screen{0, 0, screenW_, screenH_};
    placing_.clear();
    for (const DrawItem& item : list.items) {
        if (item.color.a == 0 || !Finite(item.corners)) continue;
        itemClip_ = screen;
        if (item.clip) {
            if (!(item.clipMax.x > item.clipMin.x && item.clipMax.y > item.clipMin.y)) continue;
            SDL_Rect r;
            r.x = static_cast<int>(std::floor(item.clipMin.x));
            r.y = static_cast<int>(std::floor(item.clipMin.y));
            r.w = static_cast<int>(std::ceil(item.clipMax.x)) - r.x;
            r.h = static_cast<int>(std::ceil(item.clipMax.y)) - r.y;
            if (!Intersect(r, screen, itemClip_)) continue;
        }
        if (item.label)
            PlaceLabel(item);
        else if (item.picture && !PlaceFill(item))
            PlacePicture(item);
    }
    textures_.Evict(kMaxEntries, textureBudget(), frame_, [this](Texture& t) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        textureBytes_ -= static_cast<size_t>(t.width) * t.height * 4;
    });
    bitmaps_.Evict(kMaxEntries, kMaxCoverageBytes, frame_, [](Bitmap&) {});

    repaintedRects_.clear();
    if (composing()) {
        // A new or replaced surface (the window's after a resize) holds nothing of ours.
        SDL_Surface* target = target_();
        if (!target) {
            LogOnce("render: no surface to draw into");
            Invalidate();
            return false;
        }
        if (target != lastTarget_) Invalidate();
        lastTarget_ = target;
    }
    const bool whole = full_ || !retained_ || screenW_ != drawnW_ || screenH_ != drawnH_ ||
                       Pack(list.clear) != Pack(drawnClear_);
    std::vector<SDL_Rect> damage;
    if (!whole) {
        // What changed: the placements that differ, before and after, as rectangles.
        const size_t n = placing_.size(), m = drawn_.size();
        size_t head = 0, tail = 0;
        while (head < n && head < m && placing_[head] == drawn_[head]) ++head;
        while (tail < n - head && tail < m - head && placing_[n - 1 - tail] == drawn_[m - 1 - tail])
            ++tail;
        if (n == m) {
            for (size_t i = head; i < n - tail; ++i)
                if (!(placing_[i] == drawn_[i])) {
                    AddDamage(damage, placing_[i].clip);
                    AddDamage(damage, drawn_[i].clip);
                }
        } else {
            // Something came or went (a laid cell adds its link bars): what is in only one
            // of the frames is damage. Outside it every pixel is covered by placements
            // common to both, which is the same pixel as long as their order is the same.
            std::unordered_map<Placed, int, PlacedHash> left;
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
                for (const Placed* p : keptNew) AddDamage(damage, p->clip);
                for (const Placed* p : keptOld) AddDamage(damage, p->clip);
            }
        }
        if (damage.empty()) return false;  // the frame on the target is this one
    } else if (!full_ && screenW_ == drawnW_ && screenH_ == drawnH_ &&
               Pack(list.clear) == Pack(drawnClear_) && placing_ == drawn_) {
        return false;
    }
    drawn_.swap(placing_);
    drawnClear_ = list.clear;
    drawnW_ = screenW_;
    drawnH_ = screenH_;
    full_ = false;
    int64_t area = 0;
    for (const SDL_Rect& r : damage) area += Area(r);
    if (whole || static_cast<double>(area) > kMaxPartialShare * static_cast<double>(Area(screen))) {
        damage.assign(1, screen);
    }
    for (const SDL_Rect& r : damage) {
        SDL_Rect cut;
        if (Intersect(r, screen, cut)) Repaint(cut);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    return true;
}

bool Render2D::RasteriseUpright(const Picture& pic, int bw, int bh, Coverage& cov) {
    switch (pic.kind) {
        case Picture::Kind::Text:
            return fonts_.RenderFitted(pic.text, pic.font, bw, bh, kPad, cov);
        case Picture::Kind::Icon:
            if (icons_.PaintIcon(pic.text, bw, bh, kPad, cov)) return true;
            LogOnce("render: no icon named \"" + Printable(pic.text) + "\"");
            return false;
        default:
            RasteriseShape(pic, bw, bh, kPad, cov);
            return true;
    }
}

bool Render2D::RasteriseUprightPart(const Picture& pic, int bw, int bh, int x, int y, int w, int h,
                                    Coverage& cov) {
    if (pic.kind != Picture::Kind::Text && pic.kind != Picture::Kind::Icon) {
        RasteriseShapePart(pic, bw, bh, kPad, x, y, w, h, cov);
        return true;
    }
    Coverage full;
    if (!RasteriseUpright(pic, bw, bh, full)) return false;
    cov.Reset(w, h);
    for (int row = 0; row < h; ++row)
        std::copy_n(full.alpha.begin() + static_cast<long>(row + y) * full.width + x, w,
                    cov.alpha.begin() + static_cast<long>(row) * w);
    return true;
}

bool Render2D::PlaceFill(const DrawItem& item) {
    const Picture& pic = *item.picture;
    if (pic.kind != Picture::Kind::RoundRect || pic.radius > 0) return false;
    const Vec2* c = item.corners;
    const bool upright = std::abs(c[0].y - c[1].y) < 1e-3f && std::abs(c[0].x - c[3].x) < 1e-3f &&
                         c[1].x > c[0].x && c[3].y > c[0].y;
    if (!upright) return false;
    const double w = item.pixelWidth > 0 ? item.pixelWidth : c[1].x - c[0].x;
    const double h = item.pixelHeight > 0 ? item.pixelHeight : c[3].y - c[0].y;
    if (!(w >= 0.5 && h >= 0.5) || !std::isfinite(w) || !std::isfinite(h)) return true;
    // The same whole pixels the rasterised square covers, cut to the screen before they
    // become integers (a cover may reach far past the window).
    const double bw = std::max(1.0, std::round(w)), bh = std::max(1.0, std::round(h));
    const double x0 = std::round((c[0].x + c[2].x) * 0.5 - bw * 0.5);
    const double y0 = std::round((c[0].y + c[2].y) * 0.5 - bh * 0.5);
    const double limX = screenW_ + 1.0, limY = screenH_ + 1.0;
    const int l = static_cast<int>(std::clamp(x0, -1.0, limX));
    const int t = static_cast<int>(std::clamp(y0, -1.0, limY));
    const int r = static_cast<int>(std::clamp(x0 + bw, -1.0, limX));
    const int b = static_cast<int>(std::clamp(y0 + bh, -1.0, limY));
    Placed p;
    p.rgba = Pack(item.color);
    if (!Intersect(SDL_Rect{l, t, r - l, b - t}, itemClip_, p.clip)) return true;
    p.dst = p.clip;
    placing_.push_back(p);
    return true;
}

namespace {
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
    float w = item.pixelWidth > 0 ? item.pixelWidth : (c[1] - c[0]).Length();
    float h = item.pixelHeight > 0 ? item.pixelHeight : (c[3] - c[0]).Length();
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
    key.rgba = Pack(Resting(item));
    key.text = pic.text;
    const bool upright = std::abs(c[0].y - c[1].y) < 1e-3f && std::abs(c[0].x - c[3].x) < 1e-3f &&
                         c[1].x > c[0].x && c[3].y > c[0].y;
    if (upright) {
        // Pixel for pixel: the bitmap lands on whole pixels, as crisp as it was drawn.
        key.type = 'P';
        const float x0 =
            std::round((c[0].x + c[2].x) * 0.5f - static_cast<float>(bw) * 0.5f) - kPad;
        const float y0 =
            std::round((c[0].y + c[2].y) * 0.5f - static_cast<float>(bh) * 0.5f) - kPad;
        const SDL_Rect whole{static_cast<int>(x0), static_cast<int>(y0), bw + 2 * kPad,
                             bh + 2 * kPad};
        const bool shape = pic.kind != Picture::Kind::Text && pic.kind != Picture::Kind::Icon;
        auto large = [](const SDL_Rect& r) {
            return static_cast<size_t>(r.w) * static_cast<size_t>(r.h) > kMaxKeptBitmap;
        };
        if (whole.w <= screenW_ && whole.h <= screenH_) {
            const Texture* t = shape && large(whole)
                                   ? ShapePart(key, pic, bw, bh, SDL_Rect{0, 0, whole.w, whole.h})
                                   : Tinted(key, [&](Bitmap& out) {
                                         return RasteriseUpright(pic, bw, bh, out.coverage);
                                     });
            if (t) Place(*t, x0, y0, FadeOf(item));
            return;
        }
        // Larger than the window: only the part shown becomes a texture.
        SDL_Rect part;
        if (!Intersect(whole, itemClip_, part)) return;
        key.geometry[0] = part.x - whole.x;
        key.geometry[1] = part.y - whole.y;
        key.geometry[2] = part.w;
        key.geometry[3] = part.h;
        const SDL_Rect cut{key.geometry[0], key.geometry[1], part.w, part.h};
        const Texture* t =
            shape && large(part) ? ShapePart(key, pic, bw, bh, cut) : Tinted(key, [&](Bitmap& out) {
                return RasteriseUprightPart(pic, bw, bh, cut.x, cut.y, cut.w, cut.h, out.coverage);
            });
        if (t) Place(*t, static_cast<float>(part.x), static_cast<float>(part.y), FadeOf(item));
        return;
    }
    // Turned or mirrored: the upright bitmap is resampled into a screen-aligned one, so
    // the texture is still drawn 1:1. Renderers that cannot filter a rotated quad (the
    // software one) then show the same smooth edge as those that can.
    const float baseX = std::floor(c[0].x), baseY = std::floor(c[0].y);
    const Vec2 f{Quantise(c[0].x - baseX), Quantise(c[0].y - baseY)};
    const Vec2 e1{Quantise(c[1].x - c[0].x), Quantise(c[1].y - c[0].y)};
    const Vec2 e3{Quantise(c[3].x - c[0].x), Quantise(c[3].y - c[0].y)};
    const float det = e1.x * e3.y - e1.y * e3.x;
    if (std::abs(det) < 1e-4f) return;
    key.type = 'R';
    const float quad[6] = {f.x, f.y, e1.x, e1.y, e3.x, e3.y};
    for (int i = 0; i < 6; ++i) key.geometry[i] = Eighths(quad[i]);
    // Local frame: origin at (baseX, baseY); the quad's corners, padded by a pixel.
    const float pu = static_cast<float>(kPad) / static_cast<float>(bw);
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
                float u = (sx * e3.y - sy * e3.x) * inv;
                float v = (e1.x * sy - e1.y * sx) * inv;
                float tx = static_cast<float>(kPad) + u * static_cast<float>(bw) - 0.5f;
                float ty = static_cast<float>(kPad) + v * static_cast<float>(bh) - 0.5f;
                rot.alpha[static_cast<size_t>(y) * tw + x] =
                    static_cast<uint8_t>(std::lround(std::clamp(Sample(up, tx, ty), 0.0f, 255.0f)));
            }
        }
        return true;
    });
    if (!t) return;
    Place(*t, baseX + static_cast<float>(ox), baseY + static_cast<float>(oy), FadeOf(item));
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
    key.width = static_cast<int32_t>(px * 4.0f);
    key.rgba = Pack(Resting(item));
    key.text = label.text;
    const Texture* t = Tinted(key, [&](Bitmap& out) {
        TextBitmap bmp;
        if (!fonts_.RenderBlock(label.text, label.font, px, label.align, label.lineSpacing, bmp)) {
            if (!fonts_.Has(label.font)) LogOnce("render: labels in a missing font are not drawn");
            return false;
        }
        out.coverage = std::move(bmp.coverage);
        out.place = {bmp.originX, bmp.originY, bmp.blockWidth, bmp.blockHeight};
        return true;
    });
    if (!t) return;
    const Placement& at = t->place;
    const Vec2* c = item.corners;
    const float boxW = c[1].x - c[0].x, boxH = c[3].y - c[0].y;
    float bx, by;
    if (boxW < 0.5f && boxH < 0.5f) {
        // A point: the block is centred on it.
        bx = c[0].x - at.blockWidth * 0.5f;
        by = c[0].y - at.blockHeight * 0.5f;
    } else {
        bx = label.align == Align::Left     ? c[0].x
             : label.align == Align::Center ? c[0].x + (boxW - at.blockWidth) * 0.5f
                                            : c[1].x - at.blockWidth;
        by = c[0].y + (boxH - at.blockHeight) * 0.5f;
    }
    const float x0 = std::round(bx + at.originX), y0 = std::round(by + at.originY);
    const float x1 = x0 + static_cast<float>(t->width), y1 = y0 + static_cast<float>(t->height);
    if (x1 < 0 || y1 < 0 || x0 > static_cast<float>(screenW_) || y0 > static_cast<float>(screenH_))
        return;
    Place(*t, x0, y0, FadeOf(item));
}

bool Render2D::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    width = height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) {
        log_.Write(std::string("screenshot: no output size: ") + SDL_GetError());
        return false;
    }
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) !=
        0) {
        log_.Write(std::string("screenshot: cannot read pixels: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
