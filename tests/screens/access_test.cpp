// The settings panels' four extra switches, played through the script driver: each is
// stored when pressed on either panel, comes back after a restart, and does what it says
// (symbols on the paths, the dark palette, no vibration, no motion beyond fades). With
// every switch at its default nothing of the game's look or timing changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "board/board_item.h"
#include "content/solver.h"
#include "engine/animator.h"
#include "engine/picture.h"
#include "keys/keys.h"
#include "screens/access_switches.h"
#include "screens/style_tables.h"
#include "scripted_game.h"

namespace {

using scripted::ScriptedGame;

class Access : public ScriptedGame {
  protected:
    // A returning player; with `map` >= 0 that board is opened from the command line.
    void Launch(std::vector<std::pair<std::string, int32_t>> keys = {}, int map = -1,
                int level = -1, int w = 540, int h = 960) {
        keys.insert(keys.begin(), {"hasSeenTutorial", 1});
        Start({keys, w, h, map, level});
        folder_ = app_->dataDir();
        size_ = {w, h};
        WaitForScene(map >= 0);
    }
    // The same player starting the game again: same data folder, nothing set.
    void Restart() {
        driver_.reset();
        app_.reset();
        app::Options o = apptest::HeadlessOptions(folder_);
        o.width = size_.first;
        o.height = size_.second;
        app_ = std::make_unique<app::App>(o);
        ASSERT_TRUE(app_->ok()) << app_->error();
        driver_ = std::make_unique<app::ScriptDriver>(*app_);
        WaitForScene(false);
    }
    void WaitForScene(bool board) {
        ASSERT_GT(WaitUntil([&] {
                      return game::GameManager::instance &&
                             (board ? Shown("UndoBtn") && !Shown("FirstBg") : Shown("FirstBg"));
                  }),
                  0);
        Wait(0.6);  // past the first screen's arrival
    }
    // The "access" part of a dump.
    std::map<std::string, int> Dumped() {
        const std::string d = driver_->Dump();
        std::map<std::string, int> out;
        const size_t at = d.find("\"access\":{");
        if (at == std::string::npos) return out;
        const std::string part = d.substr(at, d.find('}', at) - at);
        for (const char* k : {"isColorAidOn", "isDarkOn", "isVibrateOn", "isReducedMotionOn"}) {
            const size_t p = part.find(std::string("\"") + k + "\":");
            if (p != std::string::npos) out[k] = part[p + std::string(k).size() + 3] - '0';
        }
        return out;
    }
    std::string IconName(const engine::Node* icon) const {
        return icon && icon->sprite() && icon->sprite()->picture ? icon->sprite()->picture->text
                                                                 : "";
    }
    // Every cell's symbol: "" for none shown, else its picture's name.
    std::string SymbolOf(const game::BoardItem& item) const {
        if (!item.BoardSymbol || !item.BoardSymbol->ActiveInHierarchy()) return "";
        return IconName(item.BoardSymbol);
    }
    std::vector<game::BoardItem*> Cells() const {
        std::vector<game::BoardItem*> out;
        for (auto& column : gm().BoardItemList)
            for (game::BoardItem* item : column) out.push_back(item);
        return out;
    }
    // Every cell shows the symbol of its own colour type, or of the hint over it when it is
    // free, or none.
    void ExpectSymbolsFollowColours() {
        for (game::BoardItem* item : Cells()) {
            SCOPED_TRACE("cell " + std::to_string(static_cast<int>(item->Pos.x)) + "," +
                         std::to_string(static_cast<int>(item->Pos.y)));
            const int32_t type = item->mColorType;
            const bool hinted = item->BoardHint && item->BoardHint->active();
            if (type >= 1 && type <= 5)
                EXPECT_EQ(SymbolOf(*item), "sym" + std::to_string(type));
            else if (type == 0 && hinted && item->HintColorType >= 1)
                EXPECT_EQ(SymbolOf(*item), "sym" + std::to_string(item->HintColorType));
            else
                EXPECT_EQ(SymbolOf(*item), "");
        }
    }

