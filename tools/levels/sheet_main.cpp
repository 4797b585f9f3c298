// tessadot-sheet: contact sheets of the catalogue, one PNG with the twenty levels of a map.
//
//   tessadot-sheet --map M [--hints] [--solutions] -o FILE.png
//   tessadot-sheet --all DIR [--hints] [--solutions]     writes DIR/map0.png ... DIR/map9.png
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include "content/hint_data.h"
#include "content/map_data.h"
#include "generator.h"
#include "grader.h"
#include "solver.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The board palette: free dots, then the five path colours.
constexpr std::array<Rgb, 6> kPalette = {{{226, 226, 226},
                                          {43, 177, 185},
                                          {197, 175, 72},
                                          {46, 178, 79},
                                          {204, 63, 186},
                                          {61, 109, 200}}};
constexpr Rgb kBackground{246, 246, 244};
constexpr Rgb kPanel{255, 255, 255};
constexpr Rgb kInk{90, 90, 90};

class Canvas {
  public:
    Canvas(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 3) {
        for (int i = 0; i < w * h; ++i) {
            px_[i * 3] = fill.r;
            px_[i * 3 + 1] = fill.g;
            px_[i * 3 + 2] = fill.b;
        }
    }
    void Blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
        a = std::min(a, 1.f);
        uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 3];
        p[0] = static_cast<uint8_t>(p[0] + (c.r - p[0]) * a + 0.5f);
        p[1] = static_cast<uint8_t>(p[1] + (c.g - p[1]) * a + 0.5f);
        p[2] = static_cast<uint8_t>(p[2] + (c.b - p[2]) * a + 0.5f);
    }
    void Rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Blend(x, y, c, 1);
    }
    // Anti-aliased disc.
    void Disc(float cx, float cy, float r, Rgb c, float alpha = 1) {
        for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
            for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                Blend(x, y, c, std::clamp(r - d + 0.5f, 0.f, 1.f) * alpha);
            }
    }
    // Anti-aliased thick segment with round ends.
    void Line(float x0, float y0, float x1, float y1, float half, Rgb c, float alpha) {
        const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        for (int y = static_cast<int>(std::min(y0, y1) - half - 1);
             y <= std::max(y0, y1) + half + 1; ++y)
            for (int x = static_cast<int>(std::min(x0, x1) - half - 1);
                 x <= std::max(x0, x1) + half + 1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
                t = std::clamp(t, 0.f, 1.f);
                const float d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
                Blend(x, y, c, std::clamp(half - d + 0.5f, 0.f, 1.f) * alpha);
            }
    }
    bool Save(const std::string& path) const {
        return stbi_write_png(path.c_str(), w_, h_, 3, px_.data(), w_ * 3) != 0;
    }

  private:
    int w_, h_;
    std::vector<uint8_t> px_;
};

class Font {
  public:
    bool Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), {});
        if (data_.empty()) return false;
        return stbtt_InitFont(&info_, data_.data(), 0) != 0;
    }
    float Width(const std::string& s, float px) const {
        const float scale = stbtt_ScaleForPixelHeight(&info_, px);
        float w = 0;
        for (char ch : s) {
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info_, ch, &adv, &lsb);
            w += adv * scale;
        }
        return w;
    }
    // Draws text with its baseline at y; `centre` centres it on x and on the cap height.
    void Draw(Canvas& c, const std::string& s, float x, float y, float px, Rgb col,
              bool centre) const {
        const float scale = stbtt_ScaleForPixelHeight(&info_, px);
        if (centre) {
            x -= Width(s, px) / 2;
            int x0, y0, x1, y1;
            stbtt_GetCodepointBox(&info_, '8', &x0, &y0, &x1, &y1);
            y += (y1 - y0) * scale / 2;
        }
        for (char ch : s) {
            int w = 0, h = 0, xo = 0, yo = 0;
            unsigned char* bmp = stbtt_GetCodepointBitmapSubpixel(
                &info_, scale, scale, x - std::floor(x), 0, ch, &w, &h, &xo, &yo);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    c.Blend(static_cast<int>(std::floor(x)) + xo + i, static_cast<int>(y) + yo + j,
                            col, bmp[j * w + i] / 255.f);
            stbtt_FreeBitmap(bmp, nullptr);
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info_, ch, &adv, &lsb);
            x += adv * scale;
        }
    }

  private:
    std::vector<unsigned char> data_;
    stbtt_fontinfo info_{};
};

struct Options {
    bool hints = false;
    bool solutions = false;
};

constexpr int kCols = 5, kRowsOfTiles = 4, kTile = 232, kBoardArea = 184, kMargin = 16, kTitle = 56,
              kCaption = 30;

