// Measures the committed sound files: names and encodings, size, pitch of the notes,
// headroom, loudness order and the music's loop seam. Decoding goes through sox, which
// CI installs (sox, libsox-fmt-mp3); without it the measuring cases skip. What the game
// hears is measured as the game's own mixer decodes it (`DecodeSoundFile`): where each
// effect starts, and how loud it is through a phone-sized speaker.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../tools/sounds/sound_analysis.h"
#include "platform/sdl/sound_file.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRate = 22050;

fs::path SoundDir() {
    return fs::path(TESSADOT_SOURCE_DIR) / "assets" / "sounds";
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

uint32_t U16(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8);
}
uint32_t U32(const std::string& b, size_t at) {
    return U16(b, at) | (U16(b, at + 2) << 16);
}

enum class Kind { PcmWav, AdpcmWav, Mp3 };

struct SoundFile {
    const char* name;
    Kind kind;
};

constexpr std::array<SoundFile, 10> kFiles = {{
    {"HasError.mp3", Kind::Mp3},
    {"SetBoardItem.mp3", Kind::Mp3},
    {"C3.wav", Kind::PcmWav},
    {"E3.wav", Kind::PcmWav},
    {"G3.wav", Kind::PcmWav},
    {"C4.wav", Kind::PcmWav},
    {"E4.wav", Kind::PcmWav},
    {"G4.wav", Kind::PcmWav},
    {"AddScore.mp3", Kind::Mp3},
    {"Bgm1.wav", Kind::AdpcmWav},
}};

struct WavFormat {
    uint32_t tag = 0, channels = 0, rate = 0, bits = 0;
};

// Walks the RIFF chunks to the format chunk; tag 0 when the file is not a WAVE file.
WavFormat ReadWavFormat(const std::string& b) {
    WavFormat f;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return f;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = U32(b, at + 4);
        if (b.compare(at, 4, "fmt ") == 0 && at + 8 + 16 <= b.size()) {
            f.tag = U16(b, at + 8);
            f.channels = U16(b, at + 10);
            f.rate = U32(b, at + 12);
            f.bits = U16(b, at + 22);
            return f;
        }
        at += 8 + size + (size & 1);
    }
    return f;
}

struct Mp3Format {
    bool frame = false;
    int mpegVersion = 0;  // 1, 2 (2.5 reported as 25)
    int layer = 0;
    int rate = 0;
    bool mono = false;
};

