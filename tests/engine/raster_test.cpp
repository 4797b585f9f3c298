// The raster library on its own: shapes by coverage, UTF-8, PNG files and the icon
// painter's registry, with no backend and no game look.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/picture.h"
#include "engine/raster/coverage.h"
#include "engine/raster/icons.h"
#include "engine/raster/png.h"
#include "engine/raster/shapes.h"
#include "engine/raster/utf8.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

TEST(Shapes, ADiscCoversItsInsideFullyAndItsRimInPart) {
    // A 20 px disc with one pixel of padding: full in the middle, empty in the corners and
    // on the padding, partly covered where the edge crosses a pixel.
    Coverage c;
    RasteriseShape(Picture::Of(Picture::Kind::Circle), 20, 20, 1, c);
    ASSERT_EQ(c.width, 22);
    ASSERT_EQ(c.height, 22);
    EXPECT_EQ(c.At(11, 11), 255);
    EXPECT_EQ(c.At(2, 2), 0);
    EXPECT_EQ(c.At(0, 11), 0);
    // The covered area is the disc's, and its rim is anti-aliased.
    double area = 0;
    int partial = 0;
    for (uint8_t a : c.alpha) {
        area += a / 255.0;
        partial += a > 0 && a < 255;
    }
    EXPECT_NEAR(area, 3.14159265 * 10 * 10, 1.5);
    EXPECT_GT(partial, 20);
    // A ring leaves its middle empty.
    Picture ring = Picture::Of(Picture::Kind::Ring);
    ring.thickness = 0.2f;
    RasteriseShape(ring, 20, 20, 1, c);
    EXPECT_EQ(c.At(11, 11), 0);
    EXPECT_EQ(c.At(2, 11), 255);
}

TEST(Shapes, RoundedRectanglesFollowTheirDistanceAtEveryPixel) {
    // Rows through the corners are filled in spans: every pixel must still be what its own
    // distance to the edge says, pills (the solved badge) and soft panels alike.
    struct Case {
        Picture::Kind kind;
        float radius, softness;
        int w, h;
    };
    for (const Case& k : {Case{Picture::Kind::RoundRect, 0.5f, 0, 145, 48},
                          Case{Picture::Kind::RoundRect, 0.2f, 0, 60, 33},
                          Case{Picture::Kind::RoundRect, 0.5f, 0, 9, 40},
                          Case{Picture::Kind::SoftRect, 0.3f, 0.4f, 80, 50}}) {
        Picture pic = Picture::Of(k.kind);
        pic.radius = k.radius;
        pic.softness = k.softness;
        Coverage c;
        RasteriseShape(pic, k.w, k.h, 1, c);
        const double cx = k.w / 2.0, cy = k.h / 2.0, corner = k.radius * std::min(k.w, k.h);
        const double band = std::max(1.0, k.softness * std::min(cx, cy));
        int worst = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const double qx = std::abs(x - 1 + 0.5 - cx) - (cx - corner);
                const double qy = std::abs(y - 1 + 0.5 - cy) - (cy - corner);
                const double d = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) +
                                 std::min(std::max(qx, qy), 0.0) - corner;
                double cov = 0.5 - d;
                if (k.kind == Picture::Kind::SoftRect) {
                    const double u = std::clamp(1.0 + d / band, 0.0, 1.0);
                    cov = 1.0 - u * u * (3.0 - 2.0 * u);
                }
                const int want = static_cast<int>(std::lround(std::clamp(cov, 0.0, 1.0) * 255));
                worst = std::max(worst, std::abs(want - c.At(x, y)));
            }
        EXPECT_LE(worst, 1) << k.w << "x" << k.h << " radius " << k.radius;
    }
}

TEST(Shapes, ADistanceShapeIsHalfCoveredWhereItsEdgeCrossesAPixelCentre) {
    Coverage c;
    c.Reset(10, 3);
    // A half-plane x < 4.5 in pixel units: pixel 4's centre is on the edge.
    PaintDistance(c, 0, 0, 1, [](Vec2 p) { return p.x - 4.5f; });
    EXPECT_EQ(c.At(3, 1), 255);
    EXPECT_EQ(c.At(4, 1), 128);
    EXPECT_EQ(c.At(5, 1), 0);
    EXPECT_LT(distance::Segment({5, 1}, {0, 0}, {10, 0}, 0.5f), 0.6f);
    EXPECT_FLOAT_EQ(distance::Disc({3, 4}, {0, 0}, 1), 4);
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string in;
        std::vector<char32_t> out;
    };
    const char32_t R = 0xFFFD;
    for (const Case& c : std::vector<Case>{
             {"Ab", {'A', 'b'}},
             {"\xC3\xA4\xE2\x82\xAC", {0xE4, 0x20AC}},
             {"\xF0\x9F\x98\x80", {0x1F600}},
             {"\xFF", {R}},
             {"\xC0\xAF", {R, R}},                // overlong "/"
             {"\xE2\x82", {R, R}},                // cut short at the end
             {"\xE2x", {R, 'x'}},                 // cut short by an ASCII byte
             {"\xED\xA0\x80", {R, R, R}},         // a surrogate
             {"\xF4\x90\x80\x80", {R, R, R, R}},  // past U+10FFFF
             {"\x80\x80", {R, R}},                // stray continuation bytes
         }) {
        EXPECT_EQ(DecodeUtf8(c.in), c.out) << Printable(c.in);
    }
}

