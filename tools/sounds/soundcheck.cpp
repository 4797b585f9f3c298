// tessadot-soundcheck: measures a folder of the game's sounds as the game hears them,
// decoded by the window's own loader at the mixer's 22.05 kHz.
//
//   tessadot-soundcheck <sound-folder>
//
// Per effect: where it is first heard (the first sample at a tenth of its peak), its
// peak, and its loudness in full and through a 500 Hz high-pass (a phone's speaker);
// then the finish chord, the music, and the peaks of the chord (and of the score's
// chime over the chord's tail) mixed over the music wherever the loop is.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdl/sound_file.h"
#include "sound_analysis.h"

namespace {

constexpr int kRate = 22050;
using Signal = std::vector<double>;

Signal Load(const std::string& path) {
    Signal out;
    engine::Pcm pcm;
    std::string why;
    if (!engine::DecodeSoundFile(path, kRate, pcm, why)) {
        std::fprintf(stderr, "soundcheck: cannot load %s: %s\n", path.c_str(), why.c_str());
        return out;
    }
    // The left channel: every packaged sound is mono.
    for (size_t i = 0; i < pcm.frames(); ++i)
        out.push_back(pcm.samples[i * static_cast<size_t>(pcm.channels)] / 32768.0);
    return out;
}

double Ms(size_t samples) {
    return 1000.0 * static_cast<double>(samples) / kRate;
}

double Loud(const Signal& s) {
    return sounds::ToDb(sounds::ActiveRms(s, kRate));
}

double OnSpeaker(const Signal& s) {
    return Loud(sounds::HighPass(s, kRate));
}

// The highest peak of `s` mixed over the looping `music`, trying every 5 ms of the loop.
double PeakOverMusic(const Signal& s, const Signal& music) {
    double worst = 0;
    for (size_t start = 0; start < music.size(); start += kRate / 200) {
        for (size_t i = 0; i < s.size(); ++i) {
            worst = std::max(worst, std::abs(s[i] + music[(start + i) % music.size()]));
        }
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessadot-soundcheck <sound-folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    static constexpr std::array<const char*, 9> kEffects = {
        "HasError.mp3", "SetBoardItem.mp3", "C3.wav", "E3.wav",      "G3.wav",
        "C4.wav",       "E4.wav",           "G4.wav", "AddScore.mp3"};
    std::printf("%-17s %9s %6s %8s %10s\n", "file", "onset ms", "peak", "loud dB", ">500Hz dB");
    for (const char* name : kEffects) {
        const Signal s = Load(dir + "/" + name);
        if (s.empty()) continue;
        std::printf("%-17s %9.2f %6.3f %8.1f %10.1f\n", name, Ms(sounds::Onset(s)), sounds::Peak(s),
                    Loud(s), OnSpeaker(s));
    }
    Signal chord;
    for (const char* name : {"C3.wav", "E3.wav", "G3.wav", "C4.wav"}) {
        const Signal s = Load(dir + "/" + name);
        chord.resize(std::max(chord.size(), s.size()), 0.0);
        for (size_t i = 0; i < s.size(); ++i) chord[i] += s[i];
    }
    std::printf("%-17s %9.2f %6.3f %8.1f %10.1f\n", "chord C3+E3+G3+C4", Ms(sounds::Onset(chord)),
                sounds::Peak(chord), Loud(chord), OnSpeaker(chord));
    const Signal music = Load(dir + "/Bgm1.wav");
    const Signal chime = Load(dir + "/AddScore.mp3");
    if (!music.empty()) {
        std::printf("%-17s %9s %6.3f %8.1f %10.1f\n", "Bgm1.wav", "", sounds::Peak(music),
                    Loud(music), OnSpeaker(music));
        Signal finish = chord;
        const size_t later = static_cast<size_t>(0.6 * kRate);
        finish.resize(std::max(finish.size(), later + chime.size()), 0.0);
        for (size_t i = 0; i < chime.size(); ++i) finish[later + i] += chime[i];
        const double overChord = PeakOverMusic(chord, music);
        const double overFinish = PeakOverMusic(finish, music);
        std::printf("chord over the music: peak %.3f (%.2f dBFS)\n", overChord,
                    sounds::ToDb(overChord));
        std::printf("chord, chime 0.6 s later, over the music: peak %.3f (%.2f dBFS)\n", overFinish,
                    sounds::ToDb(overFinish));
    }
    return 0;
}
