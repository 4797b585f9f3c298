// The drawing backends: the headless display's pixels, text, icons, the texture cache,
// odd screen sizes, and the window's input mapping on SDL's dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "content/look.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/raster/draw_kit.h"
#include "platform/backend/recorder.h"
#include "platform/headless/headless_display.h"
#include "platform/sdl/render2d.h"
#include "platform/sdl/sdl_display.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

const Color kBackground = content::theme::kBackground;
const Color kTeal = content::theme::kBoardColors[1];
const Theme& kLook = content::theme::Look();

// Compares each channel by itself, alpha included, and the bound is inclusive. With the default
// tolerance of 0 the colours must be equal.
bool Near(Color a, Color b, int tolerance = 0) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string Str(Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// Bounding box of the pixels noticeably darker than the background.
struct Ink {
    // The box starts inside out, so the first pixel found sets all four sides through min and max.
    // While none is found x1 stays -1, which is what any() tests; cx() and cy() mean nothing until
    // then.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool any() const { return x1 >= 0; }
    // x1 is the last inked pixel, not one past it, so 1 is added: columns 80 to 279 give a centre
    // of 180.
    float cx() const { return (x0 + x1 + 1) * 0.5f; }
    float cy() const { return (y0 + y1 + 1) * 0.5f; }
};

// The region runs from rx0, ry0 up to but not including rx1, ry1. Only the green channel is looked
// at, and a pixel counts as ink when it is below 200.
Ink FindInk(const HeadlessDisplay& d, int rx0, int ry0, int rx1, int ry1) {
    Ink ink;
    for (int y = ry0; y < ry1; ++y)
        for (int x = rx0; x < rx1; ++x)
            if (d.PixelAt(x, y).g < 200) {
                ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
                ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
            }
    return ink;
}

// A 360x640 screen: one design unit is one pixel; the camera shows 64 px per world unit.
class Headless : public ::testing::Test {
  protected:
    // The log writes into the recorder and the display takes the log, so the members are declared
    // in that order. Pump passes the screen size on to the engine, which it needs before it lays
    // anything out. An orthographic size of 5 shows 10 units over 640 px, hence 64 px per unit.
    Headless() : log(false, recorder.LogSink()), display(360, 640, TESSADOT_ASSET_DIR, kLook, log) {
        display.Pump(engine);
        engine.camera.orthographicSize = 5;
        engine.clearColor = kBackground;  // the game's, as its scenes set it
    }
    void Draw() { display.Present(engine.BuildDrawList()); }
    // The anchor {0.5, 0} is the middle of the top edge and the offset counts downwards from it,
    // so {0, 40} centres the box on pixel (180, 40).
    Node* CanvasLabel(const std::string& text, float size, Align align, Vec2 offset, Vec2 box) {
        Node* n = engine.canvasRoot().NewChild("label");
        n->EditRect() = {{0.5f, 0.0f}, offset, box};
        n->AddLabel(text, size, FontStyle::Bold, {40, 40, 40, 255});
        n->EditLabel()->align = align;
        return n;
    }

    Recorder recorder;
    Log log;
    Engine engine;
    HeadlessDisplay display;
};

TEST_F(Headless, ACircleAndALabelLandWhereTheyAreDrawn) {
    ASSERT_TRUE(display.ok()) << display.error();
    // Two units make a radius of 64 px around (180, 320). The samples that must be teal lie about
    // 62 px out: (136, 364) is 44 px off both ways, or 62.2. Those that must be background near
    // the disc lie 68 px out or more: (130, 370) is 50 px off both ways, or 70.7.
    engine.CreateWorld("dot", {0, 0, 0})->AddSprite(Picture::MakeCircle(), {2, 2}, kTeal, 0);
    CanvasLabel("Tessadot", 28, Align::Center, {0, 40}, {300, 40});
    Draw();
    // The disc: 128 px across, centred on the screen.
    for (auto [x, y] : {std::pair{180, 320}, {180, 258}, {240, 320}, {136, 364}})
        EXPECT_TRUE(Near(display.PixelAt(x, y), kTeal))
            << x << "," << y << " " << Str(display.PixelAt(x, y));
    for (auto [x, y] : {std::pair{180, 252}, {248, 320}, {5, 5}, {355, 635}, {136 - 6, 364 + 6}})
        EXPECT_TRUE(Near(display.PixelAt(x, y), kBackground)) << x << "," << y;
    // The rim is anti-aliased: between the disc and the background somewhere on the edge.
    Color rim = display.PixelAt(180 + 64, 320);
    Color rim2 = display.PixelAt(180 - 64 - 1, 320);
    EXPECT_TRUE(!Near(rim, kTeal, 2) || !Near(rim2, kBackground, 2)) << Str(rim) << Str(rim2);
    // The label's ink is centred in its box near the top, and nowhere else.
    Ink ink = FindInk(display, 0, 0, 360, 200);
    ASSERT_TRUE(ink.any());
    EXPECT_NEAR(ink.cx(), 180, 3);
    EXPECT_NEAR(ink.cy(), 40, 4);
    EXPECT_GT(ink.x1 - ink.x0, 90) << "28 px bold text of 8 letters";
    EXPECT_LT(ink.y1 - ink.y0, 30);
    // Strokes reach the label's own colour: the text is solid, not a blur.
    int darkest = 255;
    for (int y = ink.y0; y <= ink.y1; ++y)
        for (int x = ink.x0; x <= ink.x1; ++x)
            darkest = std::min<int>(darkest, display.PixelAt(x, y).g);
    // The label is drawn with a green of 40, so the darkest pixel may miss the full colour by 2 at
    // most.
    EXPECT_LE(darkest, 42);
}

// Each case gets its own engine and display, so no label of an earlier case is left in the
// picture. The last case has a box without width or height: although it asks for Left, its text
// must be centred on the anchor point.
TEST_F(Headless, LabelsAlignInsideTheirBoxAndCentreOnAPoint) {
    struct Case {
        Align align;
        float boxW;
        int expectLeft, expectRight;  // -1: not checked
    };
    // Box 200 wide centred on x = 180: from 80 to 280.
    for (Case c : {Case{Align::Left, 200, 80, -1}, Case{Align::Right, 200, -1, 280},
                   Case{Align::Center, 200, -1, -1}, Case{Align::Left, 0, -1, -1}}) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Engine local;
        local.clearColor = kBackground;
        Log quiet;
        HeadlessDisplay d(360, 640, TESSADOT_ASSET_DIR, kLook, quiet);
        d.Pump(local);
        Node* n = local.canvasRoot().NewChild("label");
        n->EditRect() = {{0.5f, 0.5f}, {0, 0}, {c.boxW, c.boxW > 0 ? 60.0f : 0.0f}};
        n->AddLabel("Level 12\nMap", 18, FontStyle::Regular, {0, 0, 0, 255});
        n->EditLabel()->align = c.align;
        d.Present(local.BuildDrawList());
        Ink ink = FindInk(d, 0, 0, 360, 640);
        ASSERT_TRUE(ink.any());
        if (c.expectLeft >= 0) {
            EXPECT_NEAR(ink.x0, c.expectLeft, 3);
        }
        if (c.expectRight >= 0) {
            // x1 is the last inked column, so the right edge of the text is one further; for a box
            // that ends at 280 the last column is about 279.
            EXPECT_NEAR(ink.x1 + 1, c.expectRight, 3);
        }
        if (c.expectLeft < 0 && c.expectRight < 0) {
            EXPECT_NEAR(ink.cx(), 180, 3);
        }
        EXPECT_NEAR(ink.cy(), 320, 5) << "two lines centred vertically as a block";
        EXPECT_GT(ink.y1 - ink.y0, 30) << "two lines";
    }
}