// The first frame header, after an ID3v2 tag if there is one.
Mp3Format ReadMp3Format(const std::string& b) {
    Mp3Format f;
    size_t at = 0;
    if (b.size() >= 10 && b.compare(0, 3, "ID3") == 0) {
        at = 10 + ((static_cast<size_t>(b[6] & 0x7F) << 21) |
                   (static_cast<size_t>(b[7] & 0x7F) << 14) |
                   (static_cast<size_t>(b[8] & 0x7F) << 7) | static_cast<size_t>(b[9] & 0x7F));
    }
    if (at + 4 > b.size()) return f;
    const auto h = [&](size_t k) { return static_cast<uint8_t>(b[at + k]); };
    if (h(0) != 0xFF || (h(1) & 0xE0) != 0xE0) return f;
    f.frame = true;
    const int version = (h(1) >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layerBits = (h(1) >> 1) & 3;
    f.mpegVersion = version == 3 ? 1 : version == 2 ? 2 : version == 0 ? 25 : 0;
    f.layer = layerBits == 0 ? 0 : 4 - layerBits;
    static constexpr int kRates[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const int rateIndex = (h(2) >> 2) & 3;
    const int row = f.mpegVersion == 1 ? 0 : f.mpegVersion == 2 ? 1 : 2;
    f.rate = rateIndex < 3 && f.mpegVersion != 0 ? kRates[row][rateIndex] : 0;
    f.mono = ((h(3) >> 6) & 3) == 3;
    return f;
}

TEST(AudioAssets, FolderHoldsExactlyTheTenFilesInTheirFormats) {
    std::set<std::string> expected, found;
    for (const SoundFile& f : kFiles) expected.insert(f.name);
    for (const auto& entry : fs::directory_iterator(SoundDir())) {
        found.insert(entry.path().filename().string());
    }
    EXPECT_EQ(found, expected);

    for (const SoundFile& f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::string bytes = ReadBytes(SoundDir() / f.name);
        ASSERT_FALSE(bytes.empty());
        if (f.kind == Kind::Mp3) {
            EXPECT_EQ(ReadWavFormat(bytes).tag, 0u) << "a WAV file under an mp3 name";
            const Mp3Format m = ReadMp3Format(bytes);
            ASSERT_TRUE(m.frame) << "no MPEG frame header";
            EXPECT_EQ(m.layer, 3);
            EXPECT_EQ(m.rate, 22050);
            EXPECT_TRUE(m.mono);
        } else {
            const WavFormat w = ReadWavFormat(bytes);
            EXPECT_EQ(w.tag, f.kind == Kind::PcmWav ? 1u : 0x11u);  // PCM or IMA ADPCM
            EXPECT_EQ(w.channels, 1u);
            EXPECT_EQ(w.rate, 22050u);
            EXPECT_EQ(w.bits, f.kind == Kind::PcmWav ? 16u : 4u);
        }
    }
}

TEST(AudioAssets, TotalSizeFitsTheWebBudget) {
    uintmax_t total = 0;
    for (const SoundFile& f : kFiles) total += fs::file_size(SoundDir() / f.name);
    EXPECT_LT(total, 700u * 1024u);
}

// ---- Measurements on decoded audio --------------------------------------------------

bool HaveSox() {
    return std::system("sox --version >/dev/null 2>&1") == 0;
}

// Decodes to mono 22.05 kHz doubles (full scale 1.0). Empty on failure.
std::vector<double> Decode(const std::string& name) {
    const std::string cmd = "sox -V1 '" + (SoundDir() / name).string() +
                            "' -t raw -e signed -b 16 -c 1 -r 22050 - 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return {};
    std::vector<double> out;
    int16_t buf[4096];
    size_t n;
    while ((n = fread(buf, sizeof(int16_t), std::size(buf), pipe)) > 0) {
        for (size_t i = 0; i < n; ++i) out.push_back(buf[i] / 32768.0);
    }
    if (pclose(pipe) != 0) return {};
    return out;
}

class AudioMeasure : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveSox()) GTEST_SKIP() << "sox is not installed (packages: sox libsox-fmt-mp3)";
    }
    static std::vector<double> Load(const std::string& name) {
        std::vector<double> s = Decode(name);
        EXPECT_FALSE(s.empty()) << "sox could not decode " << name;
        return s;
    }
};

struct Note {
    const char* file;
    double hz;
};

constexpr std::array<Note, 6> kNotes = {{{"C3.wav", 130.81},
                                         {"E3.wav", 164.81},
                                         {"G3.wav", 196.00},
                                         {"C4.wav", 261.63},
                                         {"E4.wav", 329.63},
                                         {"G4.wav", 392.00}}};

TEST_F(AudioMeasure, NotesAreInTuneShortAndDecaying) {
    for (const Note& n : kNotes) {
        SCOPED_TRACE(n.file);
        const std::vector<double> s = Load(n.file);
        if (s.empty()) continue;
        const double seconds = static_cast<double>(s.size()) / kRate;
        EXPECT_GE(seconds, 0.7);
        EXPECT_LE(seconds, 1.3);

        // Searched from 50 Hz to 2 kHz, so an octave slip or a wrong note shows too.
        const size_t from = sounds::AttackEnd(s, kRate);
        const double hz = sounds::EstimatePitch(s, from, static_cast<size_t>(0.3 * kRate), kRate);
        EXPECT_NEAR(hz / n.hz, 1.0, 0.01) << "measured " << hz << " Hz";

        // A struck note dies away, and reaches silence without a cut-off click.
        const double head = sounds::Rms(s, from, from + static_cast<size_t>(0.1 * kRate));
        const double tail = sounds::Rms(s, s.size() - static_cast<size_t>(0.05 * kRate), s.size());
        EXPECT_LT(sounds::ToDb(tail), sounds::ToDb(head) - 30);
        EXPECT_LT(std::abs(s.back()), 0.002);
    }
}

