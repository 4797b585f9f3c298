// lame's info tag in the committed effects, and finding the sound in the output of a
// decoder that reads the tag, of one that ignores it, and of one that also plays the
// tag's own frame (SDL_mixer's dr_mp3 in the browser build).
#include "platform/sdl/mp3_gapless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

fs::path Sound(const char* name) {
    return fs::path(TESSADOT_SOURCE_DIR) / "assets" / "sounds" / name;
}

TEST(Mp3Gapless, EveryEffectCarriesTheTagWithItsTrueLength) {
    struct Case {
        const char* file;
        size_t samples;  // the synthesised length, 22.05 kHz
    };
    for (Case c : {Case{"SetBoardItem.mp3", 2646}, Case{"HasError.mp3", 11025},
                   Case{"AddScore.mp3", 17640}}) {
        SCOPED_TRACE(c.file);
        const engine::Mp3Gapless tag = engine::ReadMp3Gapless(ReadBytes(Sound(c.file)));
        ASSERT_TRUE(tag.found) << "no info tag: decoders cannot trim the encoder delay";
        EXPECT_EQ(tag.rate, 22050);
        EXPECT_EQ(tag.samplesPerFrame, 576);
        EXPECT_EQ(tag.delay, 576);
        EXPECT_EQ(tag.Samples(), c.samples);
    }
}

TEST(Mp3Gapless, FindsTheSoundInEachDecodersOutput) {
    engine::Mp3Gapless tag;  // as in the tap: 7 frames, 576 delay, 810 padding
    tag.found = true;
    tag.rate = 22050;
    tag.samplesPerFrame = 576;
    tag.frames = 7;
    tag.delay = 576;
    tag.padding = 810;
    struct Case {
        const char* what;
        size_t decoded;
        bool ok;
        size_t first, count;
    };
    const Case cases[] = {
        {"trimmed by the decoder", 2646, true, 0, 2646},
        {"untrimmed", 7 * 576, true, 576 + 529, 2646},
        {"untrimmed, the tag's frame played as silence", 8 * 576, true, 576 + 576 + 529, 2646},
        {"shorter than the sound", 2000, false, 0, 2000},
        {"a length no decoder gives", 3000, false, 0, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t first = 99, count = 99;
        EXPECT_EQ(engine::GaplessSpan(tag, c.decoded, first, count), c.ok);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(count, c.count);
    }
}

TEST(Mp3Gapless, FilesWithoutTheTagAreLeftAlone) {
    for (const std::string& bytes : {std::string(), std::string("RIFF....WAVEfmt "),
                                     std::string(400, '\xFF'), ReadBytes(Sound("C3.wav"))}) {
        const engine::Mp3Gapless tag = engine::ReadMp3Gapless(bytes);
        EXPECT_FALSE(tag.found);
        size_t first = 1, count = 0;
        EXPECT_FALSE(engine::GaplessSpan(tag, 4608, first, count));
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(count, 4608u);
    }
}

}  // namespace