// Half a unit is 32 px, which is the height the digit's ink is measured against.
TEST_F(Headless, ANumberIsFittedAndCentredOnItsDot) {
    engine.CreateWorld("num", {0, 0, 0})
        ->AddSprite(Picture::MakeText("7", FontStyle::Bold), {0.5f, 0.5f}, {0, 0, 0, 255}, 0);
    Draw();
    Ink ink = FindInk(display, 0, 0, 360, 640);
    ASSERT_TRUE(ink.any());
    EXPECT_NEAR(ink.cx(), 180, 1.5);
    EXPECT_NEAR(ink.cy(), 320, 1.5);
    EXPECT_NEAR(ink.y1 - ink.y0 + 1, 32, 2) << "the digit fills the rect's height";
}

// Black at alpha 128 leaves 127/255 of what lies below, so a red of 246 becomes about 122.5. The
// tolerance of 2 leaves room for rounding in the blend.
TEST_F(Headless, TintAndAlphaBlendOverTheBackground) {
    engine.CreateWorld("half", {0, 0, 0})
        ->AddSprite(Picture::MakeRoundRect(0.2f), {2, 2}, {0, 0, 0, 128}, 0);
    Draw();
    Color c = display.PixelAt(180, 320);
    EXPECT_NEAR(c.r, 246 * 127 / 255.0, 2) << Str(c);
    EXPECT_EQ(c.a, 255) << "the frame stays opaque";
}

TEST_F(Headless, ATurnedSpriteIsTurnedAndKeepsSmoothEdges) {
    // The bar is 192 px long and 32 px thick, so it reaches 96 px along its axis and 16 px to each
    // side. The sample 45 px right and 45 px up is about 64 px along the turned axis, well inside.
    // The one 80 px to the right would be inside an unturned bar, but is about 57 px away from the
    // turned axis.
    Node* bar = engine.CreateWorld("bar", {0, 0, 0});
    bar->SetRotation(45);
    bar->AddSprite(Picture::MakeRoundRect(0.5f), {3, 0.5f}, kTeal, 0);
    Draw();
    EXPECT_TRUE(Near(display.PixelAt(180, 320), kTeal));
    // Along the turned axis (up and to the right on screen) it is solid...
    EXPECT_TRUE(Near(display.PixelAt(180 + 45, 320 - 45), kTeal));
    // ...where the unturned bar would end, it is not.
    EXPECT_TRUE(Near(display.PixelAt(180 + 80, 320), kBackground));
    // Across the long edge, at least one pixel is a blend of both.
    int blends = 0;
    // The walk goes down and to the right, square to the bar. A step covers about 1.4 px, so it
    // crosses the edge 16 px out near k = 11, and 40 steps end well beyond it.
    for (int k = 0; k < 40; ++k) {
        Color c = display.PixelAt(180 + k, 320 + k);
        if (!Near(c, kTeal, 3) && !Near(c, kBackground, 3)) ++blends;
    }
    EXPECT_GE(blends, 1);
}

TEST_F(Headless, AScrollListClipsItsEntries) {
    Node* list = engine.canvasRoot().NewChild("List");
    list->EditRect() = {{0.5f, 0.5f}, {0, 0}, {200, 100}};
    list->AddScroll();
    Node* content = list->NewChild("Content");
    // The clip belongs to the list while the entry hangs from its content node. The content is 400
    // high in a list of 100, and nothing is scrolled here, so the content's top is the list's top.
    list->EditScroll()->content = content;
    list->EditScroll()->contentHeight = 400;
    Node* entry = content->NewChild("Entry");
    entry->EditRect() = {{0.5f, 0}, {0, 80}, {100, 100}};  // spans 30..130 below the list's top
    entry->AddSprite(Picture::MakeRoundRect(0.1f), {1, 1}, kTeal, 0);
    Draw();
    // The list spans y 270..370 on screen; the entry 300..400.
    EXPECT_TRUE(Near(display.PixelAt(180, 350), kTeal));
    // y 385 is inside the entry's 300..400 but below the list's end at 370, so only the clip can
    // keep it empty.
    EXPECT_TRUE(Near(display.PixelAt(180, 385), kBackground)) << "clipped below the list";
}