TEST_F(AudioMeasure, NothingClipsAndTheFinishChordHasHeadroom) {
    for (const SoundFile& f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::vector<double> s = Load(f.name);
        EXPECT_LT(sounds::Peak(s), 0.99);
    }
    std::vector<double> chord;
    for (const char* name : {"C3.wav", "E3.wav", "G3.wav", "C4.wav"}) {
        const std::vector<double> s = Load(name);
        EXPECT_LE(sounds::Peak(s), 0.36) << name;
        chord.resize(std::max(chord.size(), s.size()), 0.0);
        for (size_t i = 0; i < s.size(); ++i) chord[i] += s[i];
    }
    EXPECT_LT(sounds::Peak(chord), 1.0);
}

TEST_F(AudioMeasure, MusicIsLongEnoughAndQuieterThanEveryEffect) {
    const std::vector<double> music = Load("Bgm1.wav");
    EXPECT_GE(static_cast<double>(music.size()) / kRate, 30.0);
    const double musicRms = sounds::ActiveRms(music, kRate);
    EXPECT_GT(sounds::ToDb(musicRms), -40) << "music too faint to hear";
    for (const SoundFile& f : kFiles) {
        if (f.kind == Kind::AdpcmWav) continue;
        SCOPED_TRACE(f.name);
        EXPECT_LT(musicRms, sounds::ActiveRms(Load(f.name), kRate));
    }
}

TEST_F(AudioMeasure, MusicLoopPointIsSeamless) {
    const std::vector<double> music = Load("Bgm1.wav");
    ASSERT_GT(music.size(), 3u);
    const sounds::SeamFigures seam = sounds::MeasureSeam(music, kRate);
    // The last sample runs on into the first like any other pair of neighbours ...
    EXPECT_LE(seam.jump, seam.typicalStep);
    // ... keeping its slope, so there is no kink ...
    EXPECT_LE(seam.slopeChange, seam.typicalCurve);
    // ... and the music does not fade out and back in around the seam.
    const double overall = sounds::Rms(music);
    EXPECT_GT(seam.endRms, 0.3 * overall);
    EXPECT_GT(seam.startRms, 0.3 * overall);
}

// ---- As the game's mixer decodes them -----------------------------------------------

// Every file through the window mixer's loader at its 22.05 kHz: the samples the game
// mixes, the mp3s' encoder delay trimmed.
class MixerDecoded : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (const SoundFile& f : kFiles) {
            engine::Pcm pcm;
            std::string why;
            if (!engine::DecodeSoundFile((SoundDir() / f.name).string(), static_cast<int>(kRate),
                                         pcm, why))
                continue;
            std::vector<double>& out = decoded_[f.name];
            for (size_t i = 0; i < pcm.frames(); ++i)
                out.push_back(pcm.samples[i * static_cast<size_t>(pcm.channels)] / 32768.0);
        }
    }
    static const std::vector<double>& Get(const std::string& name) {
        const std::vector<double>& s = decoded_[name];
        EXPECT_FALSE(s.empty()) << "the mixer could not load " << name;
        return s;
    }
    static double OnSpeakerDb(const std::vector<double>& s) {
        return sounds::ToDb(sounds::ActiveRms(sounds::HighPass(s, kRate), kRate));
    }
    static std::vector<double> Chord() {
        std::vector<double> chord;
        for (const char* name : {"C3.wav", "E3.wav", "G3.wav", "C4.wav"}) {
            const std::vector<double>& s = Get(name);
            chord.resize(std::max(chord.size(), s.size()), 0.0);
            for (size_t i = 0; i < s.size(); ++i) chord[i] += s[i];
        }
        return chord;
    }
    static inline std::map<std::string, std::vector<double>> decoded_;
};

