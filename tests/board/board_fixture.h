#pragma once
// A headless world for board tests: an engine with a developer log, a store in a fresh
// folder, the recording audio, vibration and analytics services, and a scene holding the
// board's objects and the sound object. Touches go through the engine's input queue, one
// frame per event, at the screen centres of cells, like a finger on the device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board_item.h"
#include "board/board_scene.h"
#include "board/camera_controller.h"
#include "board/finger_line.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/store.h"
#include "invariants.h"
#include "keys/keys.h"
#include "platform/backend/recorder.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_services.h"
#include "screens/game_scene.h"
#include "screens/ui_manager.h"
#include "services/log_manager.h"
#include "content/solver.h"
#include "sound/sound_manager.h"

namespace board_test {

using engine::Vec2;
using engine::Vec3;
using Grid = std::vector<std::vector<int32_t>>;

// Sends every event to the recorder, as the headless backend does.
class RecordingAnalytics final : public engine::AnalyticsService {
  public:
    explicit RecordingAnalytics(engine::Recorder& rec) : rec_(rec) {}
    void CheckReadiness(std::function<void(engine::AnalyticsStatus)> done) override {
        done(engine::AnalyticsStatus::Available);
    }
    void SendEvent(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& params) override {
        rec_.events.Add(engine::AnalyticsRecord{name, params});
    }