    std::filesystem::path folder_;
    std::pair<int, int> size_{540, 960};
};

struct SwitchCase {
    const char* key;
    int def;
    const char* button;  // on the game screen's panel; the first screen's has an F in front
    bool game::GameManager::*field;
    engine::Node* game::UiManager::*icon;
    engine::Node* game::UiManager::*fIcon;
    const char* onIcon;
    const char* offIcon;
};

const SwitchCase kSwitches[] = {
    {"isColorAidOn", 0, "ColorAidBtn", &game::GameManager::IsColorAidOn,
     &game::UiManager::ColorAidBtnIcon, &game::UiManager::FColorAidBtnIcon, "aid_on", "aid_off"},
    {"isDarkOn", 0, "DarkBtn", &game::GameManager::IsDarkOn, &game::UiManager::DarkBtnIcon,
     &game::UiManager::FDarkBtnIcon, "dark_on", "dark_off"},
    {"isVibrateOn", 1, "VibrateBtn", &game::GameManager::IsVibrateOn,
     &game::UiManager::VibrateBtnIcon, &game::UiManager::FVibrateBtnIcon, "vibrate_on",
     "vibrate_off"},
    {"isReducedMotionOn", 0, "ReducedMotionBtn", &game::GameManager::IsReducedMotionOn,
     &game::UiManager::ReducedMotionBtnIcon, &game::UiManager::FReducedMotionBtnIcon, "motion_off",
     "motion_on"},
};

TEST_F(Access, EachSwitchIsStoredFromEitherPanelAndComesBackAfterARestart) {
    for (const SwitchCase& c : kSwitches) {
        SCOPED_TRACE(c.key);
        Launch({}, 0, 0);
        if (HasFatalFailure()) return;
        // Never pressed: the default, nothing stored, the icons agree.
        EXPECT_EQ(Key(c.key), -99);
        EXPECT_EQ(gm().*c.field, c.def == 1);
        EXPECT_EQ(Dumped()[c.key], c.def);
        EXPECT_EQ(IconName(ui().*c.icon), c.def ? c.onIcon : c.offIcon);
        EXPECT_EQ(IconName(ui().*c.fIcon), c.def ? c.onIcon : c.offIcon);

        // The game screen's panel.
        Run("tap SettingBtn");
        Wait(0.3);
        Run(std::string("tap ") + c.button);
        // A switch sends no analytics event: the event list is the game's own.
        EXPECT_EQ(EventNames(), (std::vector<std::string>{"ClickSettingBtn"}));
        EXPECT_EQ(Key(c.key), 1 - c.def);
        EXPECT_EQ(Dumped()[c.key], 1 - c.def);
        EXPECT_EQ(IconName(ui().*c.icon), c.def ? c.offIcon : c.onIcon);
        EXPECT_EQ(IconName(ui().*c.fIcon), c.def ? c.offIcon : c.onIcon);

        Restart();
        if (HasFatalFailure()) return;
        EXPECT_EQ(gm().*c.field, c.def == 0);
        EXPECT_EQ(Dumped()[c.key], 1 - c.def);
        EXPECT_EQ(IconName(ui().*c.fIcon), c.def ? c.offIcon : c.onIcon);

        // The first screen's panel turns it back.
        Run("tap FSettingBtn");
        Wait(0.3);
        Run(std::string("tap F") + c.button);
        EXPECT_EQ(Key(c.key), c.def);
        EXPECT_EQ(gm().*c.field, c.def == 1);
        EXPECT_EQ(IconName(ui().*c.icon), c.def ? c.onIcon : c.offIcon);
        Restart();
        if (HasFatalFailure()) return;
        EXPECT_EQ(Dumped()[c.key], c.def);
    }
}

TEST_F(Access, TheSystemsPreferenceDecidesUntilTheSwitchIsPressed) {
    Launch({}, 0, 0);
    auto& platform = eng().platform;
    const struct {
        int stored;  // -1: nothing stored
        int system;
        bool dark;
    } cases[] = {{-1, -1, false}, {-1, 1, true}, {-1, 0, false}, {0, 1, false}, {1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", system " + std::to_string(c.system));
        // The cases with nothing stored come first: nothing removes a key.
        if (c.stored >= 0) store().SetInt("isDarkOn", c.stored);
        platform.prefersDarkTheme = c.system;
        platform.prefersReducedMotion = c.system;
        gm().ReadAccessSettings();
        EXPECT_EQ(gm().IsDarkOn, c.dark);
        EXPECT_EQ(game::theme::IsDark(&eng()), c.dark);
        EXPECT_EQ(gm().IsReducedMotionOn, c.system == 1);
        EXPECT_EQ(eng().reducedMotion, c.system == 1);
    }
    platform.prefersDarkTheme = platform.prefersReducedMotion = -1;
}

// ---- vibration ----------------------------------------------------------------------------

TEST_F(Access, VibrationOffNeverCallsTheService) {
    for (int on : {1, 0}) {
        SCOPED_TRACE(on ? "on" : "off");
        Launch({{"isVibrateOn", on}}, 0, 0);
        if (HasFatalFailure()) return;
        // Two roots of one colour with a free cell between: laying it touches the other root.
        gm().BoardInitNums = {{2, 0, 2}, {0, 0, 0}};
        gm().BoardInitColorTypes = {{1, 0, 1}, {0, 0, 0}};
        gm().BuildCells();
        app_->recorder().vibrations.Take();
        Drag({"0,1", "1,1"});
        EXPECT_FALSE(gm().GetBoardItem({1, 1})->IsValid);
        EXPECT_EQ(app_->recorder().vibrations.Take(),
                  on ? std::vector<int>{40} : std::vector<int>{});
    }
}

// ---- reduced motion -----------------------------------------------------------------------

TEST(ReducedMotion, ArrivalsSettleAtOnceLeavesHoldThenStepAndFadesKeepTheirTiming) {
    using engine::Ease;
    using engine::Property;
    engine::Clip show;
    show.duration = 0.2f;
    show.tracks = {
        {"", Property::Alpha, {{0, {0, 0, 0}, Ease::Linear}, {0.2f, {1, 0, 0}, Ease::Linear}}},
        {"",
         Property::Offset,
         {{0, {0, -10, 0}, Ease::OutCubic}, {0.2f, {0, 0, 0}, Ease::OutCubic}}}};
    engine::Clip hide;
    hide.duration = 0.15f;
    hide.tracks = {
        {"", Property::Scale, {{0, {1, 1, 1}, Ease::InCubic}, {0.15f, {0, 0, 1}, Ease::Linear}}}};
    engine::Clip pop;
    pop.duration = 0.3f;
    pop.tracks = {{"x",
                   Property::Scale,
                   {{0, {1, 1, 1}, Ease::Linear},
                    {0.1f, {1.2f, 1.2f, 1}, Ease::OutCubic},
                    {0.3f, {1, 1, 1}, Ease::OutCubic}}}};

    auto s = engine::ReducedMotion(show);
    ASSERT_EQ(s->tracks.size(), 2u);
    EXPECT_EQ(s->duration, show.duration);
    EXPECT_EQ(s->tracks[0].keys.size(), 2u);  // the fade as it was
    ASSERT_EQ(s->tracks[1].keys.size(), 1u);  // at rest from the start
    EXPECT_EQ(s->tracks[1].keys[0].value.y, 0);

    auto h = engine::ReducedMotion(hide);
    ASSERT_EQ(h->tracks.size(), 2u);  // plus a soft dip: a leave with no fade of its own
    const auto& held = h->tracks[0].keys;
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[1].value.x, 1);  // full size until the last instant...
    EXPECT_NEAR(held[1].time, 0.15f, 1e-3f);
    EXPECT_EQ(held.back().value.x, 0);  // ...then nothing, so it takes no touches
    EXPECT_EQ(h->tracks[1].property, Property::Alpha);