TEST_F(MixerDecoded, EveryEffectIsHeardWithinFiveMillisecondsOfItsStart) {
    // A cell appears in the frame the finger reaches it; its tap must not trail it by
    // the mp3 encoder's delay (about 50 ms at 22.05 kHz when the decoder cannot trim it).
    for (const SoundFile& f : kFiles) {
        if (f.kind == Kind::AdpcmWav) continue;
        SCOPED_TRACE(f.name);
        const std::vector<double>& s = Get(f.name);
        if (s.empty()) continue;
        const double onsetMs = 1000.0 * static_cast<double>(sounds::Onset(s)) / kRate;
        EXPECT_LE(onsetMs, 5.0);
    }
}

TEST_F(MixerDecoded, NotesReachAPhoneSpeakerAndTheChordOutsoundsTheTap) {
    // Through a 500 Hz high-pass (what a phone's small speaker gives back) a note keeps
    // most of its loudness: its upper harmonics carry it, low as its pitch is.
    for (const Note& n : kNotes) {
        SCOPED_TRACE(n.file);
        const std::vector<double>& s = Get(n.file);
        if (s.empty()) continue;
        const double full = sounds::ToDb(sounds::ActiveRms(s, kRate));
        EXPECT_GT(OnSpeakerDb(s), full - 6.0) << "full band " << full << " dB";
    }
    // The finish is the loudest moment of a level on the speaker too: the chord is at
    // least as loud as a move's tap and as the score's chime.
    const double chord = OnSpeakerDb(Chord());
    EXPECT_GE(chord, OnSpeakerDb(Get("SetBoardItem.mp3")));
    EXPECT_GE(chord, OnSpeakerDb(Get("AddScore.mp3")));
}

TEST_F(MixerDecoded, TheErrorIsHeardOnASpeakerWithoutStandingOutOnHeadphones) {
    // Full band it is no louder than a move's tap; through the speaker's high-pass its
    // lifted 1-3 kHz harmonics keep it within 3 dB of the tap, not far under it.
    const std::vector<double>& error = Get("HasError.mp3");
    const std::vector<double>& tap = Get("SetBoardItem.mp3");
    ASSERT_FALSE(error.empty());
    const double full = sounds::ToDb(sounds::ActiveRms(error, kRate));
    const double tapFull = sounds::ToDb(sounds::ActiveRms(tap, kRate));
    EXPECT_LE(full, tapFull + 2.0) << "full band " << full << " dB, the tap " << tapFull;
    EXPECT_GE(OnSpeakerDb(error), OnSpeakerDb(tap) - 3.0);
    // It ends in silence: the last 5 ms are faded out, no click.
    const size_t tail = static_cast<size_t>(0.005 * kRate);
    EXPECT_LT(sounds::Peak(error, error.size() - tail), 0.01);
}

TEST_F(MixerDecoded, NothingClipsWithTheMusicPlaying) {
    // The mixer adds the streams; with the sum of the peaks under full scale nothing
    // clips, wherever in the loop the music is.
    const double music = sounds::Peak(Get("Bgm1.wav"));
    const std::vector<double> chord = Chord();
    EXPECT_LT(sounds::Peak(chord) + music, 0.99);
    // On a first pass the score's chime follows the chord after 0.6 s, over its tail.
    const size_t later = static_cast<size_t>(0.6 * kRate);
    EXPECT_LT(sounds::Peak(chord, later) + sounds::Peak(Get("AddScore.mp3")) + music, 0.99);
    for (const char* effect : {"SetBoardItem.mp3", "HasError.mp3", "AddScore.mp3"}) {
        EXPECT_LT(sounds::Peak(Get(effect)) + music, 0.99) << effect;
    }
}

}  // namespace