  private:
    engine::Recorder& rec_;
};

inline std::filesystem::path FreshDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    auto dir =
        std::filesystem::temp_directory_path() /
        ("td-board-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

struct BoardWorldOptions {
    // Keys written before the scene starts. By default the tutorial counts as seen, so
    // the scene opens on no board and the test loads what it needs.
    std::vector<std::pair<std::string, int32_t>> keys = {{"hasSeenTutorial", 1},
                                                         {"isLogEnable", 1}};
    int width = 540;
    int height = 960;
    // The whole game scene (screens, sound) instead of the board's objects alone.
    bool fullScene = false;
};

class BoardWorld {
  public:
    explicit BoardWorld(BoardWorldOptions options = {})
        : dir_(FreshDir("world")), log_(false, rec.LogSink()), vibration_(rec), analytics_(rec) {
        store_ = std::make_unique<engine::Store>(dir_ / "store.txt", log_);
        audio_ = std::make_unique<engine::HeadlessAudio>(
            rec, TESSADOT_SOURCE_DIR "/assets", [this](std::string_view l) { log_.Write(l); });
        eng_ = std::make_unique<engine::Engine>();
        eng_->platform.log = &log_;
        eng_->platform.store = store_.get();
        eng_->platform.audio = audio_.get();
        eng_->platform.vibration = &vibration_;
        eng_->platform.analytics = &analytics_;
        eng_->animationObserver = engine::RecordAnimations(rec);
        eng_->SetScreenSize(options.width, options.height);
        for (auto& [k, v] : options.keys) store_->SetInt(k, v);
        game::LogManager::ResetForTests();
        if (options.fullScene) {
            eng_->RegisterScene(1, game::BuildGameScene);
        } else {
            eng_->RegisterScene(1, [](engine::Engine& e) {
                engine::Node* sound = e.CreateWorld("SoundManager", {0, 0, 0});
                sound->AddBehaviour<game::SoundManager>();
                game::BuildBoardObjects(e);
            });
        }
        eng_->LoadScene(1);
        Frame();
        Clear();
    }
    ~BoardWorld() {
        eng_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    engine::Engine& eng() { return *eng_; }
    engine::Store& store() { return *store_; }
    game::GameManager& gm() { return *game::GameManager::instance; }

    void Frame() { eng_->Step(1.0 / 60.0); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Forgets what was recorded so far.
    void Clear() {
        rec.TakeLog();
        rec.sounds.Take();
        rec.vibrations.Take();
        rec.events.Take();
        rec.anims.Take();
    }

    // Loads map `map` level `level` through the stored keys, as a level button does.
    void LoadLevel(int map, int level) {
        store_->SetInt("mapNum", map);
        store_->SetInt("levelNum", level);
        gm().LoadTheGame(-1);
        LeaveMenus();
        Frame();
        Clear();
    }
    void LoadTutorial() {
        gm().LoadTheGame(0);
        LeaveMenus();
        Frame();
        Clear();
    }
    // The first screen and the level list step aside once a board is opened.
    void LeaveMenus() {
        if (auto* ui = game::UiManager::instance) {
            if (ui->FirstBg) ui->FirstBg->SetActive(false);
            if (ui->MapsBg) ui->MapsBg->SetActive(false);
        }
    }
    // Plays the solver's solution of the board in straight drags, root by root.
    void PlaySolution() {
        std::string error;
        const auto paths = levels::SolveGrids(gm().BoardInitNums, gm().BoardInitColorTypes, &error);
        ASSERT_EQ(error, "");
        for (const auto& path : paths) {
            std::vector<Vec2> cells;
            for (auto [x, y] : levels::PathCells(path))
                cells.push_back({static_cast<float>(x), static_cast<float>(y)});
            const Vec2 root = cells.front();
            cells.erase(cells.begin());
            Gesture(root, cells);
        }
    }
    // A board of the test's own: rows from the top, as the catalogue lists them.
    void LoadGrids(const Grid& nums, const Grid& colors) {
        game::GameManager& g = gm();
        g.TutorialNum = -1;
        g.IsGameEnable = true;
        g.IsHintShow = false;
        g.NowPos = g.MasterPos = g.NoneVec2;
        g.OldDataLists.clear();
        g.BoardInitNums = nums;
        g.BoardInitColorTypes = colors;
        g.BuildCells();
        LeaveMenus();
        Frame();
        Clear();
    }

    game::BoardItem& Cell(int x, int y) {
        game::BoardItem* c = gm().GetBoardItem(Vec2{static_cast<float>(x), static_cast<float>(y)});
        EXPECT_NE(c, nullptr) << "no cell at " << x << "," << y;
        return *c;
    }

    Vec2 CellPx(float x, float y) { return eng_->WorldToScreen(gm().GetAbsPos(Vec2{x, y})); }

    void Touch(engine::TouchPhase phase, Vec2 px) {
        eng_->PushInput(engine::InputEvent{phase, px, 0});
        Frame();
    }
    void Press(float x, float y) { Touch(engine::TouchPhase::Down, CellPx(x, y)); }
    void Drag(float x, float y) { Touch(engine::TouchPhase::Move, CellPx(x, y)); }
    void Release(float x, float y) { Touch(engine::TouchPhase::Up, CellPx(x, y)); }
    // Press on (x0, y0), drag through the cells in `path`, release on the last one.
    void Gesture(Vec2 from, const std::vector<Vec2>& path) {
        Press(from.x, from.y);
        Vec2 last = from;
        for (Vec2 p : path) {
            Drag(p.x, p.y);
            last = p;
        }
        Release(last.x, last.y);
    }

    bool LineShown() { return gm().mFingerLine && gm().mFingerLine->IsShown(); }

    std::vector<std::string> Sounds() { return rec.sounds.Take(); }
    std::vector<int> Vibrations() { return rec.vibrations.Take(); }
    std::vector<std::string> Log() { return rec.TakeLog(); }

    engine::Recorder rec;

  private:
    std::filesystem::path dir_;
    engine::Log log_;
    engine::HeadlessVibration vibration_;
    RecordingAnalytics analytics_;
    std::unique_ptr<engine::Store> store_;
    std::unique_ptr<engine::HeadlessAudio> audio_;
    std::unique_ptr<engine::Engine> eng_;
};

// Counts along the whole board, column by column, as the check walks it.
inline std::vector<int> Counts(game::GameManager& gm) {
    std::vector<int> out;
    for (auto& col : gm.BoardItemList)
        for (auto* c : col) out.push_back(c ? c->mNum : -99);
    return out;
}

// Checks the invariants of a consistent board; returns an empty string when they hold.
inline std::string CheckInvariants(game::GameManager& gm) {
    return autoplay::CheckBoardInvariants(gm);
}

}  // namespace board_test