TEST_F(Headless, AnUnchangedFrameMakesNoNewTexturesAndTheCacheStaysBounded) {
    engine.CreateWorld("dot", {0, 0, 0})->AddSprite(Picture::MakeCircle(), {1, 1}, kTeal, 0);
    engine.CreateWorld("icon", {1, 1, 0})->AddSprite(Picture::MakeIcon("undo"), {1, 1}, kTeal, 1);
    CanvasLabel("Score 10", 16, Align::Center, {0, 40}, {200, 30});
    Draw();
    Render2D* r = display.renderer2d();
    uint64_t made = r->texturesMade();
    // One texture each for the circle, the icon and the label.
    EXPECT_EQ(made, 3u);
    Draw();
    EXPECT_EQ(r->texturesMade(), made) << "the second frame hits the cache";
    // A growing bar passes through many sizes; the cache keeps its bound.
    Node* grow = engine.CreateWorld("grow", {0, 0, 0});
    grow->AddSprite(Picture::MakeRoundRect(0.5f), {1, 0.0625f}, kTeal, 0);
    // One unit is 64 px, so a scale of i/64 gives a bar i px wide and 4 px high. Every step has a
    // new size and so needs a texture of its own: 600 steps, at least 600 more textures. The cache
    // can stay within its limits only by dropping old ones on the way.
    for (int i = 1; i <= 600; ++i) {
        grow->SetScale({i / 64.0f, 1, 1});  // i pixels wide
        Draw();
    }
    EXPECT_GE(r->texturesMade(), made + 600);
    EXPECT_LE(r->cachedTextures(), Render2D::kMaxEntries);
    EXPECT_LE(r->cachedBytes(), Render2D::kMaxBytes);
}

// The cache holds what the screen shows, and of what it showed a moment ago no more than
// half a window: a screen left behind is released, the one on show never thrashes, and a
// large picture's bitmap is not kept beside its texture.
TEST_F(Headless, TheCacheHoldsTheScreenOnShowAndLetsAScreenLeftBehindGo) {
    Render2D* r = display.renderer2d();
    // Four bytes per pixel, so a window's worth is 921,600 bytes, and one card of 300 by 560 takes
    // 672,000.
    const size_t window = 360u * 640u * 4u;
    std::vector<Node*> cards;
    for (int i = 0; i < 4; ++i) {
        Node* card = engine.canvasRoot().NewChild("card" + std::to_string(i));
        card->EditRect() = {{0.5f, 0.5f}, {static_cast<float>(i * 4), 0}, {300, 560}};
        // The corner differs from card to card, so the four are different pictures and cannot
        // share one texture.
        card->AddSprite(Picture::MakeRoundRect(0.05f + 0.01f * static_cast<float>(i)), {1, 1},
                        kTeal, i);
        cards.push_back(card);
    }
    Draw();
    const size_t screen = r->cachedBytes();
    EXPECT_GE(screen, 4 * 300u * 560u * 4u) << "the four cards are textures";
    // Nothing is cached beyond what the frame itself uses, although the four cards together take
    // about three windows' worth.
    EXPECT_EQ(r->frameTextureBytes(), screen);
    EXPECT_LT(r->cachedBitmapBytes(), 300u * 560u) << "no large bitmap kept";

    for (Node* card : cards) card->SetActive(false);
    Node* dot = engine.CreateWorld("dot", {0, 0, 0});
    dot->AddSprite(Picture::MakeCircle(), {1, 1}, kTeal, 0);
    Draw();
    // Half a window is 460,800 bytes, less than the 672,000 of a single card, so this holds only
    // if all four hidden cards have been let go.
    EXPECT_LE(r->cachedBytes(), r->frameTextureBytes() + window / 2);
    EXPECT_TRUE(Near(display.PixelAt(180, 320), kTeal));

    // A dot that changes look every frame, as a dragged cell does: two textures, made once.
    const uint64_t made = r->texturesMade();
    for (int i = 0; i < 20; ++i) {
        // Even steps use the second colour and odd ones go back to teal, whose texture was made
        // before the count was taken. Only step 0 may therefore make a texture; later steps must
        // find both in the cache.
        dot->EditSprite()->color = i % 2 ? kTeal : content::theme::kBoardColors[2];
        Draw();
    }
    EXPECT_EQ(r->texturesMade(), made + 1);
    // A new tint at part alpha, made from the kept bitmap, is the dot rasterised afresh.
    // Then the tints that share runs made before: another colour at that alpha, full alpha
    // again, and a soft glow first made at part alpha, then in a second colour and again
    // at full alpha (its kept runs are its full-alpha ones, not those it was made with).
    Node* glow = engine.CreateWorld("glow", {1.2f, 0.4f, 0});
    glow->AddSprite(Picture::MakeSoftShadow(0.6f), {1.4f, 1.4f}, {250, 170, 40, 110}, 0);
    // Each row holds the dot's colour and then the glow's. The order matters, since a row is drawn
    // with whatever the rows before it left in the cache; the last row repeats the first, after
    // the same pictures have been shown in other colours.
    const Color steps[][2] = {{{200, 60, 90, 140}, {250, 170, 40, 110}},
                              {{30, 120, 200, 140}, {90, 200, 80, 110}},
                              {kTeal, {90, 200, 80, 255}},
                              {{200, 60, 90, 140}, {250, 170, 40, 110}}};
    for (const auto& step : steps) {
        dot->EditSprite()->color = step[0];
        glow->EditSprite()->color = step[1];
        Draw();
        // A new display has an empty cache and no earlier frame, so its pixels cannot depend on
        // what was drawn before. The test compares every pixel for equality, without a tolerance.
        HeadlessDisplay fresh(360, 640, TESSADOT_ASSET_DIR, kLook, log);
        fresh.Present(engine.BuildDrawList());
        EXPECT_EQ(display.Pixels(), fresh.Pixels())
            << "dot alpha " << int(step[0].a) << ", glow alpha " << int(step[1].a);
    }
}

