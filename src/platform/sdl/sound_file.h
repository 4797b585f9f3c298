#pragma once
// A sound file decoded whole to 16-bit samples at one rate, for the window's mixer. WAV
// (PCM, IMA or MS ADPCM, float) through SDL's own loader; MP3 through libmpg123, opened
// only for the decoding and let go right after, so that no decoder stays resident.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Pcm {
    int channels = 0;              // 1 or 2
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
};

// Decodes `path` to `rate` Hz, keeping its channel count (more than two are mixed down to
// two by SDL). False with a reason when the file cannot be read or decoded. An mp3 starts
// on its first sample: the encoder delay its info tag names is cut whichever way the
// decoder treats it.
bool DecodeSoundFile(const std::string& path, int rate, Pcm& out, std::string& why);

}  // namespace engine