    // A guiding hand from cell to cell: it hops, each cell held until the next key's time.
    engine::Clip path;
    path.duration = 1;
    path.tracks = {{"",
                    Property::Offset,
                    {{0, {-1, 0, 0}, Ease::Linear},
                     {0.4f, {0, 0, 0}, Ease::InOutCubic},
                     {0.8f, {1, 1, 0}, Ease::InOutCubic}}}};
    auto hop = engine::ReducedMotion(path);
    ASSERT_EQ(hop->tracks.size(), 2u);
    for (const auto& k : hop->tracks[0].keys) {
        const bool atACell = (k.value == engine::Vec3{-1, 0, 0}) ||
                             (k.value == engine::Vec3{0, 0, 0}) ||
                             (k.value == engine::Vec3{1, 1, 0});
        EXPECT_TRUE(atACell) << k.time;
    }
    EXPECT_EQ(hop->tracks[0].keys.back().value, (engine::Vec3{1, 1, 0}));

    auto p = engine::ReducedMotion(pop);
    ASSERT_EQ(p->tracks.size(), 2u);
    EXPECT_EQ(p->tracks[0].keys.size(), 1u);
    EXPECT_EQ(p->tracks[1].property, Property::Alpha);
    for (const auto& k : p->tracks[1].keys) {
        EXPECT_LE(k.time, 0.25f);
        EXPECT_GE(k.value.x, 0.5f);
    }
}

