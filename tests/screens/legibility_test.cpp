// Every text and every shape that tells the player something stands out from what lies
// under it: the colours in use, reckoned as they land on the screen (outlines and rims at
// the pixel width they get in the smallest window, translucent parts over their ground),
// and then the pixels of real frames, where anti-aliasing has its say. The figures are
// printed so a change of look can be judged by them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/board_templates.h"
#include "contrast.h"
#include "screens/level_btn.h"
#include "screens/rate_dialog.h"
#include "screens/scene_widgets.h"
#include "screens/style_tables.h"
#include "screens/ui_helpers.h"
#include "scripted_game.h"

namespace {

using engine::Color;
namespace fs = std::filesystem;
using scripted::ScriptedGame;
namespace sc = game::scene;

// Design units to pixels in a 540 x 960 window, the smallest the game is judged at.
constexpr double kPxPerUnit = 540.0 / 360.0;

struct Pair {
    std::string what;
    Color fg, bg;
    double need;
};

void Check(const std::vector<Pair>& pairs) {
    for (const Pair& p : pairs) {
        const double r = contrast::Ratio(p.fg, p.bg);
        std::printf("  %-58s %5.2f:1 (needs %.1f)\n", p.what.c_str(), r, p.need);
        EXPECT_GE(r, p.need) << p.what;
    }
}

class Legibility : public ScriptedGame {
  protected:
    // A pixel of the frame just shot.
    Color At(const golden::Image& img, double x, double y) const {
        const int ix = std::clamp(static_cast<int>(x), 0, img.w - 1);
        const int iy = std::clamp(static_cast<int>(y), 0, img.h - 1);
        const unsigned char* p = img.px.get() + (static_cast<size_t>(iy) * img.w + ix) * 3;
        return {p[0], p[1], p[2], 255};
    }
    // The darkest and the lightest pixel in a box of screen pixels.
    std::pair<Color, Color> Extremes(const golden::Image& img, double l, double t, double r,
                                     double b) const {
        Color dark{255, 255, 255, 255}, light{0, 0, 0, 255};
        for (int y = static_cast<int>(t); y <= static_cast<int>(b); ++y)
            for (int x = static_cast<int>(l); x <= static_cast<int>(r); ++x) {
                const Color c = At(img, x, y);
                if (contrast::Luminance(c) < contrast::Luminance(dark)) dark = c;
                if (contrast::Luminance(c) > contrast::Luminance(light)) light = c;
            }
        return {dark, light};
    }
    golden::Image Shot(const std::string& name) {
        const fs::path file = fs::path(TESSADOT_BINARY_DIR) / (name + ".legibility.png");
        Run("shot " + file.string());
        return golden::Load(file);
    }
    // The canvas rect of `n` in screen pixels: left, top, right, bottom.
    Box PixelBox(const engine::Node& n) const {
        engine::Vec2 c, s;
        eng().CanvasRect(n, c, s);
        return {c.x - s.x * 0.5f, c.y - s.y * 0.5f, c.x + s.x * 0.5f, c.y + s.y * 0.5f};
    }
};

TEST_F(Legibility, TheColoursInUseMeetTheirContrastAsTheyLandOnTheScreen) {
    Start({{{"hasSeenTutorial", 1}}, 540, 960, 0, 0});
    ASSERT_GT(WaitUntil([&] { return game::GameManager::instance && Shown("UndoBtn"); }), 0);
    const Color bg = sc::kBackground, white = sc::kPanel;
    const Color freeDot = gm().ColorList.at(0);

    std::vector<Pair> pairs = {
        {"text on the background", sc::kText, bg, contrast::kText},
        {"caption on the background", sc::kCaption, bg, contrast::kText},
        {"caption on a white card", sc::kCaption, white, contrast::kText},
        {"error message on the background", sc::kErrorRed, bg, contrast::kText},
        {"white on the dark pill", sc::kOnChrome, sc::kChromePill, contrast::kText},
        {"working icon on its white disc", game::UiManager::kIconWorking, white, contrast::kShape},
        {"white disc's hairline on the background",
         contrast::Line(sc::kSurfaceEdge, bg, sc::kSurfaceEdgeWidth * kPxPerUnit), bg,
         contrast::kShape},
        {"free dot's rim on the background", contrast::Over(game::look::kFreeEdgeColor, freeDot),
         bg, contrast::kShape},
        {"level number, dark grey on white", game::LevelBtn::kDarkGrey, game::LevelBtn::kWhite,
         contrast::kText},
    };
    for (int i = 0; i < 5; ++i) {
        const Color map = game::UiManager::kInterfaceColors[i];
        const std::string tag = " (map colour " + std::to_string(i) + ")";
        const Color deep = contrast::Shade(map, sc::kLevelWhiteGroundShade);
        const Color nameEdge = contrast::Shade(map, sc::kColorTextEdgeShade);
        const double edgePx = sc::kColorTextEdge * kPxPerUnit;
        pairs.push_back({"passed level's white number on its rim" + tag, game::LevelBtn::kWhite,
                         contrast::Line(deep, map, sc::kLevelNumEdge * kPxPerUnit),
                         contrast::kLarge});
        pairs.push_back(
            {"\"PLAY\" on its chip" + tag, game::LevelBtn::kWhite, deep, contrast::kText});
        // The names are 19 and 22 units bold on the white cards, 15 bold on the background.
        pairs.push_back({"map name's outline on a white card" + tag,
                         contrast::Line(nameEdge, white, edgePx), white, contrast::kLarge});
        pairs.push_back({"game screen's map name outline on the background" + tag,
                         contrast::Line(nameEdge, bg, edgePx), bg, contrast::kText});
        pairs.push_back(
            {"next button's text" + tag, game::ui::ReadableOn(map), map, contrast::kLarge});
    }
    Check(pairs);
}

// The same pairs read back from frames: the darkest pixel of a rim or an outline against
// what lies just outside it, and a text's lightest pixel against its chip.
TEST_F(Legibility, FramesShowTheRimsOutlinesAndChipsAtTheirContrast) {
    // Map 1 has the lightest colour; three of its levels passed.
    Start({{{"hasSeenTutorial", 1}, {"mapNum", 1}, {"levelPass10", 1}, {"levelPass11", 1}},
           540,
           960,
           1,
           0});
    ASSERT_GT(WaitUntil([&] { return game::GameManager::instance && Shown("UndoBtn"); }), 0);
    Wait(0.5);
    golden::Image game = Shot("game");
    ASSERT_TRUE(game.px);
    const double px = eng().CanvasScale();

    // A white bar button: along a ray from its centre across its rim.
    const Box back = PixelBox(*ui().BackBtn);
    const double cx = (back.l + back.r) / 2, cy = (back.t + back.b) / 2;
    const double rim = sc::kBarButton / 2 * px;
    const auto [discEdge, _] = Extremes(game, cx + rim - 3 * px, cy, cx + rim + px, cy);
    const Color outside = At(game, cx + rim + 3 * px, cy);
    (void)_;

    // A free dot: the cell above the bottom-right corner is free on this board.
    const game::BoardItem* cell = nullptr;
    for (auto& column : gm().BoardItemList)
        for (game::BoardItem* item : column)
            if (!cell && item && item->mNum == 0 && item->mColorType == 0) cell = item;
    ASSERT_NE(cell, nullptr);
    const engine::Vec2 dot = eng().WorldToScreen(gm().GetAbsPos(cell->Pos));
    const double dotR = game::look::kDotSize * 0.44 / 2 * eng().PixelsPerWorldUnit();
    const auto [dotRim, dotFill] = Extremes(game, dot.x + dotR * 0.6, dot.y, dot.x + dotR, dot.y);
    (void)dotFill;
    const Color besideDot = At(game, dot.x + dotR * 1.15, dot.y);

    // The map name under the level number, outlined on the background.
    const Box name = PixelBox(*ui().GameMapNameTxt);
    const auto [gameNameDark, gameNameLight] = Extremes(game, name.l, name.t, name.r, name.b);
    (void)gameNameLight;

    Lines({"tap BackBtn", "wait 0.5"});
    golden::Image levels = Shot("levels");
    ASSERT_TRUE(levels.px);
    const Box info = PixelBox(*ui().MapNameTxt);
    const auto [infoNameDark, infoNameLight] = Extremes(levels, info.l, info.t, info.r, info.b);
    (void)infoNameLight;
    engine::Node* chip = ui().LevelBtnList.at(0)->node->Find("CaptionChip");
    ASSERT_NE(chip, nullptr);
    ASSERT_TRUE(chip->ActiveInHierarchy());
    const Box c = PixelBox(*chip);
    const Color chipGround = At(levels, c.l + 3 * px, (c.t + c.b) / 2);
    const auto [chipDark, playText] = Extremes(levels, c.l, c.t, c.r, c.b);
    (void)chipDark;

    Check({
        {"frame: white disc's rim beside the background", discEdge, outside, contrast::kShape},
        {"frame: free dot's rim beside its surround", dotRim, besideDot, contrast::kShape},
        {"frame: game screen's map name outline on the background", gameNameDark, sc::kBackground,
         contrast::kText},
        {"frame: level list's map name outline on its card", infoNameDark, sc::kPanel,
         contrast::kLarge},
        {"frame: \"PLAY\" on its chip", playText, chipGround, contrast::kText},
    });
}

// A size is the font's em size: the "Maps" title set at 28 units shows capitals near
// 0.7 of that (Quicksand's cap height), measured on the drawn "M" of a real frame.
TEST_F(Legibility, ATitleIsDrawnAtItsSetSize) {
    Start({{{"hasSeenTutorial", 1}}, 540, 960, -1, 0});
    Wait(1.2);
    Lines({"tap FNewGameBtn", "wait 0.5"});
    golden::Image maps = Shot("maps");
    ASSERT_TRUE(maps.px);
    const engine::Node& title = *ui().MapBgTitle;
    ASSERT_TRUE(title.label());
    const Box box = PixelBox(title);
    const Color ground = At(maps, box.l + 1, box.t + 1);
    auto ink = [&](int x, int y) { return contrast::Ratio(At(maps, x, y), ground) > 2.0; };
    // The first glyph: the leftmost columns with ink, up to the first column without.
    int x0 = -1, x1 = -1;
    for (int x = static_cast<int>(box.l); x < static_cast<int>(box.r) && x1 < 0; ++x) {
        bool any = false;
        for (int y = static_cast<int>(box.t); y < static_cast<int>(box.b) && !any; ++y)
            any = ink(x, y);
        if (any && x0 < 0) x0 = x;
        if (!any && x0 >= 0) x1 = x;
    }
    ASSERT_GE(x0, 0) << "no ink in the title's box";
    int top = -1, bottom = -1;
    for (int y = static_cast<int>(box.t); y < static_cast<int>(box.b); ++y)
        for (int x = x0; x < x1; ++x)
            if (ink(x, y)) {
                if (top < 0) top = y;
                bottom = y;
            }
    const double cap = bottom - top + 1;
    const double em = title.label()->size * eng().CanvasScale();
    std::printf("  \"Maps\" set at %.0f units: cap height %.1f px of an em of %.1f px (%.2f)\n",
                title.label()->size, cap, em, cap / em);
    EXPECT_NEAR(cap / em, 0.7, 0.04);
}

const char* RoleName(engine::Role r) {
    static const char* const kNames[] = {
        "none", "surface", "card",  "primary",   "secondary", "round button", "tile",  "title",
        "body", "caption", "error", "empty dot", "overlay",   "scrim",        "track", "switch"};
    const auto i = static_cast<size_t>(r);
    return i < std::size(kNames) ? kNames[i] : "?";
}

// Every role pair of both theme tables: text on each surface it lands on at 4.5:1, shapes
// at 3:1, a disabled icon plainly fainter than a working one, and the empty dot less
// salient than every root on the surface.
TEST(ThemeTables, EveryRolePairMeetsItsContrastInBothThemes) {
    using engine::Role;
    using engine::State;
    for (const engine::StyleTable* t : {&game::theme::Light(), &game::theme::Dark()}) {
        SCOPED_TRACE(t->name());
        std::printf(" %s theme\n", t->name().c_str());
        const Color surface = t->At(Role::Surface).fill, card = t->At(Role::Card).fill;
        std::vector<Pair> pairs;
        for (Role text : {Role::Title, Role::Body, Role::Caption, Role::Error}) {
            const Color ink = t->At(text).text;
            const std::string name = std::string(RoleName(text)) + " text";
            pairs.push_back({name + " on the surface", ink, surface, contrast::kText});
            pairs.push_back({name + " on a card", ink, card, contrast::kText});
        }
        for (Role face : {Role::Primary, Role::Secondary, Role::Tile})
            pairs.push_back({std::string("text on its face: ") + RoleName(face), t->At(face).text,
                             t->At(face).fill, contrast::kText});
        const engine::Swatch round = t->At(Role::RoundButton);
        pairs.push_back(
            {"round button's icon on its disc", round.text, round.fill, contrast::kShape});
        pairs.push_back({"round button's hairline on the surface",
                         contrast::Line(round.rim, surface, sc::kSurfaceEdgeWidth * kPxPerUnit),
                         surface, contrast::kShape});
        pairs.push_back(
            {"switch icon on its card", t->At(Role::Switch).text, card, contrast::kShape});
        // The rating stars' outlines lie on the card in either theme.
        pairs.push_back({"a chosen star's outline on the card", game::RateDialog::kStarOnEdge, card,
                         contrast::kShape});
        pairs.push_back({"an empty star's outline on the card", game::RateDialog::kStarOffEdge,
                         card, contrast::kShape});
        const engine::Swatch on = t->At(Role::Switch, State::Selected);
        pairs.push_back(
            {"an on switch's icon on its tinted plate", on.text, on.fill, contrast::kShape});
        Check(pairs);
        const engine::Swatch off = t->At(Role::RoundButton, State::Disabled);
        EXPECT_GE(contrast::Ratio(round.text, round.fill) / contrast::Ratio(off.text, off.fill),
                  1.8)
            << "a disabled icon reads as off";
        EXPECT_LT(contrast::Ratio(off.rim, surface), contrast::Ratio(round.rim, surface))
            << "a disabled button's rim fades with its icon";
        const double empty = contrast::Ratio(t->At(Role::EmptyDot).fill, surface);
        for (int i = 1; i < 6; ++i)
            EXPECT_LT(empty, contrast::Ratio(content::theme::kBoardColors[i], surface))
                << "the empty dot stands out less than a root of colour " << i;
    }
}

// In the dark no light surface is larger than a glyph: the share of light pixels (relative
// luminance above 0.6) on the first screen, the map list, a level list and a large board.
TEST_F(Legibility, TheDarkThemeShowsNoLightSurfaceLargerThanAGlyph) {
    Start({{{"hasSeenTutorial", 1}, {"isDarkOn", 1}, {"levelPass90", 1}}, 540, 960, -1, 0});
    Wait(1.2);
    auto lightShare = [&](const std::string& name) {
        golden::Image img = Shot(name);
        EXPECT_TRUE(img.px);
        if (!img.px) return 1.0;
        std::vector<uint8_t> isLight(static_cast<size_t>(img.w) * img.h);
        size_t light = 0;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x)
                if (contrast::Luminance(At(img, x, y)) > 0.6) {
                    isLight[static_cast<size_t>(y) * img.w + x] = 1;
                    ++light;
                }
        // The largest light patch, by the taller side of its box: a glyph, not a surface.
        int largest = 0;
        std::vector<int> stack;
        for (size_t start = 0; start < isLight.size(); ++start) {
            if (isLight[start] != 1) continue;
            int x0 = img.w, y0 = img.h, x1 = -1, y1 = -1;
            stack.assign(1, static_cast<int>(start));
            isLight[start] = 2;
            while (!stack.empty()) {
                const int at = stack.back();
                stack.pop_back();
                const int x = at % img.w, y = at / img.w;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                y1 = std::max(y1, y);
                const int next[4] = {at - 1, at + 1, at - img.w, at + img.w};
                for (int k = 0; k < 4; ++k) {
                    if ((k == 0 && x == 0) || (k == 1 && x == img.w - 1) || next[k] < 0 ||
                        next[k] >= static_cast<int>(isLight.size()))
                        continue;
                    if (isLight[static_cast<size_t>(next[k])] != 1) continue;
                    isLight[static_cast<size_t>(next[k])] = 2;
                    stack.push_back(next[k]);
                }
            }
            largest = std::max(largest, std::max(x1 - x0 + 1, y1 - y0 + 1));
        }
        const double share = static_cast<double>(light) / (static_cast<double>(img.w) * img.h);
        std::printf("  dark %-8s light pixels %.2f %%, largest light patch %d px\n", name.c_str(),
                    share * 100, largest);
        // The title's capitals are the largest glyphs: 44 units, 0.7 em, 1.5 px a unit.
        EXPECT_LE(largest, 60) << name;
        return share;
    };
    EXPECT_LT(lightShare("first"), 0.03);
    Lines({"tap FNewGameBtn", "wait 0.5"});
    EXPECT_LT(lightShare("maps"), 0.03);
    Lines({"tap MapBtnList:9", "wait 0.5"});
    EXPECT_LT(lightShare("levels"), 0.03);
    Lines({"tap LevelBtnList:1", "wait 1.0"});
    EXPECT_LT(lightShare("board"), 0.03);

    // The same frame read back: the hint button's icon on its dark disc, and the level's
    // title on the surface.
    golden::Image board = Shot("board");
    ASSERT_TRUE(board.px);
    const double px = eng().CanvasScale();
    const Box hint = PixelBox(*ui().HintBtn);
    const double cx = (hint.l + hint.r) / 2, cy = (hint.t + hint.b) / 2;
    const double icon = sc::kBarIcon / 2 * px;
    const auto [discDark, iconLight] = Extremes(board, cx - icon, cy - icon, cx + icon, cy + icon);
    const Color disc = At(board, cx - sc::kBarButton / 2 * px + 4 * px, cy);
    (void)discDark;
    const Box title = PixelBox(*ui().GameLevelNumTxt);
    const auto [titleDark, titleLight] = Extremes(board, title.l, title.t, title.r, title.b);
    Check({
        {"dark frame: hint icon on its disc", iconLight, disc, contrast::kShape},
        {"dark frame: level title on the surface", titleLight, titleDark, contrast::kText},
    });
}

}  // namespace
