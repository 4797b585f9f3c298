#pragma once
// The whole game, headless, driven line by line through the script driver as a player
// would drive it (touches go through the engine's input queue), with the game's own
// objects at hand for what a dump does not show. Shared by the game screen and the
// tutorial tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../app/app_test_util.h"
#include "../golden_image.h"
#include "app/app.h"
#include "app/script_driver.h"
#include "board/board_item.h"
#include "board/game_manager.h"
#include "content/solver.h"
#include "engine/engine.h"
#include "engine/store.h"
#include "platform/backend/recorder.h"
#include "screens/ui_manager.h"

namespace scripted {

namespace fs = std::filesystem;

struct Launch {
    std::vector<std::pair<std::string, int32_t>> keys;
    int width = 540, height = 960;
    int map = -1, level = -1;  // a board to open from the command line
};

class ScriptedGame : public ::testing::Test {
  protected:
    static constexpr double kFrame = app::App::kHeadlessFrameSeconds;

    std::string adFill_;  // the house adverts' fill, when a test needs one

    void Start(const Launch& s) {
        app_.reset();
        app::Options o = apptest::HeadlessOptions(
            apptest::FreshFolder(std::to_string(s.width) + "x" + std::to_string(s.height)));
        o.width = s.width;
        o.height = s.height;
        o.sets = s.keys;
        o.map = s.map;
        o.level = s.level;
        if (!adFill_.empty()) o.adFill = adFill_;
        app_ = std::make_unique<app::App>(o);
        ASSERT_TRUE(app_->ok()) << app_->error();
        driver_ = std::make_unique<app::ScriptDriver>(*app_);
        events_.clear();
    }

    // A returning player opening map `map` level `level` from the command line, once its
    // board and game screen are up.
    void Open(int map, int level, std::vector<std::pair<std::string, int32_t>> keys = {},
              int w = 540, int h = 960) {
        keys.insert(keys.begin(), {"hasSeenTutorial", 1});
        Start({keys, w, h, map, level});
        const std::string label = "Level " + std::to_string(level + 1);
        ASSERT_GT(WaitUntil([&] {
                      return game::GameManager::instance && Shown("UndoBtn") &&
                             Text(ui().GameLevelNumTxt) == label && !Shown("FirstBg");
                  }),
                  0);
    }

