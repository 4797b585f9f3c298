// The window mixer's decoding of whole sound files: a PCM WAV gives its own samples, an
// mp3 exactly the sound its info tag describes (the encoder delay and padding cut), and
// what cannot be read gives a reason instead of samples.
#include "platform/sdl/sound_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sdl/mp3_gapless.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

fs::path Sound(const char* name) {
    return fs::path(TESSADOT_ASSET_DIR) / "sounds" / name;
}

TEST(SoundFile, PcmWavGivesItsOwnSamples) {
    engine::Pcm pcm;
    std::string why;
    ASSERT_TRUE(engine::DecodeSoundFile(Sound("G3.wav").string(), 22050, pcm, why)) << why;
    const std::string file = Bytes(Sound("G3.wav"));
    const size_t data = file.find("data");
    ASSERT_NE(data, std::string::npos);
    ASSERT_EQ(pcm.channels, 1);
    ASSERT_EQ(pcm.samples.size() * 2, file.size() - data - 8);
    EXPECT_EQ(std::memcmp(pcm.samples.data(), file.data() + data + 8, pcm.samples.size() * 2), 0);

    // At another rate it is converted: twice the rate, twice the frames.
    engine::Pcm fast;
    ASSERT_TRUE(engine::DecodeSoundFile(Sound("G3.wav").string(), 44100, fast, why)) << why;
    EXPECT_NEAR(static_cast<double>(fast.frames()), 2.0 * pcm.frames(), 2.0);
}

TEST(SoundFile, Mp3DecodesToExactlyTheTaggedSound) {
    for (const char* name : {"SetBoardItem.mp3", "HasError.mp3", "AddScore.mp3"}) {
        SCOPED_TRACE(name);
        const engine::Mp3Gapless tag = engine::ReadMp3Gapless(Bytes(Sound(name)));
        ASSERT_TRUE(tag.found);
        engine::Pcm pcm;
        std::string why;
        ASSERT_TRUE(engine::DecodeSoundFile(Sound(name).string(), tag.rate, pcm, why)) << why;
        EXPECT_EQ(pcm.channels, 1);
        EXPECT_EQ(pcm.frames(), tag.Samples());
    }
}

TEST(SoundFile, UnreadableFilesGiveAReason) {
    const fs::path dir = fs::temp_directory_path() / ("tessadot-sf-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "empty.mp3").flush();
    std::ofstream(dir / "noise.mp3", std::ios::binary) << std::string(3000, '\x5a');
    std::ofstream(dir / "text.wav") << "not a wave file at all";
    const std::string wav = Bytes(Sound("C3.wav"));
    std::ofstream(dir / "cut.wav", std::ios::binary) << wav.substr(0, 30);
    for (const char* name :
         {"missing.wav", "missing.mp3", "empty.mp3", "noise.mp3", "text.wav", "cut.wav"}) {
        SCOPED_TRACE(name);
        engine::Pcm pcm;
        std::string why;
        EXPECT_FALSE(engine::DecodeSoundFile((dir / name).string(), 22050, pcm, why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(pcm.samples.empty());
    }
    fs::remove_all(dir);
}

}  // namespace
