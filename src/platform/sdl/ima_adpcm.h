#pragma once
// IMA ADPCM WAV files (the packaged music), read a block at a time, so that a track plays
// from its compressed bytes (a quarter of 16-bit PCM) instead of being held decoded whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ImaAdpcmWav {
  public:
    // Parses a whole file. False with a reason when it is not an IMA ADPCM WAV.
    bool Parse(std::vector<uint8_t> file, std::string& why);

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    size_t blocks() const { return blocks_; }
    int samplesPerBlock() const { return samplesPerBlock_; }
    // Frames in the file (the last block may be cut short).
    uint64_t frames() const { return frames_; }
    // Decodes block `index` into `out` (interleaved 16-bit frames, samplesPerBlock of
    // them, fewer for a short last block). Returns the frame count.
    int DecodeBlock(size_t index, std::vector<int16_t>& out) const;

  private:
    std::vector<uint8_t> file_;
    size_t dataOffset_ = 0, dataSize_ = 0;
    int channels_ = 0, rate_ = 0, blockAlign_ = 0, samplesPerBlock_ = 0;
    size_t blocks_ = 0;
    uint64_t frames_ = 0;
};

}  // namespace engine
