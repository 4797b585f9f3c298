/*
 * Reads IMA ADPCM WAV files and expands them to 16-bit samples one block at a time. Parse must
 * succeed first: it keeps the file's bytes, finds the format and data chunks and works out the
 * block and frame counts that DecodeBlock relies on. Each block carries its own starting state in
 * its header, so DecodeBlock can take blocks in any order and keeps nothing between calls.
 */
#include "platform/sdl/ima_adpcm.h"

#include <algorithm>

namespace engine {

namespace {

constexpr int16_t kStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexShift[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// One channel's running predictor: the last sample and the position in kStep. Next turns a 4-bit
// code into a change of the sample, with bit 3 as its sign, then moves the index, so large codes
// widen the next step. From sample 0 and index 0, code 7 adds 0 + 7 + 3 + 1 = 11 and moves the
// index to 8, where the step is 16.
struct Channel {
    int sample = 0;
    int index = 0;
    int16_t Next(int nibble) {
        const int step = kStep[index];
        int delta = step >> 3;
        if (nibble & 4) delta += step;
        if (nibble & 2) delta += step >> 1;
        if (nibble & 1) delta += step >> 2;
        sample = std::clamp(sample + ((nibble & 8) ? -delta : delta), -32768, 32767);
        // Keeps the next lookup inside the 89 entries of kStep.
        index = std::clamp(index + kIndexShift[nibble], 0, 88);
        return static_cast<int16_t>(sample);
    }
};

}  // namespace

bool ImaAdpcmWav::Parse(std::vector<uint8_t> file, std::string& why) {
    file_ = std::move(file);
    const uint8_t* p = file_.data();
    const size_t n = file_.size();
    if (n < 12 || std::string(reinterpret_cast<const char*>(p), 4) != "RIFF" ||
        std::string(reinterpret_cast<const char*>(p + 8), 4) != "WAVE") {
        why = "not a WAVE file";
        return false;
    }
    bool haveFormat = false;
    uint64_t factFrames = 0;
    for (size_t at = 12; at + 8 <= n;) {
        const std::string id(reinterpret_cast<const char*>(p + at), 4);
        const size_t size = U32(p + at + 4);
        const size_t body = at + 8;
        // The loop condition ensures body <= n, so the subtraction cannot wrap; adding size to
        // body instead could overflow where size_t is 32 bits.
        if (size > n - body) {
            why = "a chunk runs past the end of the file";
            return false;
        }
        if (id == "fmt " && size >= 16) {
            if (U16(p + body) != 0x11 || U16(p + body + 14) != 4) {
                why = "not IMA ADPCM";
                return false;
            }
            channels_ = U16(p + body + 2);
            rate_ = static_cast<int>(U32(p + body + 4));
            blockAlign_ = U16(p + body + 12);
            samplesPerBlock_ = size >= 20 ? U16(p + body + 18) : 0;
            haveFormat = true;
        } else if (id == "fact" && size >= 4) {
            factFrames = U32(p + body);
        } else if (id == "data") {
            dataOffset_ = body;
            dataSize_ = size;
        }
        // Chunks are padded to an even length: a body of 5 bytes at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    if (!haveFormat || dataOffset_ == 0) {
        why = "no format or no data";
        return false;
    }
    // A block needs its 4-byte header and at least 4 data bytes per channel, in whole groups of 4
    // bytes per channel, which the stereo loop in DecodeBlock steps by.
    if (channels_ < 1 || channels_ > 2 || rate_ <= 0 || blockAlign_ < 8 * channels_ ||
        (blockAlign_ % (4 * channels_)) != 0) {
        why = "an IMA ADPCM layout this player does not read";
        return false;
    }
    // Two samples per data byte, plus the one in the header: a mono block of 256 bytes gives 252 *
    // 2 + 1 = 505. The file's own figure is used only if it is positive and no larger.
    const int fromAlign = (blockAlign_ - 4 * channels_) * 2 / channels_ + 1;
    if (samplesPerBlock_ <= 0 || samplesPerBlock_ > fromAlign) samplesPerBlock_ = fromAlign;
    // Rounded up to count a short last block: 600 bytes in blocks of 256 make 3, the last with 88
    // bytes and, in mono, 84 * 2 + 1 = 169 frames.
    blocks_ = (dataSize_ + static_cast<size_t>(blockAlign_) - 1) / static_cast<size_t>(blockAlign_);
    uint64_t frames = 0;
    for (size_t b = 0; b < blocks_; ++b) {
        const size_t bytes = std::min<size_t>(blockAlign_, dataSize_ - b * blockAlign_);
        if (bytes < static_cast<size_t>(4 * channels_)) break;
        frames += std::min<uint64_t>(samplesPerBlock_, (bytes - 4 * channels_) * 2 / channels_ + 1);
    }
    // The fact chunk can shorten the track but not lengthen it past what the data holds.
    frames_ = factFrames > 0 ? std::min(factFrames, frames) : frames;
    return frames_ > 0;
}

int ImaAdpcmWav::DecodeBlock(size_t index, std::vector<int16_t>& out) const {
    out.clear();
    if (index >= blocks_) return 0;
    const size_t start = index * static_cast<size_t>(blockAlign_);
    const size_t bytes = std::min<size_t>(blockAlign_, dataSize_ - start);
    const uint8_t* p = file_.data() + dataOffset_ + start;
    const int ch = channels_;
    if (bytes < static_cast<size_t>(4 * ch)) return 0;
    // Frames up to the file's own count: the last block may hold padding.
    const uint64_t before = static_cast<uint64_t>(index) * static_cast<uint64_t>(samplesPerBlock_);
    // With 505 frames a block and 1100 in the file, block 2 has 1010 before it and yields 90.
    int frames = static_cast<int>(
        std::min<uint64_t>({static_cast<uint64_t>(samplesPerBlock_), (bytes - 4 * ch) * 2 / ch + 1,
                            frames_ > before ? frames_ - before : 0}));
    if (frames <= 0) return 0;
    out.assign(static_cast<size_t>(frames) * ch, 0);
    Channel state[2];
    for (int c = 0; c < ch; ++c) {
        state[c].sample = static_cast<int16_t>(U16(p + 4 * c));
        // The index comes from the file, so it is clamped before it reaches kStep.
        state[c].index = std::clamp<int>(p[4 * c + 2], 0, 88);
        out[static_cast<size_t>(c)] = static_cast<int16_t>(state[c].sample);
    }
    // After the headers, nibbles low first: mono byte after byte, stereo in turns of
    // 4 bytes (8 samples) per channel.
    const uint8_t* d = p + 4 * ch;
    const size_t dataBytes = bytes - 4 * ch;
    if (ch == 1) {
        for (size_t at = 0; at < dataBytes && 1 + 2 * static_cast<int>(at) < frames; ++at)
            for (int k = 0; k < 2; ++k) {
                const int f = 1 + 2 * static_cast<int>(at) + k;
                const int16_t s = state[0].Next(k ? d[at] >> 4 : d[at] & 0x0F);
                // A byte always yields two samples; when the frame count is even, the last high
                // nibble falls past the end and is dropped.
                if (f < frames) out[static_cast<size_t>(f)] = s;
            }
        return frames;
    }
    int frame = 1;
    for (size_t at = 0; at + 4 * ch <= dataBytes && frame < frames; at += 4 * ch) {
        for (int c = 0; c < ch; ++c)
            for (int k = 0; k < 8; ++k) {
                const int f = frame + k;
                // For c = 1 and k = 5 this is byte 6 of the group, high nibble; in the first group
                // it lands in frame 6, at out[13].
                const uint8_t byte = d[at + 4 * c + k / 2];
                const int16_t s = state[c].Next((k & 1) ? byte >> 4 : byte & 0x0F);
                if (f < frames) out[static_cast<size_t>(f) * ch + c] = s;
            }
        frame += 8;
    }
    return frames;
}

}  // namespace engine