// A fade is drawn from the texture already made and a square-cornered cover is a fill, so
// a whole fade makes no texture; a picture far larger than the window becomes a texture no
// larger than the window, showing the part of it on screen.
TEST_F(Headless, FadesMakeNoTexturesAndNoTextureOutgrowsTheWindow) {
    Node* panel = engine.canvasRoot().NewChild("panel");
    panel->EditRect() = {{0.5f, 0.5f}, {0, 0}, {300, 200}};
    panel->AddSprite(Picture::MakeRoundRect(0.1f), {1, 1}, kTeal, 0);
    Node* veil = engine.CreateWorld("veil", {0, 0, 0});
    veil->AddSprite(Picture::MakeRoundRect(0), {80, 80},
                    {kBackground.r, kBackground.g, kBackground.b, 200}, 5);
    // An alpha of 0 keeps the panel out of the first frame, so its texture has to be made during
    // the fade, where it is counted.
    panel->EditAnim().alpha = 0;
    Draw();
    Render2D* r = display.renderer2d();
    const uint64_t made = r->texturesMade();
    EXPECT_EQ(made, 0u) << "the panel is not shown yet; the veil is a fill";
    for (int i = 0; i <= 20; ++i) {
        // The two fades run against each other: at i = 5 the veil is at 0.75 and the panel at
        // 0.25, and at i = 20 the veil is gone and the panel is full.
        veil->EditAnim().alpha = 1.0f - static_cast<float>(i) / 20;
        panel->EditAnim().alpha = static_cast<float>(i) / 20;
        DrawList list = engine.BuildDrawList();
        display.Present(list);
        // Steps 0, 5, 10, 15 and 20 are checked against a fresh display. The same list goes to
        // both, so a difference can come only from the cache or the kept frame.
        if (i % 5 == 0) {
            HeadlessDisplay fresh(360, 640, TESSADOT_ASSET_DIR, kLook, log);
            fresh.Present(list);
            EXPECT_EQ(display.Pixels(), fresh.Pixels()) << "step " << i;
        }
    }
    EXPECT_TRUE(Near(display.PixelAt(180, 320), kTeal));
    EXPECT_EQ(r->texturesMade(), made + 1) << "one texture for the whole fade of the panel";

    // A disc of 1280 px whose top shows at y 448.
    veil->SetActive(false);
    panel->SetActive(false);
    // The disc's centre is 12 units below the middle, at y 320 + 768 = 1088, and its radius is 640
    // px, which puts its top at 448. As a whole it would take 1280 x 1280 x 4, about 6.5 million
    // bytes.
    engine.CreateWorld("disc", {0, -12, 0})->AddSprite(Picture::MakeCircle(), {20, 20}, kTeal, 0);
    Draw();
    // One window's worth for the disc, plus room for the panel's 300 by 200 with a pixel more on
    // each side, since that texture may still be cached. Together that is 1,165,616 bytes, far
    // below the size of the whole disc.
    EXPECT_LE(r->cachedBytes(), 360u * 640u * 4u + 302u * 202u * 4u);
    EXPECT_TRUE(Near(display.PixelAt(180, 452), kTeal));
    EXPECT_TRUE(Near(display.PixelAt(180, 444), kBackground));
    EXPECT_TRUE(Near(display.PixelAt(180, 639), kTeal));
}

// Frames are drawn over the previous one, repainting only where something changed: every
// step of a scene that moves, recolours, fades, turns, scrolls, adds and removes things
// must leave exactly the pixels of the same frame drawn from scratch.
TEST_F(Headless, RepaintingOnlyWhatChangedLeavesTheFrameAsDrawnWhole) {
    // The steps act on one scene and build on each other, so they must run in the order listed:
    // extra is null until the step that creates it, and a later step moves it.
    Node* dot = engine.CreateWorld("dot", {0, 0, 0});
    dot->AddSprite(Picture::MakeCircle(), {1, 1}, kTeal, 0);
    Node* ring = engine.CreateWorld("ring", {1, -1, 0});
    ring->AddSprite(Picture::MakeRing(0.2f), {1.2f, 1.2f}, {200, 60, 90, 255}, 1);
    Node* bar = engine.CreateWorld("bar", {-1, 1, 0});
    bar->AddSprite(Picture::MakeRoundRect(0.5f), {2, 0.3f}, {90, 90, 200, 255}, 2);
    Node* label = CanvasLabel("Level 1", 20, Align::Center, {0, 60}, {200, 30});
    Node* extra = nullptr;
    auto steps = std::vector<std::function<void()>>{
        [] {},  // an unchanged frame
        [&] {
            dot->SetPosition({0.5f, 0.25f, 0});
        },
        [&] {
            ring->EditSprite()->color = {20, 160, 60, 255};
        },
        [&] { bar->EditAnim().alpha = 0.4f; },
        [&] { bar->SetRotation(30); },
        [&] { label->EditLabel()->text = "Level 12"; },
        [&] {
            extra = engine.CreateWorld("extra", {-2, -2, 0});
            extra->AddSprite(Picture::MakeCircle(), {0.6f, 0.6f}, {250, 180, 40, 255}, 3);
        },
        [&] { dot->SetActive(false); },
        [&] {
            extra->SetPosition({2, 2, 0}), ring->SetPosition({-1, -2, 0});
        },
        [&] {
            engine.camera.position = {0.3f, 0};
        },  // everything moves at once
    };
    // Draws the starting frame first; without it step 0 would have nothing to be unchanged from.
    Draw();
    Render2D* r = display.renderer2d();
    const uint64_t whole = 360u * 640u;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        DrawList list = engine.BuildDrawList();
        display.Present(list);
        if (i == 0) {
            EXPECT_EQ(r->lastRepaintedPixels(), 0u) << "nothing changed, nothing drawn";
        } else if (i + 1 < steps.size()) {
            // A quarter of the screen is 57,600 pixels. The last step is left out of this check
            // because moving the camera shifts every world sprite, but its pixels are still
            // compared below.
            EXPECT_LT(r->lastRepaintedPixels(), whole / 4) << "step " << i << " repaints a part";
        }
        HeadlessDisplay fresh(360, 640, TESSADOT_ASSET_DIR, kLook, log);
        fresh.Present(list);
        EXPECT_EQ(display.Pixels(), fresh.Pixels()) << "step " << i;
    }
}

