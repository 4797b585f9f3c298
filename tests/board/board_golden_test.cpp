// A played board, rendered headless, against the committed reference picture: map 0 level 0
// (3 x 4) at 540 x 960 with the path of its 4 laid to the end, so dots, numbers, shadows,
// the root marker, link bars and free cells all appear at once.
//
// To accept a deliberate change of look, rewrite the picture and look at it before
// committing:
//     TESSADOT_UPDATE_GOLDEN=1 build/tests/test_board --gtest_filter='BoardPicture.*'
// To check the comparison itself against another picture (an edited copy, say):
//     TESSADOT_BOARD_GOLDEN=/tmp/edited.png build/tests/test_board --gtest_filter='BoardPicture.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../app/app_test_util.h"
#include "app/app.h"
#include "app/script_driver.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;

struct Image {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
};

Image Load(const fs::path& file) {
    Image img;
    int channels = 0;
    img.px.reset(stbi_load(file.c_str(), &img.w, &img.h, &channels, 3));
    return img;
}

struct Difference {
    double mean = 0;       // mean absolute difference per channel over the whole picture
    double worstMean = 0;  // the same over the 1 % of pixels that differ most
};

// Anti-aliasing may move a little between machines, so a few pixels may drift; a dot in
// the wrong colour or a board moved by a pixel or two touches too few pixels to show in
// the mean of a mostly empty picture, but it dominates the worst 1 %.
Difference Compare(const Image& a, const Image& b) {
    const size_t n = static_cast<size_t>(a.w) * static_cast<size_t>(a.h);
    std::vector<int> perPixel(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        int px = 0;
        for (int c = 0; c < 3; ++c)
            px += std::abs(int(a.px.get()[i * 3 + c]) - int(b.px.get()[i * 3 + c]));
        perPixel[i] = px;
        sum += px;
    }
    const size_t worst = std::max<size_t>(1, n / 100);
    std::nth_element(perPixel.begin(), perPixel.begin() + static_cast<std::ptrdiff_t>(worst),
                     perPixel.end(), std::greater<int>());
    double worstSum = 0;
    for (size_t i = 0; i < worst; ++i) worstSum += perPixel[i];
    return {sum / (3.0 * static_cast<double>(n)), worstSum / (3.0 * static_cast<double>(worst))};
}

TEST(BoardPicture, MapZeroLevelZeroWithOnePathMatchesTheReference) {
    fs::path golden = fs::path(TESSADOT_SOURCE_DIR) / "tests/board/golden/map0_level0_540x960.png";
    if (const char* other = std::getenv("TESSADOT_BOARD_GOLDEN"); other && *other) golden = other;
    const fs::path actual = fs::path(TESSADOT_BINARY_DIR) / "map0_level0_540x960.actual.png";

    app::Options options = apptest::HeadlessOptions(apptest::FreshFolder("board"));
    options.width = 540;
    options.height = 960;
    options.sets = {{"hasSeenTutorial", 1}};
    options.map = 0;
    options.level = 0;
    app::App a(options);
    ASSERT_TRUE(a.ok()) << a.error();
    app::ScriptDriver d(a);

    // Past the title and the first screen; the board is built from the command line.
    ASSERT_EQ(d.RunLine("wait 2.5"), 0) << d.lastError();
    ASSERT_NE(d.Dump().find(R"("board":{"width":3,"height":4)"), std::string::npos)
        << "map 0 level 0 is not on screen";
    // The 4 in the top left corner, pulled down the left column to the bottom.
    // The wait lets the shine of the last laid cell end.
    for (const char* line : {"down cell:0,3", "drag cell:0,2", "drag cell:0,1", "drag cell:0,0",
                             "up cell:0,0", "wait 1"})
        ASSERT_EQ(d.RunLine(line), 0) << line << ": " << d.lastError();
    ASSERT_EQ(d.RunLine("shot " + actual.string()), 0) << d.lastError();

    if (const char* update = std::getenv("TESSADOT_UPDATE_GOLDEN"); update && *update == '1') {
        fs::create_directories(golden.parent_path());
        fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference picture rewritten: " << golden;
    }
    Image want = Load(golden), got = Load(actual);
    ASSERT_TRUE(want.px) << "cannot read " << golden;
    ASSERT_TRUE(got.px) << "cannot read " << actual;
    ASSERT_EQ(got.w, want.w);
    ASSERT_EQ(got.h, want.h);

    const Difference diff = Compare(got, want);
    EXPECT_LT(diff.mean, 0.5) << "mean absolute difference per channel; see " << actual;
    EXPECT_LT(diff.worstMean, 6.0)
        << "mean absolute difference per channel of the 1 % most different pixels; see " << actual;
}

}  // namespace
