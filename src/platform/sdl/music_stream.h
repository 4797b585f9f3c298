#pragma once
// The music as the mixers play it: an IMA ADPCM track kept compressed and decoded a block
// at a time on the audio thread, looping from its last block straight to its first (as a
// chunk the 32 s track would be held decoded whole: 2.8 MB), or samples held whole as
// its one block. Shared by the window's mixer and the browser's SDL_mixer hook; each
// guards it against its audio thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/ima_adpcm.h"

namespace engine {

class MusicStream {
  public:
    // The IMA ADPCM track in `path` at `rate`, or null with a reason.
    static std::unique_ptr<MusicStream> ReadAdpcm(const std::filesystem::path& path, int rate,
                                                  std::string& why);
    // Interleaved 16-bit frames held whole.
    static std::unique_ptr<MusicStream> Whole(std::vector<int16_t> samples, int channels);

    int channels() const { return channels_; }
    bool playing() const { return playing_; }
    bool sounding() const { return playing_ && !paused_; }

    // Brings the stream in line with what is asked: sounding (from its start when it never
    // played or ran out, and then `sounding` is it) or held where it is.
    void Hold(bool play, bool looping, MusicStream*& sounding);
    void Stop() { playing_ = false; }

    // Hands the next `frames` frames to `put(frameIndex, left, right)`; false (and no
    // longer playing) when the track ran out without looping. Audio thread.
    template <class Put>
    bool Play(size_t frames, Put&& put) {
        const size_t ch = static_cast<size_t>(channels_);
        for (size_t f = 0; f < frames; ++f) {
            while (inBlock_ * ch >= block_.size()) {
                if (++blockIndex_ >= Blocks()) {
                    if (!looping_) return playing_ = false;
                    blockIndex_ = 0;
                }
                inBlock_ = 0;
                Decode(blockIndex_);
                if (block_.empty() && blockIndex_ == 0) return playing_ = false;  // nothing to loop
            }
            const int16_t* frame = &block_[inBlock_ * ch];
            put(f, frame[0], frame[ch - 1]);
            ++inBlock_;
        }
        return true;
    }

  private:
    size_t Blocks() const { return adpcm_ ? wav_.blocks() : 1; }
    void Decode(size_t index);  // a whole one's one block never changes

    ImaAdpcmWav wav_;
    bool adpcm_ = false;
    std::vector<int16_t> block_;  // the block being played, decoded (all of a whole one)
    int channels_ = 1;
    size_t blockIndex_ = 0;
    size_t inBlock_ = 0;  // next frame of `block_`
    bool playing_ = false, paused_ = false, looping_ = false;
};

}  // namespace engine
