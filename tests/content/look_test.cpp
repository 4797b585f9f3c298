// The game's look as the displays get it: every interface icon it registers, and the one
// program icon.
#include "content/look.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/raster/coverage.h"

namespace {

using content::theme::Look;
using engine::Coverage;

TEST(Icons, EveryNamedIconHasInkInsideItsSquare) {
    for (const std::string& name : Look().icons.Names()) {
        SCOPED_TRACE(name);
        Coverage c;
        ASSERT_TRUE(Look().icons.PaintIcon(name, 48, 48, 1, c));
        ASSERT_EQ(c.width, 50);
        int covered = 0, full = 0, border = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                uint8_t a = c.At(x, y);
                covered += a > 0;
                full += a == 255;
                if (x <= 1 || y <= 1 || x >= c.width - 2 || y >= c.height - 2) border += a > 0;
            }
        EXPECT_GT(full, 48 * 48 / 20) << "solid strokes";
        EXPECT_GT(covered, full) << "anti-aliased edges";
        EXPECT_EQ(border, 0) << "nothing touches the edge";
    }
    Coverage c;
    EXPECT_FALSE(Look().icons.PaintIcon("no_such_icon", 48, 48, 1, c));
    // A wide rect keeps the icon square and centred.
    ASSERT_TRUE(Look().icons.PaintIcon("close", 96, 48, 0, c));
    EXPECT_EQ(c.At(10, 24), 0);
    EXPECT_EQ(c.At(48, 24), 255);
}

TEST(Icons, TheThemeAlsoDrawsTheMapPicturesAndTheProgramIcon) {
    EXPECT_TRUE(Look().icons.Known("dotgrid:oo/oo"));
    EXPECT_EQ(Look().fonts.bold, content::theme::kBoldFont);
    ASSERT_TRUE(Look().appIcon);
    const std::vector<uint8_t> px = Look().appIcon(64, true);
    ASSERT_EQ(px.size(), 64u * 64 * 4);
    // Full bleed: the corner is the opaque tile, the background colour.
    EXPECT_EQ(px[0], content::theme::kBackground.r);
    EXPECT_EQ(px[2], content::theme::kBackground.b);
    EXPECT_EQ(px[3], 255);
}

}  // namespace
