// The title screen, rendered headless, against the committed reference picture.
// To accept a deliberate change of look: TESSADOT_UPDATE_GOLDEN=1 ./test_app
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/script_driver.h"
#include "app_test_util.h"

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

TEST(TitleScreen, MatchesTheReferencePicture) {
    const fs::path golden = fs::path(TESSADOT_SOURCE_DIR) / "tests/app/golden/title_540x960.png";
    const fs::path actual = fs::path(TESSADOT_BINARY_DIR) / "title_540x960.actual.png";
    app::App a(apptest::HeadlessOptions(apptest::FreshFolder("title")));
    ASSERT_TRUE(a.ok()) << a.error();
    app::ScriptDriver d(a);
    // The fade-in is over at 0.3 s and the title leaves at 1 s on a first run.
    ASSERT_EQ(d.RunLine("wait 0.5"), 0);
    ASSERT_EQ(d.RunLine("shot " + actual.string()), 0) << d.lastError();

    if (const char* update = std::getenv("TESSADOT_UPDATE_GOLDEN"); update && *update == '1') {
        fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference picture rewritten: " << golden;
    }
    Image want = Load(golden), got = Load(actual);
    ASSERT_TRUE(want.px) << "cannot read " << golden;
    ASSERT_TRUE(got.px) << "cannot read " << actual;
    ASSERT_EQ(got.w, want.w);
    ASSERT_EQ(got.h, want.h);

    // Small differences in anti-aliasing are fine; a missing or moved element is not,
    // even a small one like the row of dots, so strong differences are counted too.
    const size_t n = static_cast<size_t>(got.w) * static_cast<size_t>(got.h);
    double sum = 0;
    size_t strong = 0;
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int diff = std::abs(int(got.px.get()[i * 3 + c]) - int(want.px.get()[i * 3 + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        if (worst > 48) ++strong;
    }
    const double mean = sum / (3.0 * static_cast<double>(n));
    EXPECT_LT(mean, 1.0) << "mean absolute difference per channel; see " << actual;
    EXPECT_LT(static_cast<double>(strong), 0.001 * static_cast<double>(n))
        << strong << " pixels differ strongly; see " << actual;
}

}  // namespace