// The headless display composes its frames itself; SDL's renderer on a surface of the same
// format is the reference: every kind of placement (opaque and soft-edged textures, faded
// ones, opaque and blended fills, text, a turned icon, clipped and off-screen parts, a
// large faint shadow), whole frames and partial repaints alike, must give the same pixels.
TEST_F(Headless, ComposedFramesAreSdlsRenderersToThePixel) {
    // The format has 32 bits per pixel and no alpha. The software renderer draws straight into
    // this surface, so its pixels can be read without a readback call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 360, 640, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    std::vector<uint8_t> reference(360u * 640u * 4u);
    {
        Render2D sdlPath(sdl, TESSADOT_ASSET_DIR, kLook, log);
        // Makes sure that the two really take different paths. If both composed, or neither did,
        // the comparison would hold without proving anything.
        ASSERT_FALSE(sdlPath.composing());
        ASSERT_TRUE(display.renderer2d()->composing());
        Node* dot = engine.CreateWorld("dot", {0.4f, 0.3f, 0});
        dot->AddSprite(Picture::MakeSoftShadow(0.3f), {1.5f, 1.5f}, kTeal, 0);  // a soft edge
        engine.CreateWorld("ring", {-1, -1, 0})
            ->AddSprite(Picture::MakeRing(0.2f), {1.2f, 1.2f}, {200, 60, 90, 230}, 1);
        Node* turned = engine.CreateWorld("turned", {1.2f, 1.5f, 0});
        turned->SetRotation(17);
        turned->AddSprite(Picture::MakeIcon("settings"), {1, 1}, {113, 113, 113, 255}, 2);
        Node* veil = engine.CreateWorld("veil", {0.5f, 0, 0});
        // A corner of 0 makes this a fill, and at full alpha an opaque one. The steps then take it
        // to 0.55 and later to 0.02, so the blended fill is tried at a middling and at a very
        // faint alpha.
        veil->AddSprite(Picture::MakeRoundRect(0), {3, 8}, {20, 30, 40, 255}, 3);
        Node* panel = engine.canvasRoot().NewChild("panel");
        panel->EditRect() = {{0.5f, 0.5f}, {-60, 40}, {200, 120}};
        panel->AddSprite(Picture::MakeRoundRect(0.2f), {1, 1}, {250, 180, 40, 255}, 0);
        CanvasLabel("Solved!", 22, Align::Center, {0, 80}, {200, 40});
        engine.CreateWorld("edge", {5.4f, -9.5f, 0})
            ->AddSprite(Picture::MakeCircle(), {2, 2}, {90, 90, 200, 255}, 4);  // cut by the screen
        // Wide stretches of one faint alpha inside, a soft fade at the edges.
        Node* shadow = engine.canvasRoot().NewChild("shadow");
        shadow->EditRect() = {{0.5f, 0.5f}, {20, -30}, {300, 420}};
        shadow->AddSprite(Picture::MakeSoftRect(0.1f, 0.2f), {1, 1}, {0, 0, 0, 30}, 0);
        auto steps = std::vector<std::function<void()>>{
            [] {},
            [&] { veil->EditAnim().alpha = 0.55f; },   // a blended fill
            [&] { panel->EditAnim().alpha = 0.35f; },  // a faded texture
            [&] {
                dot->SetPosition({-0.6f, 1.1f, 0});
            },  // a partial repaint
            [&] {
                engine.clearColor = {24, 26, 30, 255};
            },  // the dark theme: a whole frame
            [&] { veil->EditAnim().alpha = 0.02f, panel->EditAnim().alpha = 0.9f; },
            [&] { shadow->EditAnim().alpha = 0.6f; },
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            steps[i]();
            // Both renderers get the very same list, so neither can see a scene the other does
            // not.
            const DrawList list = engine.BuildDrawList();
            display.Present(list);
            sdlPath.Draw(list);
            // SDL may hold drawing commands back in a batch. Without the flush the surface could
            // still show the previous step when it is read.
            SDL_RenderFlush(sdl);
            // Brings the surface into the byte order R, G, B, A that Pixels() is compared in. The
            // source's row length is taken from its pitch, while the target is packed at 360 * 4
            // bytes a row. As the source has no alpha, SDL fills in 255.
            SDL_ConvertPixels(360, 640, surface->format->format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_RGBA32, reference.data(), 360 * 4);
            EXPECT_EQ(display.Pixels(), reference) << "step " << i;
        }
    }
    // The block above has ended, so the Render2D that draws through this renderer is already gone.
    // The renderer goes before the surface because it draws into it.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

TEST_F(Headless, TwoRunsDrawTheSamePixels) {
    engine.CreateWorld("dot", {0.3f, -0.7f, 0})
        ->AddSprite(Picture::MakeRing(0.2f), {1.3f, 1.3f}, kTeal, 0);
    Node* turned = engine.CreateWorld("t", {-1, 1, 0});
    turned->SetRotation(17);
    turned->AddSprite(Picture::MakeIcon("settings"), {1, 1}, {113, 113, 113, 255}, 0);
    CanvasLabel("Invalid move!", 16, Align::Center, {0, 500}, {300, 40});
    // One list is built and shown on two displays, so the test is about drawing alone and not
    // about how the list is built.
    DrawList list = engine.BuildDrawList();
    display.Present(list);
    Log quiet;
    HeadlessDisplay other(360, 640, TESSADOT_ASSET_DIR, kLook, quiet);
    other.Present(list);
    EXPECT_EQ(display.Pixels(), other.Pixels());
}

TEST_F(Headless, ScreenshotWritesAPngOrSaysWhyNot) {
    engine.CreateWorld("dot", {0, 0, 0})->AddSprite(Picture::MakeCircle(), {1, 1}, kTeal, 0);
    // The process id in the name keeps two test runs at the same time out of each other's
    // directory.
    fs::path dir = fs::temp_directory_path() / ("td_render_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string png = (dir / "frame.png").string();
    ASSERT_TRUE(display.Screenshot(engine.BuildDrawList(), png));
    std::ifstream in(png, std::ios::binary);
    // 24 bytes reach exactly to the end of the height: 8 of signature, 4 of chunk length, 4 of
    // chunk type, then width and height at 16 and 20. The letters PNG start at byte 1, after the
    // signature's first byte.
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_EQ(in.gcount(), 24);
    EXPECT_EQ(std::string(head.begin() + 1, head.begin() + 4), "PNG");
    // PNG stores its numbers with the highest byte first. A width of 360 is the bytes 0, 0, 1,
    // 104, and 1 * 256 + 104 gives 360 again.
    auto be32 = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    EXPECT_EQ(be32(16), 360);
    EXPECT_EQ(be32(20), 640);
    // Empties the log, so that the single line expected below can come only from the failed write.
    recorder.TakeLog();
    EXPECT_FALSE(display.Screenshot(engine.BuildDrawList(), (dir / "no/such/dir/x.png").string()));
    auto lines = recorder.TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot write"), std::string::npos) << lines[0];
    fs::remove_all(dir);
}

TEST_F(Headless, GarbageTextAndOddLabelSizesNeverCrash) {
    // The fixed seed gives the same garbage in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<std::string> texts = {"",
                                      "\n",
                                      "\n\n\n",
                                      "\t tab",
                                      std::string(1, '\0') + "nul",
                                      std::string(3000, 'W'),
                                      "\xF0\x9F\x98\x80 emoji"};
    for (int i = 0; i < 20; ++i) {
        std::string s;
        // Keeps the low 8 bits, so any byte may occur, including NUL, line breaks and bytes that
        // are not valid UTF-8.
        for (int k = 0; k < 40; ++k) s.push_back(static_cast<char>(rng() & 0xFF));
        texts.push_back(s);
    }
    // Zero, less than a pixel, an ordinary size, one taller than the screen, a negative one and
    // not-a-number. NaN fails every ordered comparison, so a check such as size <= 0 lets it
    // through.
    for (float size : {0.0f, 0.3f, 13.0f, 700.0f, -5.0f, std::nanf("")}) {
        for (const std::string& t : texts) {
            Node* n = CanvasLabel(t, size, Align::Left, {0, 300}, {200, 40});
            Draw();
            // The label is removed before the next one, so each text is tried by itself and labels
            // do not pile up over the 162 combinations.
            engine.Destroy(n);
            engine.Step(1.0 / 60);
        }
    }
    // Garbage still shows as something: each bad byte as a replacement mark.
    Node* n = CanvasLabel("\xFF\xFE", 28, Align::Center, {0, 300}, {200, 40});
    Draw();
    EXPECT_TRUE(FindInk(display, 0, 250, 360, 350).any());
    engine.Destroy(n);
}

TEST(HeadlessSizes, ZeroAndOddScreenSizesDrawWithoutCrashing) {
    struct Case {
        int w, h, expectW, expectH;
    };
    // Sides of zero or less become 1, each by itself: -3 x 7 is expected as 1 x 7. Sizes from 1 up
    // are kept, even at 5000 to 10.
    for (Case c : {Case{0, 0, 1, 1}, Case{1, 1, 1, 1}, Case{5000, 10, 5000, 10},
                   Case{10, 5000, 10, 5000}, Case{-3, 7, 1, 7}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Log log;
        Engine engine;
        HeadlessDisplay d(c.w, c.h, TESSADOT_ASSET_DIR, kLook, log);
        ASSERT_TRUE(d.ok()) << d.error();
        d.Pump(engine);
        EXPECT_EQ(d.PixelWidth(), c.expectW);
        EXPECT_EQ(d.PixelHeight(), c.expectH);
        // The engine must have been told the corrected size, not the one asked for, or its layout
        // would not fit the pixels.
        EXPECT_EQ(engine.screenWidth(), c.expectW);
        engine.CreateWorld("dot", {0, 0, 0})->AddSprite(Picture::MakeCircle(), {2, 2}, kTeal, 0);
        engine.CreateWorld("huge", {0, 0, 0})
            ->AddSprite(Picture::MakeRing(0.1f), {400, 400}, kTeal, 1);
        Node* label = engine.canvasRoot().NewChild("l");
        label->EditRect() = {{0.5f, 0.5f}, {0, 0}, {300, 40}};
        label->AddLabel("Tessadot", 28, FontStyle::Bold, {0, 0, 0, 255});
        Node* icon = engine.canvasRoot().NewChild("i");
        icon->EditRect() = {{0, 0}, {24, 24}, {48, 48}};
        icon->AddSprite(Picture::MakeIcon("settings"), {1, 1}, {113, 113, 113, 255}, 0);
        d.Present(engine.BuildDrawList());
        // The second call gets an unchanged scene, so the path that compares a frame with the one
        // kept is tried at these sizes too.
        d.Present(engine.BuildDrawList());
    }
}

TEST(HeadlessFonts, MissingFontsAreReportedAndShapesStillDraw) {
    Recorder rec;
    Log log(false, rec.LogSink());
    Engine engine;
    // The directory does not exist, so no font can be read from it. The display must still draw
    // the circle, which needs no file, and its first log line has to name a font.
    HeadlessDisplay d(100, 100, "/nonexistent-assets", kLook, log);
    d.Pump(engine);
    engine.CreateWorld("dot", {0, 0, 0})->AddSprite(Picture::MakeCircle(), {2, 2}, kTeal, 0);
    Node* label = engine.canvasRoot().NewChild("l");
    label->AddLabel("text", 16, FontStyle::Regular, {0, 0, 0, 255});
    d.Present(engine.BuildDrawList());
    EXPECT_TRUE(Near(d.PixelAt(50, 50), kTeal));
    auto lines = rec.TakeLog();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("Quicksand-Regular.ttf"), std::string::npos) << lines[0];
}

TEST_F(Headless, AnUnknownIconIsReportedOnceAndDrawsNothing) {
    engine.CreateWorld("i", {0, 0, 0})->AddSprite(Picture::MakeIcon("nope"), {1, 1}, kTeal, 0);
    // Drops anything logged while setting up, so exactly one line for two frames means that the
    // second frame did not report the icon again.
    recorder.TakeLog();
    Draw();
    Draw();
    auto lines = recorder.TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nope"), std::string::npos);
    EXPECT_TRUE(Near(display.PixelAt(180, 320), kBackground));
}

TEST(HeadlessTheme, IconsAreDrawnByThePainterTheThemeRegisters) {
    // A look of its own: one icon, a block over the left half of its rect. The display
    // draws the icon by it, and knows none of the game's.
    Theme look;
    // The fonts are the game's own, so the icons are what sets this look apart and the log is
    // expected to hold one line, about the missing icon.
    look.fonts = content::theme::Look().fonts;
    // The painter gets the picture's size and a margin: the picture starts at pad in both
    // directions, and a row of the buffer is out.width long, not w. Stopping at pad + w / 2 leaves
    // the right half without coverage.
    look.icons.Add("left", [](std::string_view, int w, int h, int pad, Coverage& out) {
        for (int y = pad; y < pad + h; ++y)
            for (int x = pad; x < pad + w / 2; ++x)
                out.alpha[static_cast<size_t>(y) * out.width + x] = 255;
    });
    Recorder rec;
    Log log(false, rec.LogSink());
    Engine engine;
    HeadlessDisplay d(100, 100, TESSADOT_ASSET_DIR, look, log);
    d.Pump(engine);
    engine.clearColor = kBackground;
    engine.camera.orthographicSize = 5;  // 10 px per world unit
    // Four units are 40 px around (50, 50), so the rect spans 30..70 and its left half ends at 50.
    // That puts x 35 in the block and x 65 in the empty half.
    engine.CreateWorld("l", {0, 0, 0})->AddSprite(Picture::MakeIcon("left"), {4, 4}, kTeal, 0);
    // This one is centred at y 20 and ends at y 30, so it could not touch the two sampled pixels
    // even if it were drawn.
    engine.CreateWorld("u", {0, 3, 0})->AddSprite(Picture::MakeIcon("undo"), {2, 2}, kTeal, 0);
    d.Present(engine.BuildDrawList());
    EXPECT_TRUE(Near(d.PixelAt(35, 50), kTeal)) << Str(d.PixelAt(35, 50));
    EXPECT_TRUE(Near(d.PixelAt(65, 50), kBackground)) << Str(d.PixelAt(65, 50));
    auto lines = rec.TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no icon named \"undo\""), std::string::npos) << lines[0];
}

