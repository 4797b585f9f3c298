// A script driving the real window reports what the window's own services did.
#include "platform/backend/recording_services.h"

#include <gtest/gtest.h>

namespace {

// Ids start at 1 and are shared by effects and music: below, c3 is 1 and bgm is 2. An empty path
// gives 0.
struct CountingAudio : engine::AudioService {
    int plays = 0, musicCalls = 0;
    int32_t next = 1;
    void CreatePool(int) override {}
    int32_t LoadEffect(const std::string& path) override { return path.empty() ? 0 : next++; }
    int32_t PlayEffect(int32_t id, float, float, int, int, float) override {
        ++plays;
        return id;
    }
    void UnloadEffect(int32_t) override {}
    void ReleasePool() override {}
    int32_t LoadMusic(const std::string& path) override { return path.empty() ? 0 : next++; }
    void SetLooping(int32_t, bool) override {}
    void PlayMusic(int32_t) override { ++musicCalls; }
    void PauseMusic(int32_t) override { ++musicCalls; }
    void ReleaseMusic(int32_t) override {}
};

TEST(RecordingServices, PassEverythingOnAndRecordOnlyWhileRecording) {
    engine::Recorder recorder;
    bool recording = true;
    auto inner = std::make_unique<CountingAudio>();
    // The raw pointer is taken before the move, since the counts are read after audio has become
    // the owner. It stays usable only as long as audio keeps that object.
    CountingAudio* counts = inner.get();
    engine::RecordingAudio audio(std::move(inner), recorder, recording);
    const int32_t c3 = audio.LoadEffect("sounds/C3.wav");
    const int32_t bgm = audio.LoadMusic("sounds/Bgm1.wav");
    audio.PlayEffect(c3, 1, -1, 1, 0, 1);
    audio.PlayEffect(0, 1, -1, 1, 0, 1);  // never handed out: nothing to report
    audio.PlayMusic(bgm);
    audio.PauseMusic(bgm);
    recording = false;  // the script ended; the player goes on
    audio.PlayEffect(c3, 1, -1, 1, 0, 1);
    // Unloading happens while recording is off and must still make the wrapper forget the id, or
    // the last play would be reported.
    audio.UnloadEffect(c3);
    recording = true;
    audio.PlayEffect(c3, 1, -1, 1, 0, 1);  // unloaded: no longer a known sound

    // All four plays reach the inner service: the first one, id 0, the one with recording off and
    // the one after the unload. Only the first meets both conditions for the record, a known id
    // and recording on.
    EXPECT_EQ(counts->plays, 4);
    EXPECT_EQ(counts->musicCalls, 2);
    EXPECT_EQ(recorder.sounds.Take(), std::vector<std::string>{"C3"});
    EXPECT_EQ(recorder.music.Take(), (std::vector<std::string>{"start", "pause"}));

    struct Buzz : engine::VibrationService {
        int total = 0;
        void Vibrate(int ms) override { total += ms; }
    };
    auto buzz = std::make_unique<Buzz>();
    Buzz* buzzed = buzz.get();
    engine::RecordingVibration vibration(std::move(buzz), recorder, recording);
    // The flag was set back to true above, so this one is recorded as well as passed on.
    vibration.Vibrate(40);
    EXPECT_EQ(buzzed->total, 40);
    EXPECT_EQ(recorder.vibrations.Take(), std::vector<int>{40});
}

}  // namespace
