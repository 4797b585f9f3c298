// tessadot-gensounds: synthesises the game's ten sound files into one folder.
//
//   tessadot-gensounds <output-folder>
//
// Everything is computed from fixed recipes and a fixed random seed, so a rerun
// reproduces the committed files (the mp3s through the same lame version). All sounds
// are mono at 22.05 kHz: the notes and the music as WAV (16-bit PCM for the notes, IMA
// ADPCM for the music, a quarter of the size), the three effects as mp3 through lame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "sound_analysis.h"

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Signal = std::vector<double>;

size_t Samples(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kRate));
}
double Time(size_t i) {
    return static_cast<double>(i) / kRate;
}

// Deterministic noise (xorshift64*), so every run yields the same files.
class Noise {
  public:
    explicit Noise(uint64_t seed) : state_(seed) {}
    double Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const uint64_t r = state_ * 0x2545F4914F6CDD1DULL;
        return static_cast<double>(r >> 11) / static_cast<double>(1ULL << 52) - 1.0;
    }

  private:
    uint64_t state_;
};

// Rises from exactly zero without a corner, so no sound starts with a click.
double RaisedCosine(double t, double length) {
    if (t >= length) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / length);
}

// Brings the last `fade` seconds smoothly down to exactly zero.
void FadeOutTail(Signal& s, double fade) {
    const size_t n = std::min(s.size(), Samples(fade));
    for (size_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k + 1) / static_cast<double>(n);  // 0 -> 1
        s[s.size() - n + k] *= 0.5 + 0.5 * std::cos(std::numbers::pi * t);
    }
}

void Scale(Signal& s, double gain) {
    for (double& v : s) v *= gain;
}

// Scales to a target active loudness, but never past the peak ceiling.
void ScaleToLoudness(Signal& s, double rmsDb, double peakCeiling) {
    double gain = std::pow(10.0, rmsDb / 20.0) / sounds::ActiveRms(s, kRate);
    gain = std::min(gain, peakCeiling / sounds::Peak(s));
    Scale(s, gain);
}

// Scales to a target loudness as a phone's speaker gives it back (above 500 Hz), but
// never past the peak ceiling.
void ScaleOnSpeaker(Signal& s, double rmsDb, double peakCeiling) {
    double gain =
        std::pow(10.0, rmsDb / 20.0) / sounds::ActiveRms(sounds::HighPass(s, kRate), kRate);
    gain = std::min(gain, peakCeiling / sounds::Peak(s));
    Scale(s, gain);
}

// ---- Notes ---------------------------------------------------------------------------

// A struck-string note: a handful of partials, each a pair of slightly detuned strings,
// stretched a little as real strings are, higher partials dying faster, with a two-stage
// decay (a quick fall after the strike, then a slower ring) and a faint felt thump.
Signal PianoNote(double f0, double seconds, Noise& noise, double decayScale = 1.0) {
    static constexpr std::array<double, 8> kPartials = {1.0,  0.5,  0.3,  0.2,
                                                        0.12, 0.07, 0.03, 0.035};
    constexpr double kInharmonicity = 0.00015;
    constexpr double kDetuneCents = 0.8;
    Signal out(Samples(seconds), 0.0);
    const double tau1 = 0.36 * decayScale * std::pow(261.63 / f0, 0.3);
    const double shift = std::numbers::pi * (noise.Next() + 1.0);
    for (size_t h = 1; h <= kPartials.size(); ++h) {
        const double n = static_cast<double>(h);
        const double fh = n * f0 * std::sqrt(1.0 + kInharmonicity * n * n);
        if (fh > 0.42 * kRate) break;
        const double tau = tau1 / (1.0 + 0.55 * (n - 1.0));
        // Schroeder's phases keep the partials from piling up into one tall early peak.
        // A per-note shift of the whole waveform keeps notes of a chord from cresting at
        // the same instant.
        const double phase =
            -std::numbers::pi * n * (n - 1.0) / static_cast<double>(kPartials.size()) + n * shift;
        for (double cents : {-kDetuneCents, kDetuneCents}) {
            const double f = fh * std::pow(2.0, cents / 1200.0);
            for (size_t i = 0; i < out.size(); ++i) {
                const double t = Time(i);
                const double env = 0.62 * std::exp(-t / tau) + 0.38 * std::exp(-t / (3.0 * tau));
                out[i] += 0.5 * kPartials[h - 1] * env * std::sin(kTwoPi * f * t + phase);
            }
        }
    }
    double low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Time(i);
        low += 0.25 * (noise.Next() - low);
        out[i] += 0.05 * low * std::exp(-t / 0.004);
        out[i] *= RaisedCosine(t, 0.005);
    }
    FadeOutTail(out, 0.25);
    return out;
}