// ---- the window on SDL's dummy video driver -----------------------------------------

class Contact : public TouchReceiver {
  public:
    struct Event {
        TouchPhase phase;
        Vec2 at;
    };
    std::vector<Event> events;
    void OnPointerDown(const TouchEvent& e) override {
        events.push_back({TouchPhase::Down, e.screen});
    }
    void OnDrag(const TouchEvent& e) override { events.push_back({TouchPhase::Move, e.screen}); }
    void OnPointerUp(const TouchEvent& e) override { events.push_back({TouchPhase::Up, e.screen}); }
};

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        // The value is copied at once, because the pointer from getenv may no longer be good after
        // setenv. The driver has to be set before a test creates its display, as SDL reads the
        // variable when its video part starts.
        const char* old = std::getenv("SDL_VIDEODRIVER");
        saved_ = old ? old : "";
        hadDriver_ = old != nullptr;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    void TearDown() override {
        // A variable that was unset is removed again instead of being set to an empty string,
        // which is a different state; that is why hadDriver_ is kept beside the text.
        if (hadDriver_)
            setenv("SDL_VIDEODRIVER", saved_.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }
    // SDL copies the event into its queue, so a local one will do. The result is 1 when it was
    // added, 0 when a filter held it back and negative on an error.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // Motion and button events are different members of SDL's event union, so the fields must
        // be filled through the one that belongs to the type. The positions are in window units,
        // and which names the device.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.which = which;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x, e.button.y = y, e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
        }
        return e;
    }
    static SDL_Event Finger(Uint32 type, float x, float y, SDL_TouchID touch, SDL_FingerID id) {
        SDL_Event e{};
        e.type = type;
        // Finger positions are fractions of the window from 0 to 1, unlike the mouse's. The touch
        // id is the device and the finger id the contact on it.
        e.tfinger.x = x, e.tfinger.y = y, e.tfinger.touchId = touch, e.tfinger.fingerId = id;
        return e;
    }
    static SDL_Event Key(SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }

  private:
    std::string saved_;
    bool hadDriver_ = false;
};

