// The window at rest: once nothing changes it takes no step and draws nothing, it wakes
// for a touch, and a delayed call still runs on time (within a frame) after a sleep.
// SDL's dummy video driver stands in for a desktop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "../app/app_test_util.h"
#include "app/app.h"
#include "engine/engine.h"
#include "engine/node.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Probe : public engine::Behaviour {
  public:
    void Awake() override {
        RegisterMethod("Ping", [this] {
            pingedAt = Now();
            pingedGameTime = eng->time();
        });
    }
    const char* TypeName() const override { return "Probe"; }
    engine::Engine* eng = nullptr;  // the app's
    double pingedAt = -1;
    double pingedGameTime = -1;
};

// Wakes a sleeping loop after `ms`, as any event would.
void WakeAfter(Uint32 ms) {
    SDL_AddTimer(
        ms,
        [](Uint32, void*) -> Uint32 {
            SDL_Event ev{};
            ev.type = SDL_USEREVENT;
            SDL_PushEvent(&ev);
            return 0;
        },
        nullptr);
}

class RestingWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* var : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
            const char* old = std::getenv(var);
            saved_.emplace_back(var, old ? old : "");
            had_.push_back(old != nullptr);
        }
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        app::Options o = apptest::HeadlessOptions(apptest::FreshFolder("data"));
        o.headless = false;
        o.sets = {{"hasSeenTutorial", 1}};
        app_ = std::make_unique<app::App>(o);
        ASSERT_TRUE(app_->ok()) << app_->error();
    }
    void TearDown() override {
        app_.reset();
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (had_[i])
                setenv(saved_[i].first.c_str(), saved_[i].second.c_str(), 1);
            else
                unsetenv(saved_[i].first.c_str());
        }
    }
    // The desktop loop of main(), until `done` or `seconds` pass.
    template <class Done>
    bool RunUntil(Done done, double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) {
            if (!app_->Frame()) return false;
            if (done()) return true;
            WakeAfter(20);  // never sleep past the deadline
            app_->IdleUntilNextFrame();
        }
        return done();
    }

    std::unique_ptr<app::App> app_;
    std::vector<std::pair<std::string, std::string>> saved_;
    std::vector<bool> had_;
};

TEST_F(RestingWindow, SleepsWhenNothingChangesWakesForATouchAndKeepsDelayedCallsOnTime) {
    // The title, the first screen and their animations come to rest.
    ASSERT_TRUE(RunUntil([&] { return app_->engine().sceneIndex() == 1 && app_->resting(); }, 10))
        << "the window never came to rest";
    engine::Engine& eng = app_->engine();

    // At rest, frames take no step and the game's clock does not run ahead of itself.
    const uint64_t steps = eng.frame();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(app_->Frame());
        WakeAfter(10);
        app_->IdleUntilNextFrame();
    }
    EXPECT_EQ(eng.frame(), steps) << "a resting window steps the game";
    EXPECT_TRUE(app_->resting());

    // A delayed call asked for now runs when it falls due, not a rest later.
    engine::Node* node = eng.canvasRoot().NewChild("probe");
    Probe* probe = node->AddBehaviour<Probe>();
    probe->eng = &eng;
    eng.AwakePending();
    ASSERT_TRUE(RunUntil([&] { return app_->resting(); }, 5));
    const double askedAt = Now(), askedGameTime = eng.time();
    const uint64_t before = eng.frame();
    probe->Invoke("Ping", 0.4f);
    // The main loop alone: no helper wakes it, the due call must.
    const double end = Now() + 3;
    while (probe->pingedAt < 0 && Now() < end) {
        ASSERT_TRUE(app_->Frame());
        if (probe->pingedAt < 0) app_->IdleUntilNextFrame();
    }
    ASSERT_GE(probe->pingedAt, 0) << "the delayed call never ran";
    EXPECT_GE(probe->pingedGameTime - askedGameTime, 0.4 - 1e-6);
    EXPECT_LT(probe->pingedGameTime - askedGameTime, 0.4 + 1.0 / 60 + 1e-6)
        << "game time at the call is off by more than a frame";
    EXPECT_GE(probe->pingedAt - askedAt, 0.4 - 0.002);
    EXPECT_LT(probe->pingedAt - askedAt, 0.4 + 0.1) << "the call ran late";
    EXPECT_LE(eng.frame() - before, 3u) << "the window stepped while waiting for the call";

    // A touch wakes it: the press is read and stepped at once.
    ASSERT_TRUE(RunUntil([&] { return app_->resting(); }, 5));
    WakeAfter(10);
    app_->IdleUntilNextFrame();  // asleep, then woken, as before any touch
    const uint64_t resting = eng.frame();
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = 10;
    press.button.y = 10;
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    ASSERT_TRUE(app_->Frame());
    EXPECT_EQ(eng.frame(), resting + 1) << "the frame that read the touch took no step";
}

}  // namespace
