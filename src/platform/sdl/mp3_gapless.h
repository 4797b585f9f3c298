#pragma once
// The encoder delay and padding that lame writes into an mp3's info tag, and what they
// mean for a decoded effect. An mp3 decodes with the encoder's delay (and the decoder's
// own 529 samples) in front of the sound and padding behind it; a decoder that reads the
// tag trims both, one that does not (SDL_mixer's dr_mp3 in the browser build) plays them,
// and may even play the tag's own frame as silence. Knowing the sound's true length from
// the tag, the stretch that is the sound can be found in either decoder's output.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

struct Mp3Gapless {
    bool found = false;  // a Xing/Info tag with a frame count and lame's delay fields
    int rate = 0;        // the stream's sample rate
    int samplesPerFrame = 0;
    uint32_t frames = 0;  // audio frames after the tag's own frame
    int delay = 0;        // encoder delay, samples
    int padding = 0;      // samples added after the sound to fill the last frame
    // The sound's own length in samples.
    size_t Samples() const;
};

// Reads the tag from the first frame of an mp3 file's bytes (after an ID3v2 tag, if
// any). `found` is false when there is none.
Mp3Gapless ReadMp3Gapless(std::string_view bytes);

// Where the sound lies in `decoded` samples of one decoder's output at the stream's
// rate: `first` samples to skip and `count` to keep. A decoder that already trimmed
// gives first 0 and count `decoded`. False (and nothing to change) when the length
// fits no known decoder behaviour.
bool GaplessSpan(const Mp3Gapless& tag, size_t decoded, size_t& first, size_t& count);

}  // namespace engine
