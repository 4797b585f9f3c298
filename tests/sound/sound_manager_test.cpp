// SoundManager on a recording audio service: one instance per run, loads in a fixed order
// from the sound folder, plays by exact name, music by the stored setting, and a release
// at quit that mirrors the loads.
#include "sound/sound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/store.h"
#include "platform/backend/recorder.h"

namespace {

namespace fs = std::filesystem;
using game::SoundManager;

// Every call the game makes, in order, as text; ids are handed out from 1 as a pool does.
class RecordingAudio : public engine::AudioService {
  public:
    // Everything but PlayEffect is written here, so a test can compare the whole list with ==
    // while plays are checked separately, argument by argument.
    std::vector<std::string> calls;
    struct PlayCall {
        int32_t id;
        float left, right;
        int priority, loop;
        float rate;
    };
    std::vector<PlayCall> plays;
    // Starting at 1 keeps 0 free to mean "no such effect". The counter is not reset by
    // UnloadEffect, so an id is never handed out twice by one recorder.
    int32_t nextId = 1;

    void CreatePool(int maxStreams) override {
        calls.push_back("CreatePool " + std::to_string(maxStreams));
    }
    int32_t LoadEffect(const std::string& path) override {
        calls.push_back("LoadEffect " + path);
        return nextId++;
    }
    // Id 0 is still recorded before 0 is returned, which lets a test see that an unknown name
    // reached the pool.
    int32_t PlayEffect(int32_t id, float l, float r, int priority, int loop, float rate) override {
        plays.push_back({id, l, r, priority, loop, rate});
        return id == 0 ? 0 : 1;
    }
    void UnloadEffect(int32_t id) override {
        calls.push_back("UnloadEffect " + std::to_string(id));
    }
    void ReleasePool() override { calls.push_back("ReleasePool"); }
    int32_t LoadMusic(const std::string& path) override {
        calls.push_back("LoadMusic " + path);
        // A fixed id well away from the effects' 1 to 9, so a mix-up of music and effect ids shows
        // in the recorded text.
        return 100;
    }
    void SetLooping(int32_t id, bool looping) override {
        calls.push_back("SetLooping " + std::to_string(id) + (looping ? " on" : " off"));
    }
    void PlayMusic(int32_t id) override { calls.push_back("PlayMusic " + std::to_string(id)); }
    void PauseMusic(int32_t id) override { calls.push_back("PauseMusic " + std::to_string(id)); }
    void ReleaseMusic(int32_t id) override {
        calls.push_back("ReleaseMusic " + std::to_string(id));
    }