TEST(Png, AWrittenFileHasThePngSignatureAndTheImagesSize) {
    const fs::path path =
        fs::path(::testing::TempDir()) / ("td_raster_" + std::to_string(::getpid()) + ".png");
    Image image(7, 3, Color{10, 20, 30, 255});
    Coverage dot;
    dot.Reset(1, 1);
    dot.alpha[0] = 255;
    image.Composite(dot, 6, 2, Color{200, 0, 0, 255});
    EXPECT_EQ(image.rgba[(2 * 7 + 6) * 4], 200);
    Log log;
    ASSERT_TRUE(WritePng(path.string(), image, log));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove(path);
    ASSERT_GT(bytes.size(), 33u);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
    // The first chunk is the header: width and height big-endian, 8 bits, RGBA.
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    auto be32 = [&](size_t at) {
        return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
               (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
    };
    EXPECT_EQ(be32(16), 7u);
    EXPECT_EQ(be32(20), 3u);
    EXPECT_EQ(bytes[24], 8);
    EXPECT_EQ(bytes[25], 6);
    // Nothing to write, or nowhere to write it: false, and no file.
    EXPECT_FALSE(WritePng(path.string(), 0, 0, nullptr, log));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(WritePng("/nonexistent-folder/x.png", image, log));
}

TEST(IconPainter, KnowsOnlyWhatIsRegisteredAndPaintsWithThePainterGiven) {
    IconPainter painter;
    Coverage c;
    // An empty painter knows nothing: not even the engine's own picture kind.
    EXPECT_FALSE(painter.Known("dotgrid:oo"));
    EXPECT_FALSE(painter.PaintIcon("square", 8, 8, 1, c));
    EXPECT_TRUE(c.alpha.empty());

    int calls = 0;
    painter.Add("square", [&calls](std::string_view name, int w, int h, int pad, Coverage& out) {
        ++calls;
        EXPECT_EQ(name, "square");
        for (int y = pad; y < pad + h; ++y)
            for (int x = pad; x < pad + w; ++x)
                out.alpha[static_cast<size_t>(y) * out.width + x] = 255;
    });
    painter.Add("bar", DistanceIcon([](Vec2 p) { return std::abs(p.y - 12) - 2; }));
    EXPECT_TRUE(painter.Known("square"));
    EXPECT_FALSE(painter.Known("squares"));
    EXPECT_FALSE(painter.PaintIcon("no_such_icon", 8, 8, 1, c));
    EXPECT_FALSE(painter.PaintIcon("square", 0, 8, 1, c)) << "an empty size";
    EXPECT_EQ(calls, 0);

    ASSERT_TRUE(painter.PaintIcon("square", 6, 4, 1, c));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(c.width, 8);
    ASSERT_EQ(c.height, 6);
    EXPECT_EQ(c.At(0, 0), 0) << "the padding is clear";
    EXPECT_EQ(c.At(1, 1), 255);
    EXPECT_EQ(c.At(6, 4), 255);
    // A distance icon's grid is fitted into the centred square: a 4-unit bar across the
    // middle of a 24-unit grid drawn at 48 px is 8 px tall.
    ASSERT_TRUE(painter.PaintIcon("bar", 48, 48, 0, c));
    EXPECT_EQ(c.At(24, 24), 255);
    EXPECT_EQ(c.At(24, 10), 0);
    int rows = 0;
    for (int y = 0; y < c.height; ++y) rows += c.At(24, y) == 255;
    EXPECT_EQ(rows, 8);
    // A second painter under a name replaces the first; names keep their first order.
    painter.Add("square", DistanceIcon([](Vec2) { return 100.0f; }));  // empty
    ASSERT_TRUE(painter.PaintIcon("square", 6, 4, 1, c));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(c.At(3, 3), 0);
    EXPECT_EQ(painter.Names(), (std::vector<std::string>{"square", "bar"}));
    // A kind takes every name it matches; names it refuses stay unknown.
    AddDotGrid(painter);
    EXPECT_TRUE(painter.Known("dotgrid:o."));
    EXPECT_FALSE(painter.Known("dotgrid:.."));
    EXPECT_EQ(painter.Names().size(), 2u);
}

}  // namespace
