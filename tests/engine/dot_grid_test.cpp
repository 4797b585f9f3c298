// The map pictures: a grid of dots drawn by the icon painter at any pixel size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/picture.h"
#include "engine/raster/icons.h"

namespace {

using engine::Coverage;
using engine::Picture;

// The engine's painter with its one picture kind of its own and no icons.
const engine::IconPainter& Painter() {
    // Built on first use and shared by all tests. The lambda is called on the spot because the dot
    // grid must be added to a changeable painter before it is stored as a constant.
    static const engine::IconPainter painter = [] {
        engine::IconPainter p;
        engine::AddDotGrid(p);
        return p;
    }();
    return painter;
}

// Counts the separate inked blobs (4-connected, alpha above half).
int Blobs(const Coverage& c) {
    // Flood fill: each unseen inked pixel starts a new blob, and everything connected to it is
    // marked before the scan goes on. Pixels are marked when pushed, not when popped, so none
    // enters the stack twice.
    std::vector<int> seen(c.alpha.size(), 0);
    int blobs = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const size_t i = static_cast<size_t>(y) * c.width + x;
            if (seen[i] || c.alpha[i] <= 127) continue;
            ++blobs;
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[i] = 1;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    int nx = px + dx[k], ny = py + dy[k];
                    if (nx < 0 || ny < 0 || nx >= c.width || ny >= c.height) continue;
                    const size_t j = static_cast<size_t>(ny) * c.width + nx;
                    if (seen[j] || c.alpha[j] <= 127) continue;
                    seen[j] = 1;
                    stack.push_back({nx, ny});
                }
            }
        }
    return blobs;
}

// Rows are separated by "/", "o" is a dot and "." an empty cell. The second shape has 2 + 4 + 4 +
// 2 = 12 dots, the third 4 + 6 + 4 * 8 + 6 + 4 = 52. Touching dots would merge into fewer blobs,
// so the count also proves the gaps.
TEST(DotGrid, DrawsOneRoundDotPerCellOfTheShapeAtEverySize) {
    const struct {
        const char* rows;
        int dots;
    } shapes[] = {
        {"ooo/ooo/ooo/ooo", 12},
        {".oo./oooo/oooo/.oo.", 12},
        {"..oooo../.oooooo./oooooooo/oooooooo/oooooooo/oooooooo/.oooooo./..oooo..", 52},
    };
    for (const auto& s : shapes) {
        const std::string name = Picture::MakeDotGrid(s.rows)->text;
        EXPECT_TRUE(Painter().Known(name)) << name;
        for (int px : {40, 96, 300}) {
            SCOPED_TRACE(std::string(s.rows) + " at " + std::to_string(px));
            Coverage c;
            ASSERT_TRUE(Painter().PaintIcon(name, px, px, 1, c));
            // A padding of 1 adds a pixel on each side: 40 becomes 42. The border loop below
            // checks that this ring stays empty.
            ASSERT_EQ(c.width, px + 2);
            EXPECT_EQ(Blobs(c), s.dots);
            // Anti-aliased rims, nothing on the padding.
            int partial = 0, border = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    uint8_t a = c.At(x, y);
                    partial += a > 0 && a < 255;
                    if (x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1) border += a > 0;
                }
            EXPECT_GT(partial, 0);
            EXPECT_EQ(border, 0);
        }
    }
}

TEST(DotGrid, AWideRectKeepsTheDotsRoundAndCentred) {
    Coverage c;
    ASSERT_TRUE(Painter().PaintIcon(Picture::MakeDotGrid("oo/oo")->text, 200, 100, 0, c));
    // Two columns of 50-pixel pitch, centred: the ink spans x 50..150 only.
    for (int y = 0; y < c.height; ++y) {
        EXPECT_EQ(c.At(10, y), 0);
        EXPECT_EQ(c.At(190, y), 0);
    }
    // With columns starting at x 50, the dot centres are at x 75 and 125 and at y 25 and 75. The
    // point (100, 50) is where the four cells meet.
    EXPECT_EQ(c.At(75, 25), 255);
    EXPECT_EQ(c.At(125, 75), 255);
    EXPECT_EQ(c.At(100, 50), 0) << "a gap between the dots";
}

// The first two have the prefix but no "o", the last two lack the colon. Known and PaintIcon must
// agree, so a caller can ask first and rely on the answer.
TEST(DotGrid, NamesWithoutADotAreNotPictures) {
    for (const char* name : {"dotgrid:", "dotgrid:..../....", "dotgrid", "dotgridoo"}) {
        Coverage c;
        EXPECT_FALSE(Painter().Known(name)) << name;
        EXPECT_FALSE(Painter().PaintIcon(name, 48, 48, 1, c)) << name;
    }
}

}  // namespace
