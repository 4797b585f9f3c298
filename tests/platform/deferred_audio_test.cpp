// The window's audio starts after the first frame: nothing reaches the backend before,
// everything asked for meanwhile arrives in order with the backend's own ids, and a
// sound asked to play, or a file that is missing, starts the backend at once.
#include "platform/backend/deferred_audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A backend that notes every call; its ids start at 100 so that a missed mapping shows.
class NotingAudio : public engine::AudioService {
  public:
    // Keeps a reference to the caller's log, not a copy, so the test can still read the calls
    // after the backend has been handed over as a unique_ptr.
    explicit NotingAudio(std::vector<std::string>& calls) : calls_(calls) {}
    void CreatePool(int n) override { Note("pool " + std::to_string(n)); }
    int32_t LoadEffect(const std::string& path) override { return Load("effect", path); }
    int32_t PlayEffect(int32_t id, float, float, int, int, float) override {
        // An id of 0 is noted too and gives back 0; other ids give 1, so a result of 0 means that
        // no known sound was asked for.
        Note("play " + std::to_string(id));
        return id ? 1 : 0;
    }
    void UnloadEffect(int32_t id) override { Note("unload " + std::to_string(id)); }
    void ReleasePool() override { Note("release pool"); }
    int32_t LoadMusic(const std::string& path) override { return Load("music", path); }
    void SetLooping(int32_t id, bool on) override {
        Note("loop " + std::to_string(id) + (on ? " on" : " off"));
    }
    void PlayMusic(int32_t id) override { Note("music " + std::to_string(id)); }
    void PauseMusic(int32_t id) override { Note("pause " + std::to_string(id)); }
    void ReleaseMusic(int32_t id) override { Note("release " + std::to_string(id)); }
    void SetFocused(bool on) override { Note(on ? "focus" : "blur"); }

  private:
    void Note(const std::string& s) { calls_.push_back(s); }
    // Effects and music draw on one counter, so an effect loaded first is 100 and music loaded
    // next is 101. A path containing "Missing" fails with 0 and uses up no number.
    int32_t Load(const char* what, const std::string& path) {
        if (path.find("Missing") != std::string::npos) {
            Note(std::string("cannot load ") + what + " " + path);
            return 0;
        }
        Note(std::string("load ") + what + " " + path + " as " + std::to_string(next_));
        return next_++;
    }
    std::vector<std::string>& calls_;
    int32_t next_ = 100;
};

class DeferredAudioTest : public ::testing::Test {
  protected:
    // The factory only captures the fixture here. It touches calls and made when it runs, and both
    // are declared further down, so it must not run while the fixture is still being built.
    engine::DeferredAudio audio{[this] {
                                    ++made;
                                    return std::make_unique<NotingAudio>(calls);
                                },
                                TESSADOT_SOURCE_DIR "/assets"};
    std::vector<std::string> calls;
    int made = 0;
};

TEST_F(DeferredAudioTest, CallsBeforeTheStartArriveInOrderWithTheBackendsIds) {
    audio.CreatePool(16);
    // This id comes from the deferring layer before any backend exists, so the test asks only that
    // it is not 0. The backend later calls the same sound 100.
    const int32_t c3 = audio.LoadEffect("sounds/C3.wav");
    const int32_t bgm = audio.LoadMusic("sounds/Bgm1.wav");
    EXPECT_NE(c3, 0);
    EXPECT_NE(bgm, 0);
    audio.SetLooping(bgm, true);
    audio.PlayMusic(bgm);
    audio.SetFocused(false);
    EXPECT_EQ(made, 0) << "the backend started before the first frame";
    EXPECT_TRUE(calls.empty());

    // The start replays the held calls with ids translated: the loop and play requests made with
    // bgm reach the backend as 101.
    audio.Start();
    audio.Start();  // once
    EXPECT_EQ(made, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"pool 16", "load effect sounds/C3.wav as 100",
                                               "load music sounds/Bgm1.wav as 101", "loop 101 on",
                                               "music 101", "blur"}));
    calls.clear();
    audio.PlayEffect(c3, 1, -1, 1, 0, 1);
    audio.PauseMusic(bgm);
    // The backend is running now, so the load goes straight through and takes the next number,
    // 102.
    const int32_t e3 = audio.LoadEffect("sounds/E3.wav");
    audio.PlayEffect(e3, 1, -1, 1, 0, 1);
    // An id without a mapping reaches the backend as 0, hence "play 0" below.
    audio.PlayEffect(999, 1, -1, 1, 0, 1);  // never handed out
    EXPECT_EQ(calls,
              (std::vector<std::string>{"play 100", "pause 101", "load effect sounds/E3.wav as 102",
                                        "play 102", "play 0"}));
}

TEST_F(DeferredAudioTest, ASoundOrAMissingFileStartsTheBackendAtOnce) {
    const int32_t c3 = audio.LoadEffect("sounds/C3.wav");
    EXPECT_EQ(made, 0);
    // The held load has to be replayed before the play, or there would be no backend id to
    // translate c3 to.
    EXPECT_NE(audio.PlayEffect(c3, 1, -1, 1, 0, 1), 0);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"load effect sounds/C3.wav as 100", "play 100"}));

    // A second instance with its own backend, sharing the fixture's log and counter, so made goes
    // from 1 to 2.
    engine::DeferredAudio other(
        [this] {
            ++made;
            return std::make_unique<NotingAudio>(calls);
        },
        TESSADOT_SOURCE_DIR "/assets");
    calls.clear();
    EXPECT_EQ(other.LoadMusic("sounds/Missing.wav"), 0);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"cannot load music sounds/Missing.wav"}));
}

}  // namespace
