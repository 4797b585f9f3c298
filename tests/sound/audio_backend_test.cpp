// The two audio backends: the headless one records what the game played; the SDL one
// really mixes it (checked on SDL's disk driver, whose output file is what a speaker
// would have received) and falls back to the silent dummy driver when no device opens.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "../../tools/sounds/sound_analysis.h"
#include "platform/backend/recorder.h"
#include "platform/headless/headless_audio.h"
#include "platform/sdl/ima_adpcm.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sound_file.h"

namespace {

namespace fs = std::filesystem;
using engine::HeadlessAudio;
using engine::Recorder;
using engine::SdlAudio;
using Strings = std::vector<std::string>;

// Drives the headless and the SDL audio backend through much the same calls (load by path, play by
// id, pause, focus, release) and checks what comes out. The headless tests read the calls back
// from a Recorder; the SDL tests ask for channels and state, or analyse the samples that the disk
// driver wrote to a raw file. Each fixture hands its backend a sink that fills a Diagnostics, so a
// test can demand a message or demand silence. An SDL test must choose its driver before it builds
// the backend, and reads the disk file only after the backend's scope has closed.
struct Diagnostics {
    Strings lines;
    std::function<void(std::string_view)> Sink() {
        // The lambda keeps a pointer to this object, so the Diagnostics must outlive the backend
        // and must not move. The view is copied into a string because it need not stay valid after
        // the call.
        return [this](std::string_view line) { lines.emplace_back(line); };
    }
    bool Mentions(std::string_view text) const {
        for (const std::string& l : lines) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

// ---- Headless ------------------------------------------------------------------------

class HeadlessAudioTest : public ::testing::Test {
  protected:
    Recorder recorder;
    Diagnostics diag;
    // Declared last because it is built from the two members above, and members are destroyed in
    // reverse order, so the backend goes before what it refers to.
    HeadlessAudio audio{recorder, TESSADOT_ASSET_DIR, diag.Sink()};
};

TEST_F(HeadlessAudioTest, RecordsEffectsByFileStemAndMusicCalls) {
    audio.CreatePool(16);
    const int32_t c3 = audio.LoadEffect("sounds/C3.wav");
    const int32_t error = audio.LoadEffect("sounds/HasError.mp3");
    const int32_t score = audio.LoadEffect("sounds/AddScore.mp3");
    ASSERT_NE(c3, 0);
    ASSERT_NE(error, 0);
    EXPECT_NE(c3, error);

    // C3 is played twice on purpose: each play is recorded, repeats included, under the name of
    // the file its id came from.
    for (int32_t id : {c3, error, c3, score}) EXPECT_NE(audio.PlayEffect(id, 1, -1, 1, 0, 1), 0);
    EXPECT_EQ(recorder.sounds.Take(), (Strings{"C3", "HasError", "C3", "AddScore"}));

    const int32_t bgm = audio.LoadMusic("sounds/Bgm1.wav");
    ASSERT_NE(bgm, 0);
    audio.SetLooping(bgm, true);
    audio.PlayMusic(bgm);
    EXPECT_TRUE(audio.MusicSounding());
    EXPECT_TRUE(audio.MusicLooping());
    audio.PauseMusic(bgm);
    EXPECT_FALSE(audio.MusicSounding());
    // Starting again after a pause is recorded as a plain second "start"; loading and SetLooping
    // leave no entry at all.
    audio.PlayMusic(bgm);
    EXPECT_EQ(recorder.music.Take(), (Strings{"start", "pause", "start"}));
    EXPECT_TRUE(diag.lines.empty());
}

TEST_F(HeadlessAudioTest, UnknownIdsAndMissingFilesPlayAndRecordNothing) {
    audio.CreatePool(16);
    EXPECT_EQ(audio.LoadEffect("sounds/Missing.wav"), 0);
    EXPECT_TRUE(diag.Mentions("sounds/Missing.wav"));
    EXPECT_EQ(audio.LoadMusic("sounds/Missing.wav"), 0);

    // This id was handed out and then given back, so the loop below covers the zero id, a number
    // not handed out here, a negative one and a stale one.
    const int32_t unloaded = audio.LoadEffect("sounds/E4.wav");
    audio.UnloadEffect(unloaded);
    for (int32_t id : {0, 999, -1, unloaded}) EXPECT_EQ(audio.PlayEffect(id, 1, -1, 1, 0, 1), 0);
    audio.PlayMusic(0);
    audio.PauseMusic(0);
    audio.PlayMusic(77);
    EXPECT_TRUE(recorder.sounds.Take().empty());
    EXPECT_TRUE(recorder.music.Take().empty());
    EXPECT_FALSE(audio.MusicSounding());

    // A released pool forgets its effects.
    const int32_t g4 = audio.LoadEffect("sounds/G4.wav");
    audio.ReleasePool();
    EXPECT_EQ(audio.PlayEffect(g4, 1, -1, 1, 0, 1), 0);
    EXPECT_TRUE(recorder.sounds.Take().empty());
}

TEST_F(HeadlessAudioTest, FocusHoldsMusicWithoutRecordingACall) {
    // No CreatePool here: music plays without an effect pool.
    const int32_t bgm = audio.LoadMusic("sounds/Bgm1.wav");
    audio.PlayMusic(bgm);
    audio.SetFocused(false);
    EXPECT_FALSE(audio.MusicSounding());
    audio.SetFocused(true);
    EXPECT_TRUE(audio.MusicSounding());
    // Paused by the game: regaining focus must not bring it back.
    audio.PauseMusic(bgm);
    audio.SetFocused(false);
    audio.SetFocused(true);
    EXPECT_FALSE(audio.MusicSounding());
    // Two game calls give two entries; the four focus changes above add nothing.
    EXPECT_EQ(recorder.music.Take(), (Strings{"start", "pause"}));
}

// ---- SDL -----------------------------------------------------------------------------

// Each case picks its SDL audio driver through the environment, as a user would, and
// shuts SDL down afterwards (which also drops any driver hint a fallback left behind).
class SdlAudioTest : public ::testing::Test {
  protected:
    // SDL reads SDL_AUDIODRIVER when its audio subsystem starts, so this must run before the
    // SdlAudio is built. The final 1 overwrites a value inherited from the caller's environment.
    void UseDriver(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        SDL_Init(SDL_INIT_AUDIO);  // may fail for a bogus driver: the backend copes
    }
    void TearDown() override {
        // SDL shuts down before the variables are cleared and the file is deleted, so no device is
        // still writing to it. diskFile is empty in tests that record nothing, and then there is
        // nothing to remove.
        SDL_Quit();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        if (!diskFile.empty()) fs::remove(diskFile);
    }

    // Runs `play` on the disk driver, lets the stream finish, and returns the file's
    // left and right channels.
    std::pair<std::vector<double>, std::vector<double>> RecordOnDisk(
        const std::function<int32_t(SdlAudio&)>& play) {
        // The process id keeps test processes running side by side from writing to the same file.
        // The path goes into the member so that TearDown deletes it even when a check fails.
        diskFile =
            (fs::temp_directory_path() / ("tessadot-audio-" + std::to_string(getpid()) + ".raw"))
                .string();
        // The disk driver looks this name up when its device opens, so it has to be set before the
        // backend exists.
        setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        UseDriver("disk");
        {
            SdlAudio audio(TESSADOT_ASSET_DIR, diag.Sink());
            // Catches a silent fallback: on the dummy driver no samples would reach the file.
            EXPECT_EQ(audio.DriverName(), "disk");
            audio.CreatePool(16);
            const int32_t stream = play(audio);
            EXPECT_NE(stream, 0);
            // The disk driver consumes audio at the real rate; wait for the stream to end.
            for (int waited = 0; stream != 0 && audio.ChannelOf(stream) >= 0 && waited < 5000;
                 waited += 10) {
                // Ten milliseconds a turn, so a stream that never ends costs five seconds and 500
                // turns instead of hanging the test.
                SDL_Delay(10);
            }
            SDL_Delay(100);  // a few more mixing periods for the tail to reach the file
        }
        std::ifstream f(diskFile, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), {});
        std::vector<double> left, right;
        // A frame is four bytes, 16 bits left and then 16 bits right. The bound drops an
        // incomplete last frame: 10 bytes give two frames and the last two bytes are ignored.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            const auto sample = [&](size_t at) {
                // Little-endian: the low byte is taken unsigned and the high byte signed, so the
                // sign comes from the high one. Bytes 0x00 0xC0 give -64 * 256 = -16384, which is
                // -0.5 after the division.
                const int v = static_cast<uint8_t>(bytes[at]) |
                              (static_cast<int>(static_cast<int8_t>(bytes[at + 1])) << 8);
                return v / 32768.0;
            };
            left.push_back(sample(i));
            right.push_back(sample(i + 2));
        }
        return {left, right};
    }