TEST_F(Access, ReducedMotionMovesNothingAndKeepsEveryTiming) {
    double nextAt[2] = {0, 0};
    for (int reduced : {0, 1}) {
        SCOPED_TRACE(reduced ? "reduced" : "full");
        Launch({{"isReducedMotionOn", reduced}}, 0, 2);
        if (HasFatalFailure()) return;
        // The panel arrives: with reduced motion only its alpha changes on the way.
        Run("tap SettingBtn");
        bool moved = false, faded = false;
        for (int f = 0; f < 12; ++f) {
            const engine::Node& n = *ui().SettingView;
            moved = moved || std::abs(n.anim().offset.y) > 1e-3f ||
                    std::abs(n.anim().scale.x - 1) > 1e-3f;
            faded = faded || (n.anim().alpha > 0.05f && n.anim().alpha < 0.95f);
            Wait(kFrame);
        }
        EXPECT_EQ(moved, reduced == 0);
        EXPECT_TRUE(faded);
        Run("tap SettingBtn");
        Wait(0.3);

        // The finish: no cell moves or grows while the board celebrates.
        PlaySolution();
        const double solved = Now() - kFrame;
        bool cellMoved = false;
        nextAt[reduced] = WaitUntil([&] {
                              for (game::BoardItem* item : Cells()) {
                                  const engine::Node* n = item->node;
                                  const engine::Node* dot = item->BoardColor;
                                  cellMoved = cellMoved || std::abs(n->anim().offset.y) > 1e-3f ||
                                              std::abs(dot->anim().scale.x - 1) > 1e-3f;
                              }
                              return ui().NextBtn->active();
                          }) -
                          solved;
        EXPECT_EQ(cellMoved, reduced == 0);
    }
    EXPECT_NEAR(nextAt[1], nextAt[0], kFrame * 1.5);
}

// ---- the colour-blind aid -----------------------------------------------------------------

TEST_F(Access, SymbolsFollowEveryPathCellThroughLayingConflictsHintsAndTheFinish) {
    Launch({{"isColorAidOn", 1}}, 4, 0);
    if (HasFatalFailure()) return;
    ExpectSymbolsFollowColours();
    // A root with a number shows its symbol in the corner, a laid cell on its dot.
    Run("tap HintBtn");
    ExpectSymbolsFollowColours();
    size_t hinted = 0;
    for (game::BoardItem* item : Cells())
        hinted += !SymbolOf(*item).empty() && item->mColorType == 0;
    EXPECT_GT(hinted, 0u);
    Run("tap HintBtn");
    ExpectSymbolsFollowColours();
    // Laying, pulling back and undoing.
    PlaySolution();
    ExpectSymbolsFollowColours();
    Wait(0.3);  // the finish animation
    ExpectSymbolsFollowColours();
}

