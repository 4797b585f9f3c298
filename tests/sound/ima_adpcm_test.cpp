// The music's block decoder against SDL's own decoding of the whole file: the streamed
// track must sound exactly like the one SDL would have held decoded in memory.
#include "platform/sdl/ima_adpcm.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImaAdpcmWav, DecodesTheMusicSampleForSampleAsSdlDoes) {
    const std::string path = TESSADOT_SOURCE_DIR "/assets/sounds/Bgm1.wav";
    engine::ImaAdpcmWav wav;
    std::string why;
    ASSERT_TRUE(wav.Parse(ReadFile(path), why)) << why;

    SDL_AudioSpec have;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    ASSERT_NE(SDL_LoadWAV(path.c_str(), &have, &buf, &len), nullptr) << SDL_GetError();
    ASSERT_EQ(have.format, AUDIO_S16LSB);
    EXPECT_EQ(have.channels, wav.channels());
    EXPECT_EQ(have.freq, wav.rate());
    const auto* reference = reinterpret_cast<const int16_t*>(buf);
    const size_t samples = len / 2;

    std::vector<int16_t> all, block;
    for (size_t b = 0; b < wav.blocks(); ++b) {
        wav.DecodeBlock(b, block);
        all.insert(all.end(), block.begin(), block.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(wav.frames()) * wav.channels());
    ASSERT_EQ(all.size(), samples);
    size_t differ = 0;
    for (size_t i = 0; i < samples; ++i) differ += all[i] != reference[i];
    EXPECT_EQ(differ, 0u);
    SDL_FreeWAV(buf);
}

TEST(ImaAdpcmWav, RefusesWhatItCannotRead) {
    engine::ImaAdpcmWav wav;
    std::string why;
    EXPECT_FALSE(wav.Parse({}, why));
    EXPECT_FALSE(wav.Parse(ReadFile(TESSADOT_SOURCE_DIR "/assets/sounds/C3.wav"), why))
        << "a PCM file is not IMA ADPCM";
    std::vector<uint8_t> cut = ReadFile(TESSADOT_SOURCE_DIR "/assets/sounds/Bgm1.wav");
    cut.resize(cut.size() / 2);  // the data chunk now runs past the end
    EXPECT_FALSE(wav.Parse(cut, why));
}

}  // namespace