// The game's own notes (the finish chord and its two spare notes). The same struck-
// string build as PianoNote, but voiced for a phone's speaker, which gives back little
// below 500 Hz: the partials carry on up to about 6 kHz, and a broad lift around 1.5 kHz
// keeps the 4th to 12th harmonics of the low notes strong, so even C3 is heard by its
// harmonics while its fundamental keeps the pitch. The upper partials ring nearly as long
// as the body, so the chord still sounds through a small speaker after the strike.
// Draws from `noise` exactly as PianoNote does, so the sounds made after it are the same.
Signal SpeakerNote(double f0, double seconds, Noise& noise) {
    constexpr double kInharmonicity = 0.00002;
    constexpr double kDetuneCents = 0.8;
    constexpr double kTopHz = 6000;
    Signal out(Samples(seconds), 0.0);
    const double tau1 = 0.42 * std::pow(261.63 / f0, 0.3);
    const double shift = std::numbers::pi * (noise.Next() + 1.0);
    int count = 0;
    while ((count + 1) * f0 < kTopHz) ++count;
    for (int h = 1; h <= count; ++h) {
        const double n = static_cast<double>(h);
        const double fh = n * f0 * std::sqrt(1.0 + kInharmonicity * n * n);
        const double octavesFromLift = std::log2(fh / 1500.0);
        const double lift = 1.0 + 3.0 * std::exp(-0.5 * octavesFromLift * octavesFromLift / 0.8);
        const double amp =
            lift / std::pow(n, 0.8) * (fh > 4000 ? std::exp(-(fh - 4000) / 1200) : 1);
        const double tau = tau1 / (1.0 + 0.12 * (n - 1.0));
        const double phase =
            -std::numbers::pi * n * (n - 1.0) / static_cast<double>(count) + n * shift;
        for (double cents : {-kDetuneCents, kDetuneCents}) {
            const double f = fh * std::pow(2.0, cents / 1200.0);
            for (size_t i = 0; i < out.size(); ++i) {
                const double t = Time(i);
                const double env = 0.3 * std::exp(-t / tau) + 0.7 * std::exp(-t / (4.0 * tau));
                out[i] += 0.5 * amp * env * std::sin(kTwoPi * f * t + phase);
            }
        }
    }
    double low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Time(i);
        low += 0.25 * (noise.Next() - low);
        out[i] += 0.05 * low * std::exp(-t / 0.004);
        out[i] *= RaisedCosine(t, 0.003);
    }
    FadeOutTail(out, 0.25);
    return out;
}

// ---- Effects -------------------------------------------------------------------------

// A light wooden tap: two damped modes that glide down a touch, over a tiny tick of noise.
Signal PlacementClick(Noise& noise) {
    Signal out(Samples(0.12), 0.0);
    struct Mode {
        double hz, tau, amp;
    };
    static constexpr std::array<Mode, 3> kModes = {
        {{1350, 0.018, 1.0}, {2870, 0.009, 0.45}, {4100, 0.005, 0.2}}};
    for (const Mode& m : kModes) {
        double phase = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = Time(i);
            const double hz = m.hz * (1.0 + 0.12 * std::exp(-t / 0.01));
            phase += kTwoPi * hz / kRate;
            out[i] += m.amp * std::exp(-t / m.tau) * std::sin(phase);
        }
    }
    double prev = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Time(i);
        const double white = noise.Next();
        out[i] += 0.25 * (white - prev) * std::exp(-t / 0.0025);
        prev = white;
        out[i] *= RaisedCosine(t, 0.0008);
    }
    FadeOutTail(out, 0.03);
    return out;
}

