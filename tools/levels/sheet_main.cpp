// tessadot-sheet: contact sheets of the catalogue, one PNG with the twenty levels of a map.
//
//   tessadot-sheet --map M [--hints] [--solutions] -o FILE.png
//   tessadot-sheet --all DIR [--hints] [--solutions]     writes DIR/map0.png ... DIR/map9.png
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "content/generator.h"
#include "content/grader.h"
#include "content/hint_data.h"
#include "content/look.h"
#include "content/map_data.h"
#include "content/solver.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/raster/coverage.h"
#include "engine/raster/fonts.h"
#include "engine/raster/png.h"
#include "engine/raster/shapes.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Vec2;

constexpr Color kPanel{255, 255, 255, 255};
constexpr Color kInk{90, 90, 90, 255};
constexpr engine::FontStyle kFace = engine::FontStyle::Bold;

// Replaces the colour's alpha and does not multiply it. The clamp comes first so that the cast to
// eight bits cannot wrap: 0.35 gives 89 and 1.2 gives 255.
Color WithAlpha(Color c, float alpha) {
    c.a = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    return c;
}

// Lays a shape given by its signed distance in pixels over the image, inside the box
// (x0, y0)-(x1, y1) plus a pixel of rim.
template <class Distance>
void Shape(Image& img, float x0, float y0, float x1, float y1, Color c, Distance distance) {
    // floor rounds down for negative positions too, where a plain cast would round towards zero.
    // With x0 = 10.3 and x1 = 14.2, ix is 9 and the width below is 15 + 1 - 9 = 7, so pixels 9 to
    // 15 are covered and the soft edge is not cut off.
    const int ix = static_cast<int>(std::floor(x0)) - 1, iy = static_cast<int>(std::floor(y0)) - 1;
    engine::Coverage cov;
    cov.Reset(static_cast<int>(std::ceil(x1)) + 1 - ix, static_cast<int>(std::ceil(y1)) + 1 - iy);
    // The coverage starts at image pixel (ix, iy). The negative offsets make up for that, so the
    // distance functions can work in image coordinates.
    engine::PaintDistance(cov, static_cast<float>(-ix), static_cast<float>(-iy), 1.0f, distance);
    img.Composite(cov, ix, iy, c);
}

// The right and bottom edges are exclusive: x1 - x0 pixels are filled, starting at x0. Edges are
// whole pixels with full coverage, so no rim is needed as in Shape.
void Rect(Image& img, int x0, int y0, int x1, int y1, Color c) {
    engine::Coverage cov;
    cov.Reset(x1 - x0, y1 - y0);
    std::fill(cov.alpha.begin(), cov.alpha.end(), uint8_t{255});
    img.Composite(cov, x0, y0, c);
}

void Disc(Image& img, float cx, float cy, float r, Color c) {
    Shape(img, cx - r, cy - r, cx + r, cy + r, c, [&](Vec2 p) {
        return engine::distance::Disc(p, {cx, cy}, r);
    });
}

// A thick segment with round ends.
void Line(Image& img, float x0, float y0, float x1, float y1, float half, Color c) {
    // The ends may come in either order, hence min and max. The box grows by half on each side
    // because the round ends reach that far beyond the end points.
    Shape(img, std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half,
          std::max(y0, y1) + half, c, [&](Vec2 p) {
              return engine::distance::Segment(p, {x0, y0}, {x1, y1}, half);
          });
}

// Text with its baseline at y; `centre` centres it on x and its capitals on y.
void Text(Image& img, const engine::FontSet& fonts, const std::string& s, float x, float y,
          float px, Color c, bool centre) {
    engine::TextBitmap t;
    // Text that cannot be rendered is left out and the image stays as it was.
    if (!fonts.RenderBlock(s, kFace, px, engine::Align::Left, 1.0f, t)) return;
    const float left = centre ? x - t.blockWidth * 0.5f : x;
    // Image y grows downwards, so the baseline lies half a capital's height below the centre. With
    // capitals 20 pixels high and y = 100, the baseline is 110 and the capitals fill 90 to 110.
    const float baseline = centre ? y + fonts.CapHeight(kFace, px) * 0.5f : y;
    const float top = baseline - fonts.Baseline(kFace, px);
    img.Composite(t.coverage, static_cast<int>(std::lround(left + t.originX)),
                  static_cast<int>(std::lround(top + t.originY)), c);
}