    // rfind with position 0 can match only at the start of the text, so "LoadMusic" counts
    // "LoadMusic sounds/Bgm1.wav" but not a call that merely contains the word further on.
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (auto& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

// The order matters as well as the names: with ids counted from 1, HasError gets 1, C3 gets 3 and
// AddScore gets 9. The release test relies on the same numbering.
const std::vector<std::string> kLoads = {
    "LoadEffect sounds/HasError.mp3", "LoadEffect sounds/SetBoardItem.mp3",
    "LoadEffect sounds/C3.wav",       "LoadEffect sounds/E3.wav",
    "LoadEffect sounds/G3.wav",       "LoadEffect sounds/C4.wav",
    "LoadEffect sounds/E4.wav",       "LoadEffect sounds/G4.wav",
    "LoadEffect sounds/AddScore.mp3", "LoadMusic sounds/Bgm1.wav",
};

class SoundManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named after the running test, so tests of this fixture don't read each other's stored
        // settings. Whatever an earlier run left is deleted before the store is made, which makes
        // each test a first run.
        dir_ = fs::temp_directory_path() /
               ("td-sound-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        log_ = std::make_unique<engine::Log>(false, rec_.LogSink());
        store_ = std::make_unique<engine::Store>(dir_ / "store.txt", *log_);
        engine_ = std::make_unique<engine::Engine>();
        // The platform gets plain pointers while the fixture keeps ownership, so log, store and
        // audio have to outlive the engine.
        engine_->platform.log = log_.get();
        engine_->platform.store = store_.get();
        engine_->platform.audio = &audio_;
    }
    void TearDown() override {
        // The engine goes first, while the services it points to still exist.
        engine_.reset();
        fs::remove_all(dir_);
    }

    // AwakePending is called here so that the instance rule has already been applied when this
    // returns. The pool and the loads are looked at only after a Frame().
    SoundManager* Create(const std::string& name = "SoundManager") {
        engine::Node* n = engine_->CreateWorld(name, {0, 0, 0});
        auto* s = n->AddBehaviour<SoundManager>();
        engine_->AwakePending();
        return s;
    }
    void Frame() { engine_->Step(1.0 / 60); }
    // Takes the lines out of the recorder, so each call gives just what was logged since the one
    // before.
    std::vector<std::string> Log() { return rec_.TakeLog(); }

    fs::path dir_;
    engine::Recorder rec_;
    std::unique_ptr<engine::Log> log_;
    std::unique_ptr<engine::Store> store_;
    RecordingAudio audio_;
    // Declared last, so it is also destroyed first if TearDown has not already reset it.
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(SoundManagerTest, FirstInstanceStaysAndASecondRemovesItselfWithoutLoading) {
    SoundManager* first = Create();
    EXPECT_EQ(SoundManager::instance, first);
    EXPECT_EQ(Log(), std::vector<std::string>{"sound instance null"});
    // The instance pointer is already set but points to this same object, so the answer must be
    // "have" and not "destroy".
    first->Awake();  // the rule run again on the instance itself
    EXPECT_EQ(Log(), std::vector<std::string>{"sound instance have"});
    Frame();

    SoundManager* second = Create("SoundManager2");
    EXPECT_EQ(Log(), std::vector<std::string>{"sound instance destroy"});
    EXPECT_TRUE(second->node->destroyed());
    Frame();
    EXPECT_EQ(SoundManager::instance, first);
    // Still one round of loading: the second manager has had a frame too and added nothing to the
    // counts.
    EXPECT_EQ(audio_.Count("LoadEffect"), 9u);
    EXPECT_EQ(audio_.Count("LoadMusic"), 1u);
    EXPECT_EQ(audio_.Count("CreatePool"), 1u);
}

TEST_F(SoundManagerTest, SurvivesASceneChangeAndADuplicateInTheNewSceneGoes) {
    // The new scene builds a SoundManager of its own, which meets the surviving one and has to
    // give way.
    engine_->RegisterScene(1, [](engine::Engine& e) {
        e.CreateWorld("SoundManager", {0, 0, 0})->AddBehaviour<SoundManager>();
        e.AwakePending();
    });
    SoundManager* first = Create();
    Frame();
    engine_->LoadScene(1);
    Frame();
    Frame();
    ASSERT_EQ(SoundManager::instance, first);
    EXPECT_FALSE(first->node->destroyed());
    EXPECT_EQ(audio_.Count("LoadEffect"), 9u);
    // The survivor's ids must still be those of the first load, since nothing was loaded again.
    first->Play("C3");
    ASSERT_EQ(audio_.plays.size(), 1u);
    EXPECT_EQ(audio_.plays[0].id, first->C3SoundId);
}

TEST_F(SoundManagerTest, SceneStartCreatesThePoolAndLoadsInOrderFromTheSoundFolder) {
    SoundManager* s = Create();
    Frame();
    // The pool has to exist before the first effect is loaded into it, so its call leads the list.
    std::vector<std::string> expected = {"CreatePool 16"};
    expected.insert(expected.end(), kLoads.begin(), kLoads.end());
    EXPECT_EQ(audio_.calls, expected);  // music off on a first run: no play
    EXPECT_EQ(s->HasErrorSoundId, 1);
    EXPECT_EQ(s->AddScoreId, 9);
    EXPECT_EQ(s->BgmID, 100);
}

TEST_F(SoundManagerTest, PlaysEachEffectByItsExactName) {
    SoundManager* s = Create();
    Frame();
    // A set drops equal values, so nine entries prove the ids distinct. With 0 ruled out as well,
    // no field was left unset, and the table below can tell each name from the others and from an
    // unknown one.
    const std::set<int32_t> ids = {s->HasErrorSoundId, s->SetBoardItemSoundId, s->C3SoundId,
                                   s->E3SoundId,       s->G3SoundId,           s->C4SoundId,
                                   s->E4SoundId,       s->G4SoundId,           s->AddScoreId};
    ASSERT_EQ(ids.size(), 9u);
    ASSERT_EQ(ids.count(0), 0u);
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {
        {"HasError", s->HasErrorSoundId},
        {"SetBoardItem", s->SetBoardItemSoundId},
        {"C3", s->C3SoundId},
        {"E3", s->E3SoundId},
        {"G3", s->G3SoundId},
        {"C4", s->C4SoundId},
        {"E4", s->E4SoundId},
        {"G4", s->G4SoundId},
        {"AddScore", s->AddScoreId},
        // Outside the table: the pool is asked for id 0, which plays nothing.
        {"", 0},
        {"c3", 0},
        {"C5", 0},
        {"Bgm1", 0},
        {"HasError ", 0},
    };
    for (const auto& c : cases) {
        // Emptied for each name, so plays[0] belongs to the current case and a size of 1 means
        // exactly one play.
        audio_.plays.clear();
        s->Play(c.name);
        ASSERT_EQ(audio_.plays.size(), 1u) << c.name;
        const auto& p = audio_.plays[0];
        EXPECT_EQ(p.id, c.id) << c.name;
        EXPECT_EQ(p.left, 1.0f);
        EXPECT_EQ(p.right, -1.0f);
        EXPECT_EQ(p.priority, 1);
        EXPECT_EQ(p.loop, 0);
        EXPECT_EQ(p.rate, 1.0f);
    }
}

TEST_F(SoundManagerTest, MusicStartsAtSceneStartOnlyWhenTheSettingIsOne) {
    // A missing key and a stored 0 are separate cases. The values 2 and -1 show that the setting
    // is compared with 1, not just tested for being non-zero.
    const struct {
        bool stored;
        int32_t value;
        bool plays;
    } cases[] = {
        {false, 0, false}, {true, 0, false}, {true, 1, true}, {true, 2, false}, {true, -1, false}};
    for (const auto& c : cases) {
        // Each case needs a fresh run. The engine is dropped before the store it points to is
        // replaced, and the static instance is cleared by hand so that Create() makes a first
        // instance, not a duplicate.
        engine_.reset();
        SoundManager::instance = nullptr;
        // The id counter runs on between cases, so the second case's effects get 10 to 18. That
        // does no harm, as only calls with the music's fixed id are compared.
        audio_.calls.clear();
        fs::remove_all(dir_);
        store_ = std::make_unique<engine::Store>(dir_ / "store.txt", *log_);
        // Written before Create() and Frame(), because the manager acts on the setting at scene
        // start.
        if (c.stored) store_->SetInt("isMusicOn", c.value);
        engine_ = std::make_unique<engine::Engine>();
        engine_->platform.log = log_.get();
        engine_->platform.store = store_.get();
        engine_->platform.audio = &audio_;
        Create();
        Frame();
        // Skips the 11 start-up calls: one CreatePool, nine LoadEffect and one LoadMusic. What
        // remains is what the setting caused.
        const std::vector<std::string> tail(audio_.calls.begin() + 11, audio_.calls.end());
        if (c.plays)
            EXPECT_EQ(tail, (std::vector<std::string>{"SetLooping 100 on", "PlayMusic 100"}));
        else
            EXPECT_TRUE(tail.empty()) << "isMusicOn=" << c.value;
        // Taking the log also empties it for the next case; otherwise the "BgmStart" from value 1
        // would still be found when 2 is tried.
        auto lines = Log();
        bool logged = std::find(lines.begin(), lines.end(), "BgmStart") != lines.end();
        EXPECT_EQ(logged, c.plays) << "isMusicOn=" << c.value;
    }
}

TEST_F(SoundManagerTest, BgmStartLoopsAndPlaysAndBgmPausePauses) {
    SoundManager* s = Create();
    Frame();
    // Drops the start-up calls and log lines, so the lists below hold only the three calls made
    // here.
    audio_.calls.clear();
    Log();
    s->BgmStart();
    s->BgmPause();
    s->BgmStart();
    // Looping is set again on every start, including the one after a pause, and always before the
    // play.
    EXPECT_EQ(audio_.calls,
              (std::vector<std::string>{"SetLooping 100 on", "PlayMusic 100", "PauseMusic 100",
                                        "SetLooping 100 on", "PlayMusic 100"}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"BgmStart", "BgmPause", "BgmStart"}));
}

TEST_F(SoundManagerTest, AppQuitUnloadsInLoadOrderThenReleasesPoolAndMusicOnce) {
    Create();
    Frame();
    Create("Duplicate");  // removed at once; must release nothing
    audio_.calls.clear();
    engine_->NotifyAppQuit();
    // The second notice must add nothing: the expected list holds each release once.
    engine_->NotifyAppQuit();
    std::vector<std::string> expected;
    // The ids equal the load order, so counting from 1 to 9 checks the order of unloading too. The
    // pool is released only after its last effect.
    for (int id = 1; id <= 9; ++id) expected.push_back("UnloadEffect " + std::to_string(id));
    expected.push_back("ReleasePool");
    expected.push_back("ReleaseMusic 100");
    EXPECT_EQ(audio_.calls, expected);
}

}  // namespace
