#pragma once
// Comparing a headless screenshot with a committed reference picture, for the tests that
// keep the game's look from drifting. To accept a deliberate change of look, run the test
// with TESSADOT_UPDATE_GOLDEN=1: it rewrites the reference and skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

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

namespace golden {

struct Image {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
};

inline Image Load(const std::filesystem::path& file) {
    Image img;
    int channels = 0;
    img.px.reset(stbi_load(file.c_str(), &img.w, &img.h, &channels, 3));
    return img;
}

// When TESSADOT_UPDATE_GOLDEN=1, copies `actual` over `reference` and returns true.
inline bool UpdateRequested(const std::filesystem::path& actual,
                            const std::filesystem::path& reference) {
    const char* update = std::getenv("TESSADOT_UPDATE_GOLDEN");
    if (!update || *update != '1') return false;
    std::filesystem::create_directories(reference.parent_path());
    std::filesystem::copy_file(actual, reference,
                               std::filesystem::copy_options::overwrite_existing);
    return true;
}

// A shot and its reference, loaded to be compared. `ok` is false, and the test has
// failed, when either cannot be read or their sizes differ.
struct Pair {
    Image got, want;
    bool ok = false;
};

inline Pair LoadPair(const std::filesystem::path& actual, const std::filesystem::path& reference) {
    Pair p;
    p.want = Load(reference);
    p.got = Load(actual);
    if (!p.want.px) {
        ADD_FAILURE() << "cannot read " << reference;
    } else if (!p.got.px) {
        ADD_FAILURE() << "cannot read " << actual;
    } else if (p.got.w != p.want.w || p.got.h != p.want.h) {
        ADD_FAILURE() << actual << " is " << p.got.w << "x" << p.got.h << ", its reference "
                      << p.want.w << "x" << p.want.h;
    } else {
        p.ok = true;
    }
    return p;
}

struct Difference {
    double mean = 0;       // mean absolute difference per channel over the whole picture
    double worstMean = 0;  // the same over the 1 % of pixels that differ most
    size_t strong = 0;     // pixels where some channel differs by more than 48
    size_t pixels = 0;
};

// Anti-aliasing may move a little between machines, so a few pixels may drift; a small
// element missing, moved or in the wrong colour touches too few pixels to show in the mean
// of a mostly empty picture, but it dominates the worst 1 % and the strong count.
inline Difference Compare(const Image& a, const Image& b) {
    Difference d;
    d.pixels = static_cast<size_t>(a.w) * static_cast<size_t>(a.h);
    if (d.pixels == 0) return d;
    std::vector<int> perPixel(d.pixels);
    double sum = 0;
    for (size_t i = 0; i < d.pixels; ++i) {
        int px = 0, worst = 0;
        for (int c = 0; c < 3; ++c) {
            int diff = std::abs(int(a.px.get()[i * 3 + c]) - int(b.px.get()[i * 3 + c]));
            px += diff;
            worst = std::max(worst, diff);
        }
        perPixel[i] = px;
        sum += px;
        if (worst > 48) ++d.strong;
    }
    const size_t worst = std::max<size_t>(1, d.pixels / 100);
    std::nth_element(perPixel.begin(), perPixel.begin() + static_cast<std::ptrdiff_t>(worst),
                     perPixel.end(), std::greater<int>());
    double worstSum = 0;
    for (size_t i = 0; i < worst; ++i) worstSum += perPixel[i];
    d.mean = sum / (3.0 * static_cast<double>(d.pixels));
    d.worstMean = worstSum / (3.0 * static_cast<double>(worst));
    return d;
}

}  // namespace golden