// On the largest boards at a phone's shape (the smallest cells in design units), every
// symbol lies inside its dot, centred, and its outline spans 12 units or more: the
// narrowest of the five, the square, spans 13.8 of its icon's 24.
TEST_F(Access, SymbolsSitInsideTheirDotsAtTwelveUnitsOrMore) {
    constexpr float kNarrowestOutline = 13.8f / 24;
    for (int map : {4, 9}) {
        SCOPED_TRACE("map " + std::to_string(map));
        adFill_ = "never";
        Launch({{"isColorAidOn", 1}}, map, 0);
        if (HasFatalFailure()) return;
        std::string error;
        const auto paths = levels::SolveGrids(gm().BoardInitNums, gm().BoardInitColorTypes, &error);
        ASSERT_FALSE(paths.empty()) << error;
        // Half the paths laid, one of them only part of the way, and the hint shown.
        for (size_t p = 0; p < paths.size() / 2; ++p) {
            const auto cells = levels::PathCells(paths[p]);
            const size_t steps = p == 0 ? cells.size() / 2 : cells.size();
            auto at = [](std::pair<int, int> c) {
                return std::to_string(c.first) + "," + std::to_string(c.second);
            };
            Run("down cell:" + at(cells.front()));
            for (size_t i = 1; i < steps; ++i) Run("drag cell:" + at(cells[i]));
            Run("up cell:" + at(cells[steps - 1]));
        }
        Run("tap HintBtn");
        Wait(0.5);
        const float unit = eng().CanvasScale();
        size_t symbols = 0, under = 0;
        for (game::BoardItem* item : Cells()) {
            if (SymbolOf(*item).empty()) continue;
            SCOPED_TRACE("cell " + std::to_string(static_cast<int>(item->Pos.x)) + "," +
                         std::to_string(static_cast<int>(item->Pos.y)));
            ++symbols;
            under += item->mNum > 1;
            const engine::ScreenRect sym = eng().NodeScreenRect(*item->BoardSymbol);
            const engine::ScreenRect dot = eng().NodeScreenRect(*item->BoardColor);
            EXPECT_NEAR(sym.x + sym.w * 0.5f, dot.x + dot.w * 0.5f, 0.5f);
            EXPECT_NEAR(sym.y + sym.h * 0.5f, dot.y + dot.h * 0.5f, 0.5f);
            EXPECT_LE(sym.w, dot.w + 0.5f) << "inside the dot";
            EXPECT_GE(sym.w * kNarrowestOutline / unit, 12.0f);
        }
        EXPECT_GT(symbols, 20u);
        EXPECT_GT(under, 0u) << "some under a number";
    }
}

TEST_F(Access, SymbolsComeAndGoWithTheSwitchAndDoNotExistWhileItIsOff) {
    Launch({}, 4, 0);
    if (HasFatalFailure()) return;
    for (game::BoardItem* item : Cells()) EXPECT_EQ(item->BoardSymbol, nullptr);
    Run("tap SettingBtn");
    Wait(0.3);
    Run("tap ColorAidBtn");
    ExpectSymbolsFollowColours();
    size_t shown = 0;
    for (game::BoardItem* item : Cells()) shown += !SymbolOf(*item).empty();
    EXPECT_GT(shown, 0u);
    Run("tap ColorAidBtn");
    for (game::BoardItem* item : Cells()) EXPECT_EQ(SymbolOf(*item), "");
}

TEST_F(Access, ReferencePictureOfTheSymbolsOverAHint) {
    Launch({{"isColorAidOn", 1}}, 4, 0);
    if (HasFatalFailure()) return;
    Drag({"1,1", "1,2", "1,3"});
    Run("tap HintBtn");
    Wait(0.5);
    ExpectLooksLike("access_aid_hint_540x960");
}

// ---- the dark theme -----------------------------------------------------------------------