    // The disk driver's output (16-bit stereo frames) while `run` uses the backend.
    std::vector<int16_t> DiskOutput(const std::function<void(SdlAudio&)>& run,
                                    const std::string& assets = TESSADOT_ASSET_DIR) {
        diskFile =
            (fs::temp_directory_path() / ("tessadot-out-" + std::to_string(getpid()) + ".raw"))
                .string();
        fs::remove(diskFile);
        setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        UseDriver("disk");
        {
            SdlAudio audio(assets, diag.Sink());
            EXPECT_EQ(audio.DriverName(), "disk");
            run(audio);
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::ifstream f(diskFile, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), {});
        std::vector<int16_t> out(bytes.size() / 2);
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
        return out;
    }

    Diagnostics diag;
    std::string diskFile;
};

uint32_t Le32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
           (static_cast<uint8_t>(b[at + 2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
std::string AsLe32(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// An IMA ADPCM WAV of the first `blocks` blocks of `file`, another such WAV.
std::string FirstBlocks(const std::string& file, uint32_t blocks) {
    std::string fmt, data;
    for (size_t at = 12; at + 8 <= file.size();) {
        const std::string id = file.substr(at, 4);
        const uint32_t size = Le32(file, at + 4);
        if (id == "fmt ") fmt = file.substr(at, 8 + size);
        if (id == "data") data = file.substr(at + 8, size);
        at += 8 + size + (size & 1);
    }
    const uint32_t align =
        static_cast<uint8_t>(fmt[8 + 12]) | (static_cast<uint8_t>(fmt[8 + 13]) << 8);
    const uint32_t perBlock =
        static_cast<uint8_t>(fmt[8 + 18]) | (static_cast<uint8_t>(fmt[8 + 19]) << 8);
    data.resize(blocks * align);
    const std::string body = "WAVE" + fmt + "fact" + AsLe32(4) + AsLe32(blocks * perBlock) +
                             "data" + AsLe32(static_cast<uint32_t>(data.size())) + data;
    return "RIFF" + AsLe32(static_cast<uint32_t>(body.size())) + body;
}

TEST_F(SdlAudioTest, PlayedNoteReachesTheOutputAtItsPitch) {
    const auto [left, right] = RecordOnDisk([](SdlAudio& audio) {
        return audio.PlayEffect(audio.LoadEffect("sounds/C3.wav"), 1, -1, 1, 0, 1);
    });
    // 11025 frames are half a second at 22050 Hz. It is an assertion because the pitch measurement
    // below needs enough samples to work on.
    ASSERT_GT(left.size(), 22050u / 2);
    EXPECT_GT(sounds::Peak(left), 0.2);
    // The play call passes -1 as the right volume, and the right channel must still be heard;
    // UnequalVolumesPan shows that 0 is what silences it.
    EXPECT_GT(sounds::Peak(right), 0.2);
    const size_t from = sounds::AttackEnd(left, 22050);
    // The window starts after the attack and is 22050 * 3 / 10 = 6615 samples long, 0.3 seconds.
    const double hz = sounds::EstimatePitch(left, from, 22050 * 3 / 10, 22050);
    // 130.81 Hz is the pitch of C3; one per cent either way allows about 129.5 to 132.1 Hz.
    EXPECT_NEAR(hz / 130.81, 1.0, 0.01) << "measured " << hz << " Hz";
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(diag.lines.empty()) << diag.lines.front();
}

TEST_F(SdlAudioTest, StreamedMusicReachesTheOutputAsTheTrackDecodes) {
    // RecordOnDisk waits for an effect stream to end, and music has no such stream, so this test
    // sets up the disk driver itself and records for a fixed time.
    diskFile = (fs::temp_directory_path() / ("tessadot-music-" + std::to_string(getpid()) + ".raw"))
                   .string();
    setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
    UseDriver("disk");
    {
        SdlAudio audio(TESSADOT_ASSET_DIR, diag.Sink());
        const int32_t bgm = audio.LoadMusic("sounds/Bgm1.wav");
        ASSERT_NE(bgm, 0);
        audio.PlayMusic(bgm);
        // At 22050 frames a second this is about 15000 frames, well above the 4000 demanded below.
        SDL_Delay(700);
        EXPECT_TRUE(audio.MusicSounding());
    }
    std::ifstream f(diskFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    // The samples are interleaved, left at even indexes and right at odd ones; the division drops
    // an odd last byte.
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);

    std::ifstream in(TESSADOT_ASSET_DIR "/sounds/Bgm1.wav", std::ios::binary);
    engine::ImaAdpcmWav wav;
    std::string why;
    ASSERT_TRUE(wav.Parse({std::istreambuf_iterator<char>(in), {}}, why)) << why;
    std::vector<int16_t> track, block;
    for (size_t b = 0; b < 8; ++b) {
        wav.DecodeBlock(b, block);
        track.insert(track.end(), block.begin(), block.end());
    }
    // The output starts with the mixer's silence, then the track in both channels.
    size_t start = 0;
    while (start + 1 < out.size() && out[start] == 0 && out[start + 1] == 0) start += 2;
    // The shorter of the decoded track and the recorded output; the output is halved because it
    // holds two samples per frame.
    const size_t frames = std::min(track.size(), (out.size() - start) / 2);
    ASSERT_GT(frames, 4000u) << "too little of the track reached the output";
    // The skip over the output's silence also swallowed any zeros the track itself begins with, so
    // the track must be advanced to its first non-zero sample too. If it opens with three zeros,
    // out[start] is compared with track[3].
    size_t first = 0;
    while (first < track.size() && track[first] == 0) ++first;  // the track's own silence
    size_t differ = 0;
    for (size_t i = 0; i + first < frames; ++i) {
        // The track is mono and goes to both channels, so one wrong frame can count twice.
        // Counting gives a single failure with a total instead of thousands of messages.
        differ += out[start + 2 * i] != track[first + i];
        differ += out[start + 2 * i + 1] != track[first + i];
    }
    EXPECT_EQ(differ, 0u);
}

// The mixer adds the effect channels, each at its own gains: the output is the two notes'
// samples summed, the second at half volume on the left and a quarter on the right.
TEST_F(SdlAudioTest, TwoEffectsAreSummedAtTheirGains) {
    engine::Pcm c3, e3;
    std::string why;
    ASSERT_TRUE(engine::DecodeSoundFile(TESSADOT_ASSET_DIR "/sounds/C3.wav", 22050, c3, why));
    ASSERT_TRUE(engine::DecodeSoundFile(TESSADOT_ASSET_DIR "/sounds/E3.wav", 22050, e3, why));
    const std::vector<int16_t> out = DiskOutput([](SdlAudio& audio) {
        audio.CreatePool(4);
        const int32_t a = audio.LoadEffect("sounds/C3.wav");
        const int32_t b = audio.LoadEffect("sounds/E3.wav");
        EXPECT_NE(audio.PlayEffect(a, 1, -1, 1, 0, 1), 0);
        EXPECT_NE(audio.PlayEffect(b, 0.5f, 0.25f, 1, 0, 1), 0);
        SDL_Delay(1300);
    });
    const size_t n = c3.frames(), frames = out.size() / 2;
    ASSERT_EQ(e3.frames(), n);
    // Each sound starts on a mixing period (512 frames); the second may start a few later
    // on a busy machine.
    const auto mismatches = [&](size_t from, size_t lag, size_t upTo) {
        size_t bad = 0;
        for (size_t i = 0; i < upTo && from + i < frames; ++i) {
            const int a = c3.samples[i];
            const int b = i >= lag ? e3.samples[i - lag] : 0;
            const int left = std::clamp(a + b / 2, -32768, 32767);
            const int right = std::clamp(a + b / 4, -32768, 32767);
            bad += std::abs(out[2 * (from + i)] - left) > 1;
            bad += std::abs(out[2 * (from + i) + 1] - right) > 1;
        }
        return bad;
    };
    bool found = false;
    for (size_t from = 0; !found && from + n <= frames; from += 512)
        for (size_t lag = 0; lag <= 8 * 512; lag += 512)
            if (mismatches(from, lag, 2048 + lag) == 0) {
                found = true;
                EXPECT_EQ(mismatches(from, lag, n - lag), 0u);
                break;
            }
    EXPECT_TRUE(found) << "no stretch of the output is the two notes' sum";
    EXPECT_TRUE(diag.lines.empty()) << diag.lines.front();
}

// A short IMA ADPCM track (the first blocks of the packaged one) as music: looping, the
// output is the track again and again from its last block straight to its first; not
// looping, it plays once and ends, and its end wakes the loop.
TEST_F(SdlAudioTest, MusicLoopsFromItsLastBlockToItsFirst) {
    const fs::path dir = fs::temp_directory_path() / ("tessadot-loop-" + std::to_string(getpid()));
    fs::create_directories(dir / "sounds");
    engine::ImaAdpcmWav wav;
    std::vector<int16_t> track;
    {
        std::ifstream in(TESSADOT_ASSET_DIR "/sounds/Bgm1.wav", std::ios::binary);
        const std::string full((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(dir / "sounds" / "Short.wav", std::ios::binary) << FirstBlocks(full, 3);
        std::ifstream shortIn(dir / "sounds" / "Short.wav", std::ios::binary);
        std::string why;
        ASSERT_TRUE(wav.Parse({std::istreambuf_iterator<char>(shortIn), {}}, why)) << why;
        ASSERT_EQ(wav.blocks(), 3u);
        std::vector<int16_t> block;
        for (size_t b = 0; b < wav.blocks(); ++b) {
            wav.DecodeBlock(b, block);
            track.insert(track.end(), block.begin(), block.end());
        }
    }
    const size_t n = track.size();
    for (const bool looping : {true, false}) {
        SCOPED_TRACE(looping ? "looping" : "once");
        bool sounding = true, woke = false;
        const std::vector<int16_t> out = DiskOutput(
            [&](SdlAudio& audio) {
                SDL_InitSubSystem(SDL_INIT_EVENTS);
                const int32_t id = audio.LoadMusic("sounds/Short.wav");
                ASSERT_NE(id, 0);
                audio.SetLooping(id, looping);
                SDL_FlushEvents(SDL_USEREVENT, SDL_LASTEVENT);
                audio.PlayMusic(id);
                SDL_Delay(700);  // about five passes of the track
                sounding = audio.MusicSounding();
                SDL_PumpEvents();
                woke = SDL_HasEvents(SDL_USEREVENT, SDL_LASTEVENT);
            },
            dir.string());
        EXPECT_EQ(sounding, looping);
        EXPECT_EQ(woke, !looping);
        // The track starts on a mixing period (512 frames): the output from there on is
        // the track, over and over or once and then silence.
        const size_t frames = out.size() / 2;
        const auto differ = [&](size_t from) {
            size_t bad = 0;
            for (size_t i = 0; from + i < frames; ++i) {
                const int16_t want = looping || i < n ? track[i % n] : 0;
                bad += out[2 * (from + i)] != want || out[2 * (from + i) + 1] != want;
            }
            return bad;
        };
        size_t from = 0;
        while (from + 4 * n < frames && differ(from) != 0) from += 512;
        ASSERT_LT(from + 4 * n, frames) << "no stretch of the output is the track";
    }
    fs::remove_all(dir);
}

TEST_F(SdlAudioTest, UnequalVolumesPan) {
    const auto [left, right] = RecordOnDisk([](SdlAudio& audio) {
        return audio.PlayEffect(audio.LoadEffect("sounds/G4.wav"), 1, 0, 1, 0, 1);
    });
    EXPECT_GT(sounds::Peak(left), 0.2);
    // A small limit, not exact zero, leaves room for a trace of residue in the muted channel.
    EXPECT_LT(sounds::Peak(right), 0.01);
}

TEST_F(SdlAudioTest, FallsBackToTheDummyDriverWhenNoDeviceOpens) {
    UseDriver("no-such-driver");
    SdlAudio audio(TESSADOT_ASSET_DIR, diag.Sink());
    EXPECT_TRUE(audio.DeviceOpen());
    EXPECT_EQ(audio.DriverName(), "dummy");
    EXPECT_TRUE(diag.Mentions("dummy"));
    audio.CreatePool(16);
    const int32_t id = audio.LoadEffect("sounds/C3.wav");
    ASSERT_NE(id, 0);
    // The fallback still behaves as a working backend: effects load and get stream ids, so the
    // caller needs no special case for a machine without sound.
    EXPECT_NE(audio.PlayEffect(id, 1, -1, 1, 0, 1), 0);
}

TEST_F(SdlAudioTest, FullPoolGivesTheOldestStreamsChannelToTheNewOne) {
    UseDriver("dummy");
    SdlAudio audio(TESSADOT_ASSET_DIR, diag.Sink());
    audio.CreatePool(16);
    // Every packaged effect loads, the mp3s included.
    std::vector<int32_t> ids;
    for (const char* name : {"HasError.mp3", "SetBoardItem.mp3", "C3.wav", "E3.wav", "G3.wav",
                             "C4.wav", "E4.wav", "G4.wav", "AddScore.mp3"}) {
        ids.push_back(audio.LoadEffect(std::string("sounds/") + name));
        EXPECT_NE(ids.back(), 0) << name;
    }
    const int32_t bgm = audio.LoadMusic("sounds/Bgm1.wav");
    // The music loops throughout so that the last check can tell whether a full effect pool ever
    // took its channel.
    audio.SetLooping(bgm, true);
    audio.PlayMusic(bgm);

    std::vector<int32_t> streams;
    // Nine effects fill sixteen streams: from i = 9 the ids repeat, so the pool's limit counts
    // streams and not effects. Loop -1 keeps every one sounding, so no channel comes free by
    // itself.
    for (int i = 0; i < 16; ++i) {
        streams.push_back(
            audio.PlayEffect(ids[static_cast<size_t>(i) % ids.size()], 1, -1, 1, -1, 1));
        SDL_Delay(2);  // distinct start times, so "oldest" is well defined
    }
    std::vector<int> channels;
    for (int32_t s : streams) channels.push_back(audio.ChannelOf(s));
    // At least 1 also rules out the -1 that ChannelOf gives for a stream without a channel, so all
    // sixteen are really playing.
    for (int ch : channels) EXPECT_GE(ch, 1) << "effects never take the music channel";

    const int32_t newest = audio.PlayEffect(ids[0], 1, -1, 1, -1, 1);
    ASSERT_NE(newest, 0);
    EXPECT_EQ(audio.ChannelOf(newest), channels[0]);
    // The displaced stream's id must go dead and not follow its old channel to the new stream.
    EXPECT_EQ(audio.ChannelOf(streams[0]), -1);
    for (size_t i = 1; i < streams.size(); ++i) EXPECT_EQ(audio.ChannelOf(streams[i]), channels[i]);
    EXPECT_TRUE(audio.MusicSounding());
}

TEST_F(SdlAudioTest, MusicPausesAndResumesWithTheGameAndWithFocus) {
    UseDriver("dummy");
    SdlAudio audio(TESSADOT_ASSET_DIR, diag.Sink());
    const int32_t bgm = audio.LoadMusic("sounds/Bgm1.wav");
    ASSERT_NE(bgm, 0);
    audio.SetLooping(bgm, true);
    audio.PlayMusic(bgm);
    EXPECT_TRUE(audio.MusicSounding());
    audio.PauseMusic(bgm);
    EXPECT_FALSE(audio.MusicSounding());
    audio.PlayMusic(bgm);
    EXPECT_TRUE(audio.MusicSounding());

    // Music sounds only while the game has it playing and the window has focus. Here the game
    // still wants it, so focus alone stops it and brings it back; the next block has the game's
    // pause in force.
    audio.SetFocused(false);
    EXPECT_FALSE(audio.MusicSounding());
    audio.SetFocused(true);
    EXPECT_TRUE(audio.MusicSounding());

    audio.PauseMusic(bgm);
    audio.SetFocused(false);
    audio.SetFocused(true);
    EXPECT_FALSE(audio.MusicSounding()) << "focus must not revive music the game paused";

    // After the release the id is stale, and playing it must do nothing.
    audio.ReleaseMusic(bgm);
    audio.PlayMusic(bgm);
    EXPECT_FALSE(audio.MusicSounding());
}

// Silence costs nothing: at rest the device's thread writes nothing at all (the disk
// driver's file stops growing), a sound wakes it at once, and a sound that ends posts an
// event so that a sleeping loop wakes to rest it again. Music that sounds keeps it awake.
TEST_F(SdlAudioTest, SilenceRestsTheDeviceUntilTheNextSound) {
    diskFile = (fs::temp_directory_path() / ("tessadot-rest-" + std::to_string(getpid()) + ".raw"))
                   .string();
    setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
    UseDriver("disk");
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    const auto written = [&] {
        std::error_code ec;
        const auto n = fs::file_size(diskFile, ec);
        return ec ? 0u : static_cast<size_t>(n);
    };
    const auto grows = [&](int ms) {
        const size_t before = written();
        SDL_Delay(static_cast<Uint32>(ms));
        return written() > before;
    };
    SdlAudio audio(TESSADOT_ASSET_DIR, diag.Sink());
    std::vector<bool> heard;
    audio.SetRestObserver([&](bool resting) { heard.push_back(resting); });
    audio.CreatePool(4);
    const int32_t tap = audio.LoadEffect("sounds/C3.wav");
    const int32_t bgm = audio.LoadMusic("sounds/Bgm1.wav");
    ASSERT_NE(tap, 0);
    ASSERT_NE(bgm, 0);
    EXPECT_TRUE(grows(150)) << "an open device writes its silence";

    audio.Rest();
    EXPECT_TRUE(audio.resting());
    SDL_Delay(60);  // a period already under way may still land
    EXPECT_FALSE(grows(200)) << "at rest, nothing is mixed or written";

    const int32_t stream = audio.PlayEffect(tap, 1, -1, 1, 0, 1);
    EXPECT_FALSE(audio.resting());
    EXPECT_TRUE(grows(100));
    audio.Rest();
    EXPECT_FALSE(audio.resting()) << "the effect still sounds";
    SDL_FlushEvents(SDL_USEREVENT, SDL_LASTEVENT);
    for (int waited = 0; audio.ChannelOf(stream) >= 0 && waited < 5000; waited += 10) SDL_Delay(10);
    SDL_PumpEvents();
    EXPECT_TRUE(SDL_HasEvents(SDL_USEREVENT, SDL_LASTEVENT)) << "its end wakes the loop";
    audio.Rest();
    EXPECT_TRUE(audio.resting());

    audio.PlayMusic(bgm);
    EXPECT_FALSE(audio.resting());
    audio.Rest();
    EXPECT_FALSE(audio.resting()) << "music sounds";
    audio.PauseMusic(bgm);
    audio.Rest();
    EXPECT_TRUE(audio.resting());
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_TRUE(diag.lines.empty()) << diag.lines.front();
}

TEST_F(SdlAudioTest, UnknownIdsAndMissingFilesPlayNothing) {
    UseDriver("dummy");
    SdlAudio audio(TESSADOT_ASSET_DIR, diag.Sink());
    audio.CreatePool(16);
    EXPECT_EQ(audio.LoadEffect("sounds/Missing.wav"), 0);
    EXPECT_TRUE(diag.Mentions("sounds/Missing.wav"));
    EXPECT_EQ(audio.LoadMusic("sounds/Missing.wav"), 0);
    const int32_t unloaded = audio.LoadEffect("sounds/E3.wav");
    audio.UnloadEffect(unloaded);
    for (int32_t id : {0, 999, unloaded}) EXPECT_EQ(audio.PlayEffect(id, 1, -1, 1, 0, 1), 0);
    audio.PlayMusic(0);
    audio.PauseMusic(0);
    EXPECT_FALSE(audio.MusicSounding());

    const int32_t c4 = audio.LoadEffect("sounds/C4.wav");
    audio.ReleasePool();
    EXPECT_EQ(audio.PlayEffect(c4, 1, -1, 1, 0, 1), 0);
}

}  // namespace

// Every effect is decoded once, when it loads: a first play reads no file and decodes
// nothing (a file gone by then still plays).
// The music file is read only when the music is first wanted (off by default); a file
// gone by then plays nothing and says so.
TEST(SdlAudioMemory, EffectsDecodeAtLoadAndMusicOnceWanted) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_AUDIO);
    const fs::path assets =
        fs::temp_directory_path() / ("tessadot-lazy-" + std::to_string(getpid()));
    fs::create_directories(assets / "sounds");
    for (const char* name : {"C3.wav", "HasError.mp3", "Bgm1.wav"})
        fs::copy_file(fs::path(TESSADOT_ASSET_DIR) / "sounds" / name, assets / "sounds" / name);
    Diagnostics diag;
    {
        SdlAudio audio(assets.string(), diag.Sink());
        audio.CreatePool(16);
        const int32_t c3 = audio.LoadEffect("sounds/C3.wav");
        const int32_t error = audio.LoadEffect("sounds/HasError.mp3");
        const int32_t bgm = audio.LoadMusic("sounds/Bgm1.wav");
        ASSERT_NE(c3, 0);
        ASSERT_NE(error, 0);
        ASSERT_NE(bgm, 0);
        EXPECT_EQ(audio.DecodedEffects(), 2);

        for (const char* name : {"C3.wav", "HasError.mp3", "Bgm1.wav"})
            fs::remove(assets / "sounds" / name);
        EXPECT_NE(audio.PlayEffect(error, 1, -1, 1, 0, 1), 0);
        EXPECT_NE(audio.PlayEffect(c3, 1, -1, 1, 0, 1), 0);
        EXPECT_TRUE(diag.lines.empty()) << diag.lines.front();
        audio.PlayMusic(bgm);
        EXPECT_FALSE(audio.MusicSounding());
        EXPECT_TRUE(diag.Mentions("cannot read music sounds/Bgm1.wav"));
        audio.UnloadEffect(error);
        EXPECT_EQ(audio.DecodedEffects(), 1);
    }
    fs::remove_all(assets);
    SDL_Quit();
    unsetenv("SDL_AUDIODRIVER");
}