TEST_F(Window, MouseAndRealTouchesBecomeGesturesAndSyntheticCopiesAreDropped) {
    Log log;
    Engine engine;
    SdlDisplay d(540, 960, TESSADOT_ASSET_DIR, kLook, log);
    ASSERT_TRUE(d.ok()) << d.error();
    d.Pump(engine);
    ASSERT_EQ(engine.screenWidth(), d.PixelWidth());
    Contact contact;
    Node* all = engine.CreateWorld("all", {0, 0, 0});
    all->AddTouchReceiver(&contact);
    // Large enough to cover the whole view, so each press hits this node wherever it lands.
    all->SetHitSize({1000, 1000});
    // Opening the window can leave events of its own in the queue; they are dropped so that only
    // the ones pushed here are counted.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
    Push(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, SDL_MOUSE_TOUCHID, 1));  // the mouse's echo
    for (int x : {110, 120, 130}) Push(Mouse(SDL_MOUSEMOTION, x, 200));
    Push(Mouse(SDL_MOUSEMOTION, 300, 300, SDL_TOUCH_MOUSEID));  // a touch's echo
    Push(Mouse(SDL_MOUSEBUTTONUP, 130, 210));
    d.Pump(engine);
    engine.Step(1.0 / 60);
    // Mouse positions are in window units while the engine works in pixels, so the expected values
    // are scaled. Where the two are the same size this is 1.
    const float sx = static_cast<float>(d.PixelWidth()) / 540.0f;
    // One press, three motions and one release. The two echoes pushed between them must add
    // nothing, or the same gesture would be seen twice.
    ASSERT_EQ(contact.events.size(), 5u);
    EXPECT_EQ(contact.events[0].phase, TouchPhase::Down);
    EXPECT_FLOAT_EQ(contact.events[0].at.x, 100 * sx);
    EXPECT_FLOAT_EQ(contact.events[2].at.x, 120 * sx) << "every motion on its own";
    EXPECT_EQ(contact.events[4].phase, TouchPhase::Up);

    contact.events.clear();
    Push(Finger(SDL_FINGERDOWN, 0.5f, 0.25f, 7, 42));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID));  // the touch's echo
    Push(Finger(SDL_FINGERMOTION, 0.5f, 0.5f, 7, 42));
    Push(Finger(SDL_FINGERUP, 0.75f, 0.5f, 7, 42));
    d.Pump(engine);
    engine.Step(1.0 / 60);
    ASSERT_EQ(contact.events.size(), 3u);
    // A finger's fraction is multiplied by the size in pixels, so no scale from window units comes
    // in here.
    EXPECT_FLOAT_EQ(contact.events[0].at.x, 0.5f * d.PixelWidth());
    EXPECT_FLOAT_EQ(contact.events[0].at.y, 0.25f * d.PixelHeight());
    EXPECT_FLOAT_EQ(contact.events[2].at.x, 0.75f * d.PixelWidth());
}