// Every canvas colour, by node path, so that two looks of the scene can be compared.
std::map<std::string, std::string> CanvasColours(engine::Engine& eng) {
    std::map<std::string, std::string> out;
    int i = 0;
    eng.ForEachNode([&](engine::Node& n) {
        ++i;
        auto put = [&](const char* part, engine::Color c) {
            out[std::to_string(i) + n.name + part] =
                std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
                std::to_string(c.a);
        };
        if (n.sprite()) put(".sprite", n.sprite()->color);
        if (n.label()) put(".label", n.label()->color);
    });
    return out;
}

TEST_F(Access, TheDarkThemePaintsEachRoleFromItsTableAndTurnsBackExactly) {
    Launch({}, 0, 0);
    if (HasFatalFailure()) return;
    const auto light = CanvasColours(eng());
    Run("tap SettingBtn");
    Wait(0.3);
    Run("tap DarkBtn");
    using engine::Role;
    using engine::State;
    const engine::StyleTable& dark = game::theme::Dark();
    EXPECT_EQ(eng().styleTable(), &dark);
    EXPECT_EQ(eng().clearColor, dark.At(Role::Surface).fill);
    EXPECT_EQ(ui().FirstBg->sprite()->color, dark.At(Role::Surface).fill);
    EXPECT_EQ(ui().GameLevelNumTxt->label()->color, dark.At(Role::Title).text);
    // The leading button is the theme's primary in both themes.
    EXPECT_EQ(ui().NextBtn->sprite()->color, dark.At(Role::Primary).fill);
    EXPECT_EQ(ui().NextBtnTxt->label()->color, dark.At(Role::Primary).text);
    // A round button is a dark face with a light icon; one that does nothing (undo before
    // the first move) shows its disabled state, rim and icon alike.
    EXPECT_EQ(ui().UndoBtn->sprite()->color, dark.At(Role::RoundButton).fill);
    EXPECT_EQ(ui().UndoBtnIcon->sprite()->color, dark.At(Role::RoundButton, State::Disabled).text);
    EXPECT_EQ(ui().UndoBtn->Find("UndoBtnEdge")->sprite()->color,
              dark.At(Role::RoundButton, State::Disabled).rim);
    EXPECT_EQ(ui().HintBtnIcon->sprite()->color, dark.At(Role::RoundButton).text);
    // The board's path colours are not the theme's.
    const game::BoardItem* root = nullptr;
    for (auto& column : gm().BoardItemList)
        for (game::BoardItem* item : column)
            if (!root && item && item->mColorType > 0) root = item;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->BoardColor->sprite()->color, gm().ColorList[root->mColorType]);
    EXPECT_NE(CanvasColours(eng()), light);
    Run("tap DarkBtn");
    EXPECT_EQ(CanvasColours(eng()), light);
}

// A hint's marks are tinted for the theme when the hint is shown: a switch of theme while it
// is up repaints them, both ways.
TEST_F(Access, ASwitchOfThemeWhileAHintIsShownRepaintsIt) {
    Launch({}, 4, 0);
    if (HasFatalFailure()) return;
    Run("tap HintBtn");
    Wait(0.3);
    auto expectHintFor = [&](bool dark) {
        size_t free = 0;
        for (auto& column : gm().BoardItemList)
            for (game::BoardItem* item : column) {
                if (!item || item->HintColorType == 0) continue;
                SCOPED_TRACE("cell " + std::to_string(static_cast<int>(item->Pos.x)) + "," +
                             std::to_string(static_cast<int>(item->Pos.y)));
                const engine::Color c = gm().ColorList[item->HintColorType];
                const engine::Color mark = game::BoardItem::HintMarkColor(c, dark);
                EXPECT_EQ(item->BoardHintArrow->sprite()->color, mark);
                EXPECT_EQ(item->BoardHintRing->sprite()->color, mark);
                if (item->mNum != 0) continue;
                ++free;
                EXPECT_EQ(item->BoardColor->sprite()->color.a, dark ? 128 : 61);
                EXPECT_EQ(item->BoardColor->sprite()->color.r, c.r);
            }
        EXPECT_GT(free, 0u);
    };
    expectHintFor(false);
    Run("tap SettingBtn");
    Wait(0.3);
    Run("tap DarkBtn");
    expectHintFor(true);
    Run("tap DarkBtn");
    expectHintFor(false);
}