// A soft reedy tone: harmonics falling off steeply, so it buzzes without rasping.
void AddReedTone(Signal& out, double hz, double start, double length) {
    const size_t begin = Samples(start);
    const size_t count = Samples(length);
    for (size_t k = 0; k < count && begin + k < out.size(); ++k) {
        const double t = Time(k);
        double v = 0;
        for (int h = 1; h <= 12; ++h) {
            if (h * hz > 0.42 * kRate) break;
            v += std::sin(kTwoPi * h * hz * t) / std::pow(h, 1.6);
        }
        double env = RaisedCosine(t, 0.012) * std::exp(-t / 0.6);
        const double untilEnd = length - t;
        if (untilEnd < 0.06) env *= 0.5 - 0.5 * std::cos(std::numbers::pi * untilEnd / 0.06);
        out[begin + k] += v * env;
    }
}

// A low, gentle "uh-oh": two reedy tones a major third apart, falling.
Signal ErrorBuzz() {
    Signal out(Samples(0.5), 0.0);
    AddReedTone(out, 220.00, 0.0, 0.2);
    AddReedTone(out, 174.61, 0.185, 0.315);
    return out;
}

// A bright rising chime: C6, E6 and G6 struck in quick succession, each with a few
// bell-like partials that die faster the higher they lie.
Signal ScoreChime() {
    Signal out(Samples(0.8), 0.0);
    struct Partial {
        double ratio, amp, tau;
    };
    static constexpr std::array<Partial, 4> kPartials = {
        {{1.0, 1.0, 0.32}, {2.0, 0.3, 0.18}, {3.0, 0.12, 0.1}, {4.16, 0.06, 0.05}}};
    const std::array<std::pair<double, double>, 3> strikes = {
        {{1046.50, 0.0}, {1318.51, 0.06}, {1567.98, 0.12}}};
    for (const auto& [hz, start] : strikes) {
        const size_t begin = Samples(start);
        for (size_t k = 0; begin + k < out.size(); ++k) {
            const double t = Time(k);
            double v = 0;
            for (const Partial& p : kPartials) {
                if (hz * p.ratio > 0.42 * kRate) continue;
                v += p.amp * std::exp(-t / p.tau) * std::sin(kTwoPi * hz * p.ratio * t);
            }
            out[begin + k] += v * RaisedCosine(t, 0.002);
        }
    }
    FadeOutTail(out, 0.2);
    return out;
}

// ---- Music ---------------------------------------------------------------------------

double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// The track is rendered into a ring the length of the loop: whatever sounds past the
// end (the last notes' tails, the reverb) wraps round into the start, so the last
// sample runs on into the first exactly as any two neighbouring samples do.
class Ring {
  public:
    explicit Ring(size_t length) : data_(length, 0.0) {}
    void Add(double startSeconds, const Signal& voice, double gain) {
        const size_t begin = Samples(startSeconds);
        for (size_t k = 0; k < voice.size(); ++k) {
            data_[(begin + k) % data_.size()] += gain * voice[k];
        }
    }
    Signal& data() { return data_; }

  private:
    Signal data_;
};