struct Options {
    bool hints = false;
    bool solutions = false;
};

// Five columns by four rows give the twenty places that a map's levels need. The board area is 48
// pixels narrower than the tile, which leaves at least 24 on each side. The caption height is
// added below the tile, so rows are 262 pixels apart.
constexpr int kCols = 5, kRowsOfTiles = 4, kTile = 232, kBoardArea = 184, kMargin = 16, kTitle = 56,
              kCaption = 30;

// Paints one level with its tile's top left corner at (ox, oy). Later layers cover earlier ones:
// panel, free dots, solution, hints, roots with their numbers, caption. The board is solved and
// graded afresh here, so the caption reports what the stored grids really give.
void DrawLevel(Image& c, const engine::FontSet& f, int map, int level, int ox, int oy,
               const Options& o) {
    const auto& nums = content::MapData::BoardInitNums3[map][level];
    const auto& cols = content::MapData::BoardInitColorTypes3[map][level];
    const levels::Board b = levels::Board::FromGrids(nums, cols, nullptr);
    // The longer side sets the scale so that cells stay square. A board 8 wide and 10 high gets
    // cells of 18.4 pixels, is 147.2 wide, and so starts 42.4 pixels into the tile.
    const float cell = static_cast<float>(kBoardArea) / std::max(b.width, b.height);
    const float bx = ox + (kTile - cell * b.width) / 2,
                by = oy + 10 + (kBoardArea - cell * b.height) / 2;
    auto centre = [&](int i, float* x, float* y) {
        *x = bx + (i % b.width + 0.5f) * cell;
        *y = by + (b.height - 1 - i / b.width + 0.5f) * cell;  // board y grows upwards
    };
    Rect(c, ox + 4, oy + 4, ox + kTile - 4, oy + kTile + kCaption - 8, kPanel);
    // Needed even without --solutions, because the caption reports the number of solutions.
    const levels::SolveResult r = levels::Solve(b);
    // The colour is read from the board at the path's start, so (p.x, p.y) must be the root. half
    // is half the line's thickness in pixels.
    auto drawPath = [&](const levels::RootPath& p, float half, float alpha) {
        const std::vector<int> cells = levels::PathCells(b, p);
        const Color col = WithAlpha(content::theme::kBoardColors[b.Color(p.x, p.y)], alpha);
        // Starts at 1 because each segment joins a cell to the one before it. A path of a single
        // cell draws no line, only its disc.
        for (size_t k = 1; k < cells.size(); ++k) {
            float x0, y0, x1, y1;
            centre(cells[k - 1], &x0, &y0);
            centre(cells[k], &x1, &y1);
            Line(c, x0, y0, x1, y1, half, col);
        }
        for (int cellIndex : cells) {
            float x, y;
            centre(cellIndex, &x, &y);
            Disc(c, x, y, cell * 0.2f, col);
        }
    };
    for (int i = 0; i < b.width * b.height; ++i) {
        // Outside cells show the bare panel, which gives the board its outline. Roots are drawn
        // after the paths.
        if (b.IsOutside(i) || b.IsRoot(i)) continue;
        float x, y;
        centre(i, &x, &y);
        Disc(c, x, y, cell * 0.16f, content::theme::kBoardColors[0]);
    }
    // Only the first solution is drawn, also when the solver found a second one.
    if (o.solutions)
        for (const auto& p : r.first) drawPath(p, cell * 0.07f, 0.35f);
    // Hints are thicker and more opaque than the solution and lie over it, so a hint that follows
    // the solution still stands out, and one that leaves it can be seen.
    if (o.hints)
        for (const auto& h : content::HintData::Hints[map][level])
            drawPath({static_cast<int>(h.StartPos.x), static_cast<int>(h.StartPos.y), h.TrailArr},
                     cell * 0.12f, 0.75f);
    // Roots come last so that their discs cover the path ends and the numbers stay readable. A
    // radius of 0.4 cells leaves a gap of 0.2 cells between neighbouring roots.
    for (int i = 0; i < b.width * b.height; ++i) {
        if (!b.IsRoot(i)) continue;
        float x, y;
        centre(i, &x, &y);
        Disc(c, x, y, cell * 0.4f, content::theme::kBoardColors[b.colors[i]]);
        Text(c, f, std::to_string(b.nums[i]), x, y, cell * 0.5f, {255, 255, 255, 255}, true);
    }
    // The effort in the caption is the grader's work figure, not the solver's. Levels are counted
    // from 1 here but from 0 in the tables and on the command lines.
    const levels::GradeResult g = levels::GradeBoard(b);
    std::string caption =
        "Level " + std::to_string(level + 1) + "  effort " + std::to_string(g.work);
    if (r.solutions != 1) caption += r.solutions == 0 ? "  NO SOLUTION" : "  2+ solutions";
    // The grade is added only for a board with one solution; otherwise the note on the solution
    // count already marks the level.
    if (r.solutions == 1 && g.grade != levels::Grade::kFair) caption += "  " + levels::GradeName(g);
    Text(c, f, caption, ox + kTile / 2.f, oy + kBoardArea + 30.f, 14, kInk, true);
}