    // One script line, which must succeed.
    void Run(const std::string& line) {
        ASSERT_EQ(driver_->RunLine(line), app::ScriptDriver::kOk) << driver_->lastError();
    }
    void Lines(std::initializer_list<const char*> lines) {
        for (const char* l : lines) {
            Run(l);
            if (HasFatalFailure()) return;
        }
    }
    void Wait(double seconds) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "wait %.4f", seconds);
        Run(buf);
    }
    // Runs frame by frame until `done` holds; returns the game time it first held at, or
    // -1 after `limit` seconds.
    double WaitUntil(const std::function<bool()>& done, double limit = 5) {
        for (double waited = 0; waited <= limit; waited += kFrame) {
            if (done()) return Now();
            Run("wait " + std::to_string(kFrame));
        }
        return -1;
    }
    // A drag through cells "x,y" from the first to the last, as a finger would.
    void Drag(std::initializer_list<const char*> cells) {
        auto it = cells.begin();
        Run(std::string("down cell:") + *it);
        std::string last = *it;
        for (++it; it != cells.end(); ++it) {
            Run(std::string("drag cell:") + *it);
            last = *it;
        }
        Run("up cell:" + last);
    }

    // Plays the solver's solution of the board on screen, root by root in straight drags.
    void PlaySolution() {
        std::string error;
        const auto paths = levels::SolveGrids(gm().BoardInitNums, gm().BoardInitColorTypes, &error);
        ASSERT_EQ(error, "");
        for (const auto& path : paths) {
            const auto cells = levels::PathCells(path);
            auto at = [](std::pair<int, int> c) {
                return std::to_string(c.first) + "," + std::to_string(c.second);
            };
            Run("down cell:" + at(cells.front()));
            for (size_t i = 1; i < cells.size(); ++i) Run("drag cell:" + at(cells[i]));
            Run("up cell:" + at(cells.back()));
            if (HasFatalFailure()) return;
        }
    }

    double Now() const { return app_->GameSeconds(); }
    game::UiManager& ui() const { return *game::UiManager::instance; }
    game::GameManager& gm() const { return *game::GameManager::instance; }
    engine::Store& store() const { return app_->store(); }
    engine::Engine& eng() const { return app_->engine(); }

    bool Shown(const std::string& member) const { return eng().FindShownMember(member) != nullptr; }
    static bool Shown(const engine::Node* n) { return n && n->ActiveInHierarchy(); }
    static std::string Text(const engine::Node* n) {
        return n && n->label() ? n->label()->text : "<none>";
    }
    int32_t Key(const std::string& key, int32_t def = -99) const {
        return store().GetInt(key, def);
    }

    // The covers of the tutorial mask now shown.
    std::set<std::string> Covers() const {
        std::set<std::string> out;
        for (engine::Node* n : eng().ShownMembers())
            if (n->member.rfind("Mask", 0) == 0) out.insert(n->member);
        return out;
    }

    // Analytics events sent so far, as "Name" or "Name:value" for one parameter of interest.
    std::vector<engine::AnalyticsRecord>& Events() {
        for (auto& e : app_->recorder().events.Take()) events_.push_back(std::move(e));
        return events_;
    }
    std::vector<std::string> EventNames() {
        std::vector<std::string> out;
        for (const auto& e : Events()) out.push_back(e.name);
        return out;
    }
    size_t Sent(const std::string& name) {
        auto names = EventNames();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }

    // A canvas node's rect in design units: left, top, right, bottom.
    struct Box {
        float l, t, r, b;
        float w() const { return r - l; }
        float h() const { return b - t; }
        bool Overlaps(const Box& o) const { return l < o.r && o.l < r && t < o.b && o.t < b; }
    };
    Box CanvasBox(const engine::Node& n) const {
        engine::Vec2 c, s;
        eng().CanvasRect(n, c, s);
        const float k = eng().CanvasScale();
        return {(c.x - s.x * 0.5f) / k, (c.y - s.y * 0.5f) / k, (c.x + s.x * 0.5f) / k,
                (c.y + s.y * 0.5f) / k};
    }
    // The board's cells on screen, in design units.
    Box BoardBox() const {
        const float k = eng().CanvasScale();
        const float half = 0.5f * eng().PixelsPerWorldUnit();
        engine::Vec2 lo = eng().WorldToScreen(gm().GetAbsPos({0, 0}));
        engine::Vec2 hi = eng().WorldToScreen(gm().GetAbsPos(
            {static_cast<float>(gm().BoardWidth - 1), static_cast<float>(gm().BoardHeight - 1)}));
        return {(lo.x - half) / k, (hi.y - half) / k, (hi.x + half) / k, (lo.y + half) / k};
    }

    // The current frame against tests/screens/golden/NAME.png.
    void ExpectLooksLike(const std::string& name) {
        const fs::path reference =
            fs::path(TESSADOT_SOURCE_DIR) / "tests/screens/golden" / (name + ".png");
        const fs::path actual = fs::path(TESSADOT_BINARY_DIR) / (name + ".actual.png");
        Run("shot " + actual.string());
        if (golden::UpdateRequested(actual, reference)) return;
        const golden::Pair shots = golden::LoadPair(actual, reference);
        ASSERT_TRUE(shots.ok);
        const golden::Difference diff = golden::Compare(shots.got, shots.want);
        EXPECT_LT(diff.mean, 0.5) << name << ": mean difference per channel; see " << actual;
        EXPECT_LT(diff.worstMean, 6.0)
            << name << ": mean difference of the 1 % most different pixels; see " << actual;
    }

    std::unique_ptr<app::App> app_;
    std::unique_ptr<app::ScriptDriver> driver_;
    std::vector<engine::AnalyticsRecord> events_;
};

}  // namespace scripted
