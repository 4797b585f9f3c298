// Any window shape: from a 9:21 phone to a 3:4 tablet the game fills the window; wider
// than that (square, landscape) it plays in a centred portrait column. On every board
// and in every shape, no control of the game screen covers the board and nothing of it
// leaves the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/script_driver.h"
#include "app_test_util.h"
#include "board/board_dump.h"
#include "board/game_manager.h"
#include "content/map_data.h"
#include "engine/engine.h"
#include "keys/keys.h"
#include "screens/ui_helpers.h"
#include "screens/ui_manager.h"

namespace {

using engine::ScreenRect;

struct Shape {
    int w, h;
};

// Phones 9:21, 9:19.5, 9:16; a 3:4 tablet; square; landscape desktops and a phone on
// its side.
constexpr Shape kShapes[] = {{900, 2100},  {1080, 2340}, {540, 960},  {720, 1280},
                             {1536, 2048}, {800, 800},   {1000, 800}, {1280, 800},
                             {1920, 1080}, {2340, 1080}, {640, 360}};

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string Text(const ScreenRect& r) {
    std::ostringstream s;
    s << "[" << r.x << "," << r.y << "," << r.w << "," << r.h << "]";
    return s.str();
}

// The board's cells as squares of one world unit each, on the screen.
ScreenRect BoardRect(const engine::Engine& eng) {
    const game::GameManager* gm = game::GameManager::instance;
    const float half = eng.PixelsPerWorldUnit() * 0.5f;
    engine::Vec2 lo, hi;
    game::CellScreenCentre(0, gm->BoardHeight - 1, lo);
    game::CellScreenCentre(gm->BoardWidth - 1, 0, hi);
    return {lo.x - half, lo.y - half, hi.x - lo.x + 2 * half, hi.y - lo.y + 2 * half};
}

// A returning player's run in a window of `shape`, its progress in a fresh folder.
app::Options ShapeOptions(const Shape& shape, const char* folder) {
    app::Options o = apptest::HeadlessOptions(apptest::FreshFolder(folder));
    o.sets = {{"hasSeenTutorial", 1}};
    o.width = shape.w;
    o.height = shape.h;
    return o;
}

// Each test opens the first level of the first map at its shape and lets it settle.
class WindowShape : public ::testing::TestWithParam<Shape> {
  protected:
    void OpenFirstBoard(const char* folder) {
        app::Options o = ShapeOptions(GetParam(), folder);
        o.map = 0;
        o.level = 0;
        app_ = std::make_unique<app::App>(o);
        ASSERT_TRUE(app_->ok()) << app_->error();
        driver_ = std::make_unique<app::ScriptDriver>(*app_, out_, err_);
        ASSERT_EQ(driver_->RunLine("wait 2.5"), app::ScriptDriver::kOk);
    }
    std::ostringstream out_, err_;
    std::unique_ptr<app::App> app_;
    std::unique_ptr<app::ScriptDriver> driver_;
};

TEST_P(WindowShape, NoControlCoversTheBoardAndEverythingStaysInTheWindow) {
    const Shape shape = GetParam();
    OpenFirstBoard("shape");
    if (HasFatalFailure()) return;
    app::App& a = *app_;
    app::ScriptDriver& driver = *driver_;
    engine::Engine& eng = a.engine();
    game::GameManager* gm = game::GameManager::instance;
    ASSERT_NE(gm, nullptr);

    // A portrait window is the column; a wider one gets a centred 3:4 column.
    const ScreenRect column = eng.Column();
    const float aspect = static_cast<float>(shape.w) / static_cast<float>(shape.h);
    if (aspect <= engine::Engine::kWidestColumn) {
        EXPECT_EQ(column.w, static_cast<float>(shape.w));
    } else {
        EXPECT_NEAR(column.w / column.h, engine::Engine::kWidestColumn, 0.01f);
        EXPECT_NEAR(column.x + column.w * 0.5f, shape.w * 0.5f, 1.0f);
    }

    // Every board size of the catalogue, and the tutorial board.
    for (int map = -1; map < 10; ++map) {
        if (map >= 0) {
            game::keys::SetInt(&eng, game::keys::kMapNum, map);
            game::keys::SetInt(&eng, game::keys::kLevelNum, 0);
        }
        gm->LoadTheGame(map < 0 ? 0 : -1);
        ASSERT_EQ(driver.RunLine("wait 0.1"), app::ScriptDriver::kOk);
        SCOPED_TRACE(map < 0 ? std::string("tutorial") : "map " + std::to_string(map));
        const ScreenRect board = BoardRect(eng);
        EXPECT_GE(board.x, column.x - 0.5f) << "board " << Text(board);
        EXPECT_LE(board.x + board.w, column.x + column.w + 0.5f) << "board " << Text(board);
        EXPECT_GE(board.y, 0.0f) << "board " << Text(board);
        EXPECT_LE(board.y + board.h, static_cast<float>(shape.h)) << "board " << Text(board);

        int controls = 0;
        for (engine::Node* n : eng.ShownMembers()) {
            if (n->space() != engine::Space::Canvas || (!n->button() && !n->label())) continue;
            const ScreenRect r = eng.NodeScreenRect(*n);
            if (r.w <= 0 || r.h <= 0) continue;  // folded away (a closed panel)
            ++controls;
            const std::string what = n->MemberPath() + " " + Text(r) + ", board " + Text(board);
            EXPECT_FALSE(Overlap(r, board)) << what;
            EXPECT_GE(r.x, column.x - 0.5f) << what;
            EXPECT_LE(r.x + r.w, column.x + column.w + 0.5f) << what;
            EXPECT_GE(r.y, -0.5f) << what;
            EXPECT_LE(r.y + r.h, shape.h + 0.5f) << what;
        }
        EXPECT_GE(controls, 5) << "back, settings, undo, restart and hint at least";
    }
}

// The first screen's Daily entry keeps clear of the five controls of the first screen, and
// the daily screen's controls all fit the column and keep clear of each other.
TEST_P(WindowShape, DailyEntryAndDailyScreenKeepClearOfTheOtherControls) {
    const Shape shape = GetParam();
    app::App a(ShapeOptions(shape, "shape-daily"));
    ASSERT_TRUE(a.ok()) << a.error();
    std::ostringstream out, err;
    app::ScriptDriver driver(a, out, err);
    ASSERT_EQ(driver.RunLine("wait 2.5"), app::ScriptDriver::kOk);
    engine::Engine& eng = a.engine();
    const ScreenRect column = eng.Column();
    auto rectOf = [&](const std::string& name) {
        engine::Node* n = eng.FindShownMember(name);
        EXPECT_NE(n, nullptr) << name << " is not shown";
        return n ? eng.NodeScreenRect(*n) : ScreenRect{};
    };
    auto inColumn = [&](const std::string& what, const ScreenRect& r) {
        EXPECT_GE(r.x, column.x - 0.5f) << what << " " << Text(r);
        EXPECT_LE(r.x + r.w, column.x + column.w + 0.5f) << what << " " << Text(r);
        EXPECT_GE(r.y, -0.5f) << what << " " << Text(r);
        EXPECT_LE(r.y + r.h, shape.h + 0.5f) << what << " " << Text(r);
    };
    for (const char* entry : {"FDailyBtn", "FDailyBtnTxt"}) {
        const ScreenRect daily = rectOf(entry);
        inColumn(entry, daily);
        for (const char* other : {"FContinueBtn", "FNewGameBtn", "FTutorialBtn", "FMoreGameBtn",
                                  "FSettingBtn", "FScoreTxt"}) {
            const ScreenRect r = rectOf(other);
            EXPECT_FALSE(Overlap(daily, r))
                << entry << " " << Text(daily) << " over " << other << " " << Text(r);
        }
    }

    ASSERT_EQ(driver.RunLine("tap FDailyBtn"), app::ScriptDriver::kOk);
    ASSERT_EQ(driver.RunLine("wait 0.5"), app::ScriptDriver::kOk);
    std::vector<std::string> names = {"DailyBackBtn", "DailyTodayTxt", "DailyStreakTxt",
                                      "DailyBestTxt", "DailyPlayBtn"};
    for (int i = 0; i < 30; ++i) names.push_back("DailyDay" + std::to_string(i));
    std::vector<ScreenRect> rects;
    for (const auto& n : names) {
        rects.push_back(rectOf(n));
        inColumn(n, rects.back());
    }
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(Overlap(rects[i], rects[j]))
                << names[i] << " " << Text(rects[i]) << " over " << names[j] << " "
                << Text(rects[j]);
}

// The message row: the error text, the "Solved!" badge and the try-hard note live in a
// row of their own between the board and the bottom bar, on every board in every shape,
// and keep a gap from the board and from every control.
TEST_P(WindowShape, MessagesKeepToTheirRowOffTheBoardAndOffEveryControl) {
    const Shape shape = GetParam();
    OpenFirstBoard("shape-row");
    if (HasFatalFailure()) return;
    app::App& a = *app_;
    app::ScriptDriver& driver = *driver_;
    engine::Engine& eng = a.engine();
    game::GameManager* gm = game::GameManager::instance;
    game::UiManager* ui = game::UiManager::instance;
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(ui, nullptr);
    const ScreenRect column = eng.Column();
    // Apart by at least a pixel: touching is a defect too.
    auto apart = [](const ScreenRect& m, const ScreenRect& other) {
        return !Overlap({m.x - 1, m.y - 1, m.w + 2, m.h + 2}, other);
    };

    for (int map = 0; map < 10; ++map) {
        game::keys::SetInt(&eng, game::keys::kMapNum, map);
        game::keys::SetInt(&eng, game::keys::kLevelNum, 0);
        gm->LoadTheGame(-1);
        ASSERT_EQ(driver.RunLine("wait 0.1"), app::ScriptDriver::kOk);
        // The bar's buttons as they are mid-level; the messages come one at a time.
        std::vector<std::pair<std::string, ScreenRect>> controls;
        for (engine::Node* n : eng.ShownMembers())
            if (n->space() == engine::Space::Canvas && n->button())
                controls.push_back({n->MemberPath(), eng.NodeScreenRect(*n)});
        ASSERT_GE(controls.size(), 5u);
        const ScreenRect board = BoardRect(eng);
        for (engine::Node* message : {ui->ErrorTxt, ui->SolvedView, ui->TryHardView}) {
            SCOPED_TRACE("map " + std::to_string(map) + ", " + message->name);
            game::ui::Show(message, true);
            ASSERT_EQ(driver.RunLine("wait 0.4"), app::ScriptDriver::kOk);
            const ScreenRect r = eng.NodeScreenRect(*message);
            const std::string what = Text(r) + ", board " + Text(board);
            EXPECT_TRUE(apart(r, board)) << what;
            for (const auto& [name, c] : controls) EXPECT_TRUE(apart(r, c)) << name << " " << what;
            EXPECT_GE(r.x, column.x) << what;
            EXPECT_LE(r.x + r.w, column.x + column.w) << what;
            EXPECT_GE(r.y, 0.0f) << what;
            EXPECT_LE(r.y + r.h, static_cast<float>(shape.h)) << what;
            game::ui::Show(message, false);
        }
    }
}

std::string ShapeName(const ::testing::TestParamInfo<Shape>& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

// A window resized while a screen is up shows that screen exactly as a game started at the
// new size would: the same places (the dump's rects and cells) and the same pixels. Each
// shape is reached from one of the other kind (a portrait from a landscape, and back); the
// landscape shapes run in the dark theme, the portrait ones in the light.
TEST_P(WindowShape, AfterAResizeEveryScreenIsLaidOutAsAFreshStart) {
    const Shape shape = GetParam();
    const bool wide = shape.w > shape.h;
    const Shape from = wide ? Shape{1080, 2340} : Shape{1280, 720};
    const std::string size = std::to_string(shape.w) + "x" + std::to_string(shape.h);
    const std::string back = std::to_string(from.w) + "x" + std::to_string(from.h);
    // Each screen in turn: the menus, a map's level list with passed levels (their chips and
    // rims), a large board and its settings panel.
    const std::vector<std::string> screens = {
        "wait 2.5", "tap FNewGameBtn\nwait 1", "tap MapBtnList:9\nwait 1",
        "tap LevelBtnList:5\nwait 2", "tap SettingBtn\nwait 1"};
    struct Seen {
        std::vector<nlohmann::ordered_json> dumps;
        std::vector<std::string> pictures;
    };
    auto run = [&](bool resized) {
        app::Options o = ShapeOptions(resized ? from : shape, resized ? "resized" : "fresh");
        o.sets.push_back({"isDarkOn", wide ? 1 : 0});
        for (int level = 0; level < 6; ++level)
            o.sets.push_back({game::keys::LevelPass(9, level), 1});
        app::App a(o);
        EXPECT_TRUE(a.ok()) << a.error();
        std::ostringstream out, err;
        app::ScriptDriver driver(a, out, err);
        Seen seen;
        const std::string shot = (std::filesystem::path(o.dataDir) / "shot.png").string();
        // The resized run takes its frames in `size` lines; the fresh one waits as long.
        const std::string frame = "wait 0.0166666667";
        for (const std::string& steps : screens) {
            std::istringstream lines(steps + "\n" + (resized ? "size " + size : frame) +
                                     "\nwait 0.3\ndump\nshot " + shot + "\n" +
                                     (resized ? "size " + back : frame) + "\n");
            out.str("");
            EXPECT_EQ(driver.RunScript(lines), app::ScriptDriver::kOk) << err.str();
            std::string line = out.str();
            seen.dumps.push_back(nlohmann::ordered_json::parse(line, nullptr, false));
            std::ifstream png(shot, std::ios::binary);
            seen.pictures.emplace_back(std::istreambuf_iterator<char>(png),
                                       std::istreambuf_iterator<char>());
        }
        return seen;
    };
    const Seen fresh = run(false), resized = run(true);
    ASSERT_EQ(fresh.dumps.size(), screens.size());
    ASSERT_EQ(resized.dumps.size(), screens.size());
    for (size_t i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE("after \"" + screens[i] + "\", from " + back);
        const auto& f = fresh.dumps[i];
        const auto& r = resized.dumps[i];
        ASSERT_TRUE(f.is_object() && r.is_object());
        ASSERT_TRUE(f.contains("ui") && r.contains("ui") && f.contains("board") &&
                    r.contains("board"));
        EXPECT_EQ(f.at("ui").at("shown"), r.at("ui").at("shown"));
        const auto& rects = r.at("ui").at("rects");
        for (const auto& [name, rect] : f.at("ui").at("rects").items()) {
            const auto it = rects.find(name);
            ASSERT_NE(it, rects.end()) << name;
            EXPECT_EQ(rect, *it) << name;
        }
        EXPECT_EQ(f.at("board"), r.at("board"));
        EXPECT_FALSE(fresh.pictures[i].empty());
        EXPECT_TRUE(fresh.pictures[i] == resized.pictures[i]) << "the pictures differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShape, ::testing::ValuesIn(kShapes), ShapeName);

}  // namespace