// Soft pad: fundamental plus a little of the next three harmonics, two voices a few
// cents apart, slow swell and slow release.
Signal PadNote(double hz, double hold, double release) {
    Signal out(Samples(hold + release), 0.0);
    static constexpr std::array<double, 4> kHarmonics = {1.0, 0.25, 0.08, 0.04};
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Time(i);
        double v = 0;
        for (size_t h = 0; h < kHarmonics.size(); ++h) {
            const double n = static_cast<double>(h + 1);
            for (double cents : {-4.0, 4.0}) {
                const double f = n * hz * std::pow(2.0, cents / 1200.0);
                v += 0.5 * kHarmonics[h] * std::sin(kTwoPi * f * t + n * cents * 0.1);
            }
        }
        double env = RaisedCosine(t, 0.9);
        if (t > hold) env *= 0.5 + 0.5 * std::cos(std::numbers::pi * (t - hold) / release);
        out[i] = v * env;
    }
    return out;
}

// A sine with a touch of second and third harmonic, a raised-cosine attack and an
// exponential decay, faded out over its last `fade` seconds.
Signal HarmonicNote(double hz, double seconds, double second, double third, double attack,
                    double decay, double fade) {
    Signal out(Samples(seconds), 0.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Time(i);
        const double v = std::sin(kTwoPi * hz * t) + second * std::sin(kTwoPi * 2 * hz * t) +
                         third * std::sin(kTwoPi * 3 * hz * t);
        out[i] = v * RaisedCosine(t, attack) * std::exp(-t / decay);
    }
    FadeOutTail(out, fade);
    return out;
}

// Round bass: a soft pluck.
Signal BassNote(double hz, double length) {
    return HarmonicNote(hz, length, 0.3, 0.1, 0.015, 1.5, 0.3);
}

// Music-box melody voice: nearly pure, long ring.
Signal BellNote(double hz, double length) {
    return HarmonicNote(hz, length + 1.0, 0.15, 0.05, 0.01, 1.0, 0.8);
}

// A small Schroeder reverb. Run over the ring twice and kept from the second pass, so
// its state at the seam is the state the end of the track leaves: the output is
// exactly periodic (its memory fades within two seconds, far less than one loop).
void Reverb(Signal& ring, double wet) {
    struct Comb {
        std::vector<double> line;
        size_t pos = 0;
        double store = 0;
    };
    struct Allpass {
        std::vector<double> line;
        size_t pos = 0;
    };
    std::vector<Comb> combs;
    for (size_t d : {558u, 594u, 638u, 678u}) combs.push_back({std::vector<double>(d, 0.0)});
    std::vector<Allpass> allpasses;
    for (size_t d : {278u, 220u}) allpasses.push_back({std::vector<double>(d, 0.0)});
    constexpr double kFeedback = 0.8, kDamp = 0.3, kAllpassGain = 0.5;
    const Signal dry = ring;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < dry.size(); ++i) {
            const double in = dry[i] * 0.25;
            double sum = 0;
            for (Comb& c : combs) {
                const double out = c.line[c.pos];
                c.store = out * (1 - kDamp) + c.store * kDamp;
                c.line[c.pos] = in + c.store * kFeedback;
                c.pos = (c.pos + 1) % c.line.size();
                sum += out;
            }
            for (Allpass& a : allpasses) {
                const double buffered = a.line[a.pos];
                a.line[a.pos] = sum + buffered * kAllpassGain;
                a.pos = (a.pos + 1) % a.line.size();
                sum = buffered - sum;
            }
            if (pass == 1) ring[i] = dry[i] + wet * sum;
        }
    }
}

struct Chord {
    int root;                // bass note (MIDI)
    std::array<int, 3> pad;  // pad voicing
    std::array<int, 4> arp;  // arpeggio tones, low to high
};