bool DrawSheet(const engine::FontSet& f, int map, const std::string& path, const Options& o) {
    // With the constants above the sheet is 32 + 1160 = 1192 pixels wide and 56 + 4 * 262 + 16 =
    // 1120 high.
    const int w = kMargin * 2 + kCols * kTile;
    const int h = kTitle + kRowsOfTiles * (kTile + kCaption) + kMargin;
    Image c(w, h, content::theme::kBackground);
    const auto& recipe = levels::MapRecipes()[map];
    Text(c, f,
         "Map " + std::to_string(map) + "  " + recipe.tag + "  (" + std::to_string(recipe.rows) +
             " x " + std::to_string(recipe.cols) + ")",
         kMargin + 8.f, 38.f, 26, kInk, false);
    // Fills the sheet row by row. Level 7 goes to column 2 of row 1, so its corner is at x = 16 +
    // 464 = 480 and y = 56 + 262 = 318.
    for (int l = 0; l < static_cast<int>(content::MapData::BoardInitNums3[map].size()); ++l)
        DrawLevel(c, f, map, l, kMargin + (l % kCols) * kTile,
                  kTitle + (l / kCols) * (kTile + kCaption), o);
    engine::Log quiet;
    if (!engine::WritePng(path, c, quiet)) {
        std::cerr << "tessadot-sheet: cannot write " << path << "\n";
        return false;
    }
    std::cerr << "wrote " << path << "\n";
    return true;
}

// Returns 2 for a wrong command line; main keeps 1 for a font that does not load or a sheet that
// cannot be written.
int Usage(const std::string& why) {
    std::cerr << "tessadot-sheet: " << why << "\n"
              << "usage: tessadot-sheet --map M [--hints] [--solutions] -o FILE.png\n"
              << "       tessadot-sheet --all DIR [--hints] [--solutions]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Stays -1 when --map is not given, which the last test in main relies on.
    int map = -1;
    std::string out, allDir, font;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A missing value comes back as an empty string. --map refuses it at once, while an empty
        // -o or --all counts as not given and is caught by the final test.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--hints") {
            o.hints = true;
        } else if (a == "--solutions") {
            o.solutions = true;
        } else if (a == "--map") {
            const std::string v = value();
            char* end = nullptr;
            map = static_cast<int>(std::strtol(v.c_str(), &end, 10));
            // The test for an empty string is needed because strtol turns it into 0 with nothing
            // left over, which would pass as map 0.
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
    // The game's bold face, or the one --font names.
    const engine::FontFiles files =
        font.empty()
            ? engine::FontFiles{content::theme::kRegularFont, content::theme::kBoldFont}.In(
                  TESSADOT_FONT_DIR)
            : engine::FontFiles{font, font};
    engine::Log log;
    const engine::FontSet f(files, log);
    // Only the bold face is tested because the sheet draws with no other.
    if (!f.Has(kFace)) {
        std::cerr << "tessadot-sheet: cannot load font " << files.bold << "\n";
        return 1;
    }
    // --all takes precedence: a --map or -o given with it is ignored.
    if (!allDir.empty()) {
        // DrawSheet stands to the left of && in the loop, so it runs for the remaining maps even
        // after one has failed. The failure is kept in ok and shows in the exit status.
        bool ok = true;
        for (int m = 0; m < levels::kMapCount; ++m)
            ok = DrawSheet(f, m, allDir + "/map" + std::to_string(m) + ".png", o) && ok;
        return ok ? 0 : 1;
    }
    if (map < 0 || out.empty()) return Usage("give --map M and -o FILE.png, or --all DIR");
    return DrawSheet(f, map, out, o) ? 0 : 1;
}