// A theme that changes under a shown screen (the browser follows the system's theme live)
// repaints everything the screens hold, the rims drawn from a part's colour too (a level's
// number): every colour is the one a game started in that theme shows.
TEST_F(Access, AThemeChangedUnderTheLevelListLooksAsAGameStartedInIt) {
    std::vector<std::pair<std::string, int32_t>> passed;
    for (int level = 0; level < 6; ++level) passed.push_back({game::keys::LevelPass(9, level), 1});
    Launch(passed, 9, 6);
    if (HasFatalFailure()) return;
    Run("tap BackBtn");
    Wait(0.5);
    ASSERT_TRUE(Shown("LevelBtnList:6"));
    eng().platform.prefersDarkTheme = 1;  // as the page tells it, with no switch stored
    gm().ReadAccessSettings();
    Wait(0.1);
    ASSERT_EQ(eng().styleTable(), &game::theme::Dark());
    const auto live = CanvasColours(eng());
    game::keys::SetInt(&eng(), game::keys::kIsDarkOn, 1);
    Restart();
    if (HasFatalFailure()) return;
    Run("tap FContinueBtn");
    Wait(1);
    Run("tap BackBtn");
    Wait(0.5);
    ASSERT_EQ(eng().styleTable(), &game::theme::Dark());
    const auto fresh = CanvasColours(eng());
    for (const auto& [part, colour] : fresh) {
        auto it = live.find(part);
        ASSERT_NE(it, live.end()) << part;
        EXPECT_EQ(it->second, colour) << part;
    }
}

TEST_F(Access, ReferencePicturesOfTheDarkTheme) {
    Launch({{"isDarkOn", 1}}, 4, 0);
    if (HasFatalFailure()) return;
    Run("tap HintBtn");
    Wait(0.5);
    ExpectLooksLike("access_dark_hint_540x960");
    Run("tap BackBtn");
    Wait(0.4);
    Run("tap MapsBackBtn");
    Wait(0.4);
    ExpectLooksLike("access_dark_maps_540x960");
    Run("tap MapsBackBtn");
    Wait(0.5);
    Run("tap FSettingBtn");
    Wait(0.4);
    ExpectLooksLike("access_dark_first_settings_540x960");
}

// ---- the panels at every window shape -----------------------------------------------------

TEST_F(Access, ThePanelsKeepTheirSwitchesApartOnScreenAndClearOfTheBoard) {
    const std::pair<int, int> sizes[] = {{540, 960}, {1080, 2340}, {1536, 2048}, {720, 1280}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Launch({}, 4, 0, w, h);
        if (HasFatalFailure()) return;
        const float width = eng().CanvasSize().x;
        Run("tap SettingBtn");
        Wait(0.4);
        const Box card = CanvasBox(*ui().SettingView->children().front());
        EXPECT_GE(card.l, 0);
        EXPECT_LE(card.r, width);
        const Box top = CanvasBox(*ui().SettingBtn);
        EXPECT_GE(card.t, top.b) << "under the top bar's buttons";
        std::vector<Box> boxes;
        for (const char* name :
             {"SoundBtn", "MusicBtn", "VibrateBtn", "ColorAidBtn", "DarkBtn", "ReducedMotionBtn"}) {
            const engine::Node* n = eng().FindShownMember(name);
            ASSERT_NE(n, nullptr) << name;
            const Box b = CanvasBox(*n);
            EXPECT_GE(b.l, card.l);
            EXPECT_LE(b.r, card.r);
            EXPECT_GE(b.w(), 48) << name << " touch target";
            for (const Box& o : boxes) EXPECT_FALSE(b.Overlaps(o)) << name;
            boxes.push_back(b);
        }
        if (h >= w * 1.7) {  // a phone; on a tablet's 3:4 the panel lies over the board's top
            const Box board = BoardBox();
            EXPECT_LE(card.b, board.t + 1) << "the open panel leaves the board in view";
        }
    }
}

}  // namespace