// Eight slow bars in C major, one chord to a bar, 60 beats a minute: 32 s, and the last
// bar (G) leads back home to the first (C).
Signal BackgroundMusic(Noise& noise) {
    constexpr double kBeat = 1.0;  // seconds
    constexpr double kBar = 4 * kBeat;
    constexpr int kBars = 8;
    // C  Am  F  G  C  Em  F  G
    const std::array<Chord, kBars> chords = {{
        {36, {60, 64, 67}, {60, 64, 67, 72}},
        {45, {60, 64, 69}, {57, 60, 64, 69}},
        {41, {60, 65, 69}, {53, 57, 60, 65}},
        {43, {59, 62, 67}, {55, 59, 62, 67}},
        {36, {60, 64, 67}, {64, 67, 72, 76}},
        {40, {59, 64, 67}, {59, 64, 67, 71}},
        {41, {60, 65, 69}, {57, 60, 65, 69}},
        {43, {59, 62, 67}, {55, 59, 62, 71}},
    }};
    // Melody: (MIDI note, beats), four beats to each bar.
    const std::array<std::vector<std::pair<int, double>>, kBars> melody = {{
        {{79, 2}, {76, 1}, {74, 1}},
        {{72, 2}, {76, 2}},
        {{81, 2}, {79, 1}, {77, 1}},
        {{79, 2}, {74, 2}},
        {{76, 2}, {79, 1}, {84, 1}},
        {{83, 2}, {79, 2}},
        {{81, 1}, {79, 1}, {77, 1}, {81, 1}},
        {{79, 3}, {74, 1}},
    }};
    static constexpr std::array<int, 8> kArpPattern = {0, 2, 1, 3, 2, 1, 3, 2};

    Ring ring(Samples(kBars * kBar));
    for (int bar = 0; bar < kBars; ++bar) {
        const double barStart = bar * kBar;
        const Chord& c = chords[bar];
        for (int note : c.pad) ring.Add(barStart, PadNote(NoteHz(note), kBar, 1.2), 0.09);
        ring.Add(barStart, BassNote(NoteHz(c.root), 2 * kBeat), 0.2);
        ring.Add(barStart + 2 * kBeat, BassNote(NoteHz(c.root), 2 * kBeat), 0.14);
        for (int step = 0; step < 8; ++step) {
            const double accent = (step % 4 == 0) ? 1.0 : 0.7;
            const double jitter = 1.0 + 0.08 * noise.Next();
            const int note = c.arp[kArpPattern[step]];
            ring.Add(barStart + step * kBeat / 2, PianoNote(NoteHz(note), 1.5, noise, 0.8),
                     0.11 * accent * jitter);
        }
        double t = barStart;
        for (const auto& [note, beats] : melody[bar]) {
            ring.Add(t, BellNote(NoteHz(note), beats * kBeat), 0.1);
            t += beats * kBeat;
        }
    }
    Reverb(ring.data(), 0.35);
    return ring.data();
}

// ---- File writers --------------------------------------------------------------------