void DrawLevel(Canvas& c, const Font& f, int map, int level, int ox, int oy, const Options& o) {
    const auto& nums = content::MapData::BoardInitNums3[map][level];
    const auto& cols = content::MapData::BoardInitColorTypes3[map][level];
    const levels::Board b = levels::Board::FromGrids(nums, cols, nullptr);
    const float cell = static_cast<float>(kBoardArea) / std::max(b.width, b.height);
    const float bx = ox + (kTile - cell * b.width) / 2,
                by = oy + 10 + (kBoardArea - cell * b.height) / 2;
    auto centre = [&](int i, float* x, float* y) {
        *x = bx + (i % b.width + 0.5f) * cell;
        *y = by + (b.height - 1 - i / b.width + 0.5f) * cell;  // board y grows upwards
    };
    c.Rect(ox + 4, oy + 4, ox + kTile - 4, oy + kTile + kCaption - 8, kPanel);
    const levels::SolveResult r = levels::Solve(b);
    auto drawPath = [&](const levels::RootPath& p, float half, float alpha) {
        const std::vector<int> cells = levels::PathCells(b, p);
        const Rgb col = kPalette[b.Color(p.x, p.y)];
        for (size_t k = 1; k < cells.size(); ++k) {
            float x0, y0, x1, y1;
            centre(cells[k - 1], &x0, &y0);
            centre(cells[k], &x1, &y1);
            c.Line(x0, y0, x1, y1, half, col, alpha);
        }
        for (int cellIndex : cells) {
            float x, y;
            centre(cellIndex, &x, &y);
            c.Disc(x, y, cell * 0.2f, col, alpha);
        }
    };
    for (int i = 0; i < b.width * b.height; ++i) {
        if (b.IsOutside(i) || b.IsRoot(i)) continue;
        float x, y;
        centre(i, &x, &y);
        c.Disc(x, y, cell * 0.16f, kPalette[0]);
    }
    if (o.solutions)
        for (const auto& p : r.first) drawPath(p, cell * 0.07f, 0.35f);
    if (o.hints)
        for (const auto& h : content::HintData::Hints[map][level])
            drawPath({static_cast<int>(h.StartPos.x), static_cast<int>(h.StartPos.y), h.TrailArr},
                     cell * 0.12f, 0.75f);
    for (int i = 0; i < b.width * b.height; ++i) {
        if (!b.IsRoot(i)) continue;
        float x, y;
        centre(i, &x, &y);
        c.Disc(x, y, cell * 0.4f, kPalette[b.colors[i]]);
        f.Draw(c, std::to_string(b.nums[i]), x, y, cell * 0.5f, {255, 255, 255}, true);
    }
    const levels::GradeResult g = levels::GradeBoard(b);
    std::string caption =
        "Level " + std::to_string(level + 1) + "  effort " + std::to_string(g.work);
    if (r.solutions != 1) caption += r.solutions == 0 ? "  NO SOLUTION" : "  2+ solutions";
    if (r.solutions == 1 && g.grade != levels::Grade::kFair) caption += "  " + levels::GradeName(g);
    f.Draw(c, caption, ox + kTile / 2.f, oy + kBoardArea + 30.f, 14, kInk, true);
}

bool DrawSheet(const Font& f, int map, const std::string& path, const Options& o) {
    const int w = kMargin * 2 + kCols * kTile;
    const int h = kTitle + kRowsOfTiles * (kTile + kCaption) + kMargin;
    Canvas c(w, h, kBackground);
    const auto& spec = levels::MapSpecs()[map];
    f.Draw(c,
           "Map " + std::to_string(map) + "  " + spec.tag + "  (" + std::to_string(spec.rows) +
               " x " + std::to_string(spec.cols) + ")",
           kMargin + 8.f, 38.f, 26, kInk, false);
    for (int l = 0; l < static_cast<int>(content::MapData::BoardInitNums3[map].size()); ++l)
        DrawLevel(c, f, map, l, kMargin + (l % kCols) * kTile,
                  kTitle + (l / kCols) * (kTile + kCaption), o);
    if (!c.Save(path)) {
        std::cerr << "tessadot-sheet: cannot write " << path << "\n";
        return false;
    }
    std::cerr << "wrote " << path << "\n";
    return true;
}

int Usage(const std::string& why) {
    std::cerr << "tessadot-sheet: " << why << "\n"
              << "usage: tessadot-sheet --map M [--hints] [--solutions] -o FILE.png\n"
              << "       tessadot-sheet --all DIR [--hints] [--solutions]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    int map = -1;
    std::string out, allDir, font = TESSADOT_FONT;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--hints") {
            o.hints = true;
        } else if (a == "--solutions") {
            o.solutions = true;
        } else if (a == "--map") {
            const std::string v = value();
            char* end = nullptr;
            map = static_cast<int>(std::strtol(v.c_str(), &end, 10));
            if (v.empty() || *end || map < 0 || map >= levels::kMapCount)
                return Usage("--map takes 0 to 9");
        } else if (a == "-o") {
            out = value();
        } else if (a == "--all") {
            allDir = value();
        } else if (a == "--font") {
            font = value();
        } else {
            return Usage("unknown argument " + a);
        }
    }
    Font f;
    if (!f.Load(font)) {
        std::cerr << "tessadot-sheet: cannot load font " << font << "\n";
        return 1;
    }
    if (!allDir.empty()) {
        bool ok = true;
        for (int m = 0; m < levels::kMapCount; ++m)
            ok = DrawSheet(f, m, allDir + "/map" + std::to_string(m) + ".png", o) && ok;
        return ok ? 0 : 1;
    }
    if (map < 0 || out.empty()) return Usage("give --map M and -o FILE.png, or --all DIR");
    return DrawSheet(f, map, out, o) ? 0 : 1;
}
