#include "platform/sdl/mp3_gapless.h"

namespace engine {

namespace {

// Delay of the layer III synthesis filterbank, which every decoder adds in front.
constexpr size_t kDecoderDelay = 529;

uint32_t Be32(std::string_view b, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

}  // namespace

size_t Mp3Gapless::Samples() const {
    const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(samplesPerFrame);
    const size_t trimmed = static_cast<size_t>(delay) + static_cast<size_t>(padding);
    return total > trimmed ? total - trimmed : 0;
}

Mp3Gapless ReadMp3Gapless(std::string_view b) {
    Mp3Gapless g;
    size_t at = 0;
    if (b.size() >= 10 && b.substr(0, 3) == "ID3") {
        at = 10 + ((static_cast<size_t>(b[6] & 0x7F) << 21) |
                   (static_cast<size_t>(b[7] & 0x7F) << 14) |
                   (static_cast<size_t>(b[8] & 0x7F) << 7) | static_cast<size_t>(b[9] & 0x7F));
    }
    if (at + 4 > b.size()) return g;
    const auto h = [&](size_t k) { return static_cast<uint8_t>(b[at + k]); };
    if (h(0) != 0xFF || (h(1) & 0xE0) != 0xE0) return g;
    const int version = (h(1) >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (h(1) >> 1) & 3;    // 1: layer III
    const int rateIndex = (h(2) >> 2) & 3;
    if (version == 1 || layer != 1 || rateIndex == 3) return g;
    static constexpr int kRates[3] = {44100, 48000, 32000};
    const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
    const bool mono = ((h(3) >> 6) & 3) == 3;
    const size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    size_t p = at + 4 + sideInfo;
    if (p + 8 > b.size()) return g;
    const std::string_view id = b.substr(p, 4);
    if (id != "Xing" && id != "Info") return g;
    const uint32_t flags = Be32(b, p + 4);
    p += 8;
    if (!(flags & 1) || p + 4 > b.size()) return g;  // no frame count: the length is unknown
    g.frames = Be32(b, p);
    p += 4;
    if (flags & 2) p += 4;    // byte count
    if (flags & 4) p += 100;  // seek table
    if (flags & 8) p += 4;    // quality
    // lame's extension: a 9-byte encoder name, then 12 bytes, then delay and padding as
    // two 12-bit numbers.
    if (p + 24 > b.size()) return g;
    const auto u = [&](size_t k) { return static_cast<int>(static_cast<uint8_t>(b[p + k])); };
    g.delay = (u(21) << 4) | (u(22) >> 4);
    g.padding = ((u(22) & 0x0F) << 8) | u(23);
    g.rate = kRates[rateIndex] / divisor;
    g.samplesPerFrame = version == 3 ? 1152 : 576;
    g.found = g.frames > 0;
    return g;
}

bool GaplessSpan(const Mp3Gapless& tag, size_t decoded, size_t& first, size_t& count) {
    first = 0;
    count = decoded;
    if (!tag.found) return false;
    const size_t sound = tag.Samples();
    if (sound == 0 || decoded < sound) return false;
    if (decoded == sound) return true;  // the decoder read the tag
    // An untrimmed decoder puts the delay and its filterbank's delay in front and the
    // padding (less the filterbank's delay) behind; one that plays the tag's frame as
    // audio puts one frame more in front. Whatever it did in front is what is left.
    const size_t tail = static_cast<size_t>(tag.padding) > kDecoderDelay
                            ? static_cast<size_t>(tag.padding) - kDecoderDelay
                            : 0;
    if (decoded < sound + tail) return false;
    const size_t lead = decoded - sound - tail;
    const size_t spf = static_cast<size_t>(tag.samplesPerFrame);
    const size_t expected = static_cast<size_t>(tag.delay) + kDecoderDelay;
    if (lead != expected && lead != expected + spf) return false;
    first = lead;
    count = sound;
    return true;
}

}  // namespace engine