void PutU16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(std::string& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

int16_t ToPcm(double v) {
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

std::string PcmWav(const Signal& s) {
    std::string data;
    for (double v : s) PutU16(data, static_cast<uint16_t>(ToPcm(v)));
    std::string out = "RIFF";
    PutU32(out, static_cast<uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 1);  // mono
    PutU32(out, kRate);
    PutU32(out, kRate * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    out += "data";
    PutU32(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

// IMA ADPCM, mono. 616-byte blocks hold 1225 samples (the header sample plus 1224
// nibbles); the music's length is a whole number of blocks, so no decoder has to
// guess about a short last block.
constexpr uint32_t kAdpcmBlockAlign = 616;
constexpr uint32_t kAdpcmSamplesPerBlock = (kAdpcmBlockAlign - 4) * 2 + 1;

constexpr std::array<int, 89> kImaSteps = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int, 16> kImaIndexShift = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                -1, -1, -1, -1, 2, 4, 6, 8};

std::string AdpcmWav(const Signal& s) {
    std::vector<int16_t> pcm;
    for (double v : s) pcm.push_back(ToPcm(v));
    std::string data;
    int predictor = 0;
    int index = 0;
    for (size_t block = 0; block * kAdpcmSamplesPerBlock < pcm.size(); ++block) {
        const size_t first = block * kAdpcmSamplesPerBlock;
        predictor = pcm[first];  // each block restarts from an exact sample
        PutU16(data, static_cast<uint16_t>(static_cast<int16_t>(predictor)));
        data.push_back(static_cast<char>(index));
        data.push_back(0);
        uint8_t pending = 0;
        for (uint32_t k = 1; k < kAdpcmSamplesPerBlock; ++k) {
            const size_t at = first + k;
            const int target = at < pcm.size() ? pcm[at] : 0;
            const int step = kImaSteps[static_cast<size_t>(index)];
            int diff = target - predictor;
            int code = 0;
            if (diff < 0) {
                code = 8;
                diff = -diff;
            }
            int delta = step >> 3;
            if (diff >= step) {
                code |= 4;
                diff -= step;
                delta += step;
            }
            if (diff >= step >> 1) {
                code |= 2;
                diff -= step >> 1;
                delta += step >> 1;
            }
            if (diff >= step >> 2) {
                code |= 1;
                delta += step >> 2;
            }
            predictor += (code & 8) ? -delta : delta;
            predictor = std::clamp(predictor, -32768, 32767);
            index = std::clamp(index + kImaIndexShift[static_cast<size_t>(code)], 0, 88);
            if (k % 2 == 1) {
                pending = static_cast<uint8_t>(code);
            } else {
                data.push_back(static_cast<char>(pending | (code << 4)));
            }
        }
    }
    std::string out = "RIFF";
    PutU32(out, static_cast<uint32_t>(4 + 28 + 12 + 8 + data.size()));
    out += "WAVEfmt ";
    PutU32(out, 20);
    PutU16(out, 0x11);  // IMA ADPCM
    PutU16(out, 1);
    PutU32(out, kRate);
    PutU32(out, kRate * kAdpcmBlockAlign / kAdpcmSamplesPerBlock);
    PutU16(out, kAdpcmBlockAlign);
    PutU16(out, 4);
    PutU16(out, 2);
    PutU16(out, kAdpcmSamplesPerBlock);
    out += "fact";
    PutU32(out, 4);
    PutU32(out, static_cast<uint32_t>(pcm.size()));
    out += "data";
    PutU32(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

std::string Quote(const std::filesystem::path& p) {
    std::string q = "'";
    for (char c : p.string()) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

// lame keeps the input's 22.05 kHz (MPEG-2 layer III). The bit rate is 64 kbit/s because
// at 22.05 kHz mono that is the lowest whose frame is big enough for lame's info tag:
// below it lame silently leaves the tag out, and without the tag's encoder delay and
// padding a decoder plays about 50 ms of silence before every effect. With it, the
// mixer's decoder starts on the sound's first sample.
bool WriteMp3(const std::filesystem::path& path, const Signal& s) {
    const std::filesystem::path wav = path.string() + ".tmp.wav";
    if (!WriteFile(wav, PcmWav(s))) return false;
    const std::string cmd =
        "lame --quiet --noreplaygain -m m -b 64 -q 2 " + Quote(wav) + " " + Quote(path);
    const int rc = std::system(cmd.c_str());
    std::filesystem::remove(wav);
    if (rc != 0) std::cerr << "gensounds: lame failed (" << rc << ") for " << path << "\n";
    return rc == 0;
}

void Report(const std::string& name, const Signal& s, double expectedHz = 0) {
    std::printf(
        "%-17s %5.2f s  peak %5.3f (%6.1f dBFS)  active RMS %6.1f dBFS (%6.1f above 500 Hz)",
        name.c_str(), static_cast<double>(s.size()) / kRate, sounds::Peak(s),
        sounds::ToDb(sounds::Peak(s)), sounds::ToDb(sounds::ActiveRms(s, kRate)),
        sounds::ToDb(sounds::ActiveRms(sounds::HighPass(s, kRate), kRate)));
    if (expectedHz > 0) {
        const size_t from = sounds::AttackEnd(s, kRate);
        const double hz = sounds::EstimatePitch(s, from, Samples(0.3), kRate);
        std::printf("  pitch %7.2f Hz (%+.3f %%)", hz, 100.0 * (hz / expectedHz - 1.0));
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tessadot-gensounds <output-folder>\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::cerr << "gensounds: cannot create " << dir << ": " << ec.message() << "\n";
        return 1;
    }
    Noise noise(0x7E55AD07ULL);
    bool ok = true;

    // The four chord notes sound together at the end of a level: the chord's sum, not
    // each note, is held to a peak that leaves the music room beneath it (chord + music
    // stays under full scale at any point of the loop).
    constexpr double kChordPeak = 0.76;
    struct NoteTone {
        const char* file;
        double hz;
    };
    static constexpr std::array<NoteTone, 6> kNotes = {{{"C3.wav", 130.81},
                                                        {"E3.wav", 164.81},
                                                        {"G3.wav", 196.00},
                                                        {"C4.wav", 261.63},
                                                        {"E4.wav", 329.63},
                                                        {"G4.wav", 392.00}}};
    std::vector<Signal> notes;
    for (const NoteTone& n : kNotes) notes.push_back(SpeakerNote(n.hz, 1.0, noise));
    // Every note at the same loudness through the speaker, then all scaled together.
    for (Signal& n : notes) Scale(n, 0.1 / sounds::ActiveRms(sounds::HighPass(n, kRate), kRate));
    Signal chord(notes[0].size(), 0.0);
    for (size_t k = 0; k < 4; ++k) {
        for (size_t i = 0; i < chord.size(); ++i) chord[i] += notes[k][i];
    }
    const double gain = kChordPeak / sounds::Peak(chord);
    for (Signal& n : notes) Scale(n, gain);
    Scale(chord, gain);
    for (size_t k = 0; k < kNotes.size(); ++k) {
        ok = WriteFile(dir / kNotes[k].file, PcmWav(notes[k])) && ok;
        Report(kNotes[k].file, notes[k], kNotes[k].hz);
    }
    Report("chord C3+E3+G3+C4", chord);
    const double chordOnSpeaker =
        sounds::ToDb(sounds::ActiveRms(sounds::HighPass(chord, kRate), kRate));

    // The tap is the sound heard most often: light, and through a phone's speaker a
    // little under the finish chord, so the finish is the loudest moment of a level.
    Signal click = PlacementClick(noise);
    ScaleOnSpeaker(click, chordOnSpeaker - 1.5, 0.7);
    ok = WriteMp3(dir / "SetBoardItem.mp3", click) && ok;
    Report("SetBoardItem.mp3", click);

    // Peak ceilings leave the mp3 encoder room to overshoot, and the music room beneath.
    Signal error = ErrorBuzz();
    ScaleToLoudness(error, -15.0, 0.6);
    ok = WriteMp3(dir / "HasError.mp3", error) && ok;
    Report("HasError.mp3", error);

    // The score's chime follows the chord on a first pass and stays under it.
    Signal chime = ScoreChime();
    ScaleOnSpeaker(chime, chordOnSpeaker - 1.0, 0.6);
    ok = WriteMp3(dir / "AddScore.mp3", chime) && ok;
    Report("AddScore.mp3", chime);

    // The music sits well under the effects.
    Signal music = BackgroundMusic(noise);
    ScaleToLoudness(music, -29.5, 0.6);
    ok = WriteFile(dir / "Bgm1.wav", AdpcmWav(music)) && ok;
    Report("Bgm1.wav", music);
    const sounds::SeamFigures seam = sounds::MeasureSeam(music, kRate);
    std::printf("%-17s seam jump %.4f (typical step %.4f), slope change %.4f (typical %.4f)\n",
                "Bgm1.wav", seam.jump, seam.typicalStep, seam.slopeChange, seam.typicalCurve);

    if (!ok) {
        std::cerr << "gensounds: some files could not be written\n";
        return 1;
    }
    return 0;
}
