/*
 * Holds a music track either as ADPCM bytes decoded block by block or as one block of ready
 * samples, and switches it between playing and paused. Both factories leave it stopped; Hold
 * starts it and records it in the caller's `sounding` pointer.
 */
#include "platform/sdl/music_stream.h"

#include <fstream>
#include <utility>

namespace engine {

std::unique_ptr<MusicStream> MusicStream::ReadAdpcm(const std::filesystem::path& path, int rate,
                                                    std::string& why) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        why = "cannot open the file";
        return nullptr;
    }
    // The file was opened at its end, so the position is its size.
    const std::streamoff size = in.tellg();
    if (size <= 0) {
        why = "an empty file";
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        why = "cannot read the file";
        return nullptr;
    }
    auto stream = std::make_unique<MusicStream>();
    if (!stream->wav_.Parse(std::move(bytes), why)) return nullptr;
    if (stream->wav_.rate() != rate) {
        why = "not at " + std::to_string(rate) + " Hz";
        return nullptr;
    }
    stream->adpcm_ = true;
    stream->channels_ = stream->wav_.channels();
    return stream;
}

std::unique_ptr<MusicStream> MusicStream::Whole(std::vector<int16_t> samples, int channels) {
    auto stream = std::make_unique<MusicStream>();
    stream->block_ = std::move(samples);
    stream->channels_ = channels;
    return stream;
}

void MusicStream::Decode(size_t index) {
    // A stream made by Whole already has its samples in block_, so there is nothing to decode.
    if (adpcm_) wav_.DecodeBlock(index, block_);
}

void MusicStream::Hold(bool play, bool looping, MusicStream*& sounding) {
    if (!play) {
        if (sounding == this && playing_) paused_ = true;
        return;
    }
    if (sounding == this && playing_) {
        // Resuming keeps the place in the track; `looping` is taken only on a fresh start.
        paused_ = false;
        return;
    }
    blockIndex_ = 0;
    inBlock_ = 0;
    Decode(0);
    looping_ = looping;
    playing_ = true;
    paused_ = false;
    // Taking over `sounding` makes a later Hold on the previous stream start it from the
    // beginning.
    sounding = this;
}

}  // namespace engine