TEST_F(Window, KeysFocusAndCloseAreReported) {
    Log log;
    Engine engine;
    SdlDisplay d(540, 960, TESSADOT_ASSET_DIR, kLook, log);
    ASSERT_TRUE(d.ok()) << d.error();
    d.Pump(engine);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // Each check pushes its event and then pumps, and what comes back describes that pump alone;
    // the plain z gives false right after two shortcuts gave true.
    Push(Key(SDLK_z, KMOD_LCTRL));
    DisplayEvents ev = d.Pump(engine);
    EXPECT_TRUE(ev.undoShortcut);
    EXPECT_FALSE(ev.backKey);
    Push(Key(SDLK_z, KMOD_LGUI));
    EXPECT_TRUE(d.Pump(engine).undoShortcut) << "Cmd+Z";
    Push(Key(SDLK_z, KMOD_NONE));
    EXPECT_FALSE(d.Pump(engine).undoShortcut) << "a plain z";
    Push(Key(SDLK_ESCAPE, KMOD_NONE));
    EXPECT_TRUE(d.Pump(engine).backKey);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    ev = d.Pump(engine);
    EXPECT_TRUE(ev.focusChanged);
    EXPECT_FALSE(ev.focused);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(focus);
    ev = d.Pump(engine);
    EXPECT_TRUE(ev.focusChanged);
    EXPECT_TRUE(ev.focused);
    // With nothing new in the queue the change must not be reported again, even though the window
    // still has the focus.
    EXPECT_FALSE(d.Pump(engine).focusChanged) << "reported once";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_TRUE(d.Pump(engine).quit);
}

// A small window showing one dot.
struct DotWindow {
    Log log;
    Engine engine;
    SdlDisplay d{180, 320, TESSADOT_ASSET_DIR, kLook, log};
    DotWindow() {
        if (!d.ok()) return;
        d.Pump(engine);
        engine.camera.orthographicSize = 5;
        engine.CreateWorld("dot", {0, 0, 0})->AddSprite(Picture::MakeCircle(), {4, 4}, kTeal, 0);
    }
};

TEST_F(Window, AnExposedWindowIsPresentedAgainWithoutDrawing) {
    DotWindow w;
    ASSERT_TRUE(w.d.ok()) << w.d.error();
    SdlDisplay& d = w.d;
    Engine& engine = w.engine;
    // The same list is used throughout, so any difference between the calls to Present comes from
    // the window and not from the scene.
    const DrawList list = engine.BuildDrawList();
    EXPECT_TRUE(d.Present(list));
    EXPECT_FALSE(d.Present(list)) << "the frame on screen";
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    // An expose event means that the window's contents may be lost on screen. Present must then
    // show the frame although the list is unchanged, and once that is done the next call has
    // nothing to do again.
    Push(exposed);
    d.Pump(engine);
    EXPECT_TRUE(d.Present(list)) << "shown again";
    EXPECT_EQ(d.renderer2d()->lastRepaintedPixels(), 0u) << "from the pixels it kept";
    EXPECT_FALSE(d.Present(list));
}

TEST_F(Window, ScreenshotReadsBackTheDrawnFrame) {
    DotWindow w;
    ASSERT_TRUE(w.d.ok()) << w.d.error();
    SdlDisplay& d = w.d;
    Engine& engine = w.engine;
    fs::path png = fs::temp_directory_path() / ("td_window_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(d.Screenshot(engine.BuildDrawList(), png.string()));
    EXPECT_GT(fs::file_size(png), 100u);
    fs::remove(png);
}

// A plain test and not one of the Window fixture, since the dummy driver set there would let the
// window open.
TEST(WindowWithoutDisplay, SaysPlainlyThatThereIsNoDisplay) {
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* var : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        // Only variables that have a value are saved, with the text copied before unsetenv can
        // make the pointer useless.
        if (const char* v = std::getenv(var)) saved.emplace_back(var, v);
        unsetenv(var);
    }
    Log log;
    {
        SdlDisplay d(540, 960, TESSADOT_ASSET_DIR, kLook, log);
        if (d.ok()) {
            GTEST_SKIP() << "a real display is reachable here: " << d.rendererName();
        }
        EXPECT_NE(d.error().find("no display"), std::string::npos) << d.error();
        Engine engine;
        // A display that failed to open reports quit from its first pump, so a loop that runs
        // until quit ends instead of going on without a window.
        EXPECT_TRUE(d.Pump(engine).quit);
        d.Present(engine.BuildDrawList());  // harmless
    }
    for (auto& [var, value] : saved) setenv(var.c_str(), value.c_str(), 1);
}

}  // namespace
