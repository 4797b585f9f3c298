// The touch audit the harnesses rely on: which node covers the screen, what lies beneath
// it, and who took each press and click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/node.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Each test starts with a fresh engine on a 540 by 960 screen. The observer turns each route into
// "press X" or "click X", with "-" when no node took it, so a test can compare the whole history
// as an ordered list of strings.
class TouchAudit : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.SetScreenSize(540, 960);
        engine.touchObserver = [this](const Engine::TouchRoute& r) {
            routes.push_back(
                std::string(r.kind == Engine::TouchRoute::Kind::Press ? "press " : "click ") +
                (r.node ? r.node->name : "-"));
        };
    }
    // A panel has no button, so a press that it stops shows up as "press -".
    Node* Panel(Node& parent, const std::string& name, Vec2 size, bool blocks) {
        Node* n = parent.NewChild(name);
        n->EditRect() = {{0.5f, 0.5f}, {0, 0}, size};
        n->SetBlocksTouches(blocks);
        return n;
    }
    Node* Button(Node& parent, const std::string& name, Vec2 size) {
        Node* n = parent.NewChild(name);
        n->EditRect() = {{0.5f, 0.5f}, {0, 0}, size};
        n->AddButton("Click" + name, [] {});
        return n;
    }
    // Both phases are queued before the one step, so nothing can change between press and release.
    // A test that needs something to happen in between pushes the phases itself.
    void Tap(Vec2 at) {
        engine.PushInput({TouchPhase::Down, at, 0});
        engine.PushInput({TouchPhase::Up, at, 0});
        engine.Step(kFrame);
    }

    Engine engine;
    std::vector<std::string> routes;
};

TEST_F(TouchAudit, TheTopmostShownFullScreenBlockerIsTheCover) {
    EXPECT_EQ(engine.TopCover(), nullptr);
    const Vec2 full = engine.CanvasSize();
    Node* game = Button(engine.canvasRoot(), "Game", {100, 100});
    Panel(engine.canvasRoot(), "Small", {200, 200}, true);  // a panel, not a cover
    EXPECT_EQ(engine.TopCover(), nullptr);
    Node* menu = Panel(engine.canvasRoot(), "Menu", full, true);
    Node* dialog = Panel(engine.canvasRoot(), "Dialog", full, true);
    Node* ok = Button(*dialog, "Ok", {60, 40});
    EXPECT_EQ(engine.TopCover(), dialog);
    dialog->SetActive(false);
    EXPECT_EQ(engine.TopCover(), menu);
    dialog->SetActive(true);
    // A full-screen node that lets touches through covers nothing.
    Panel(engine.canvasRoot(), "Tint", full, false);
    // Tint was added last and lies above Dialog, yet the search goes past it to the blocker below.
    EXPECT_EQ(engine.TopCover(), dialog);

    EXPECT_TRUE(engine.IsBeneath(*game, *dialog));
    EXPECT_TRUE(engine.IsBeneath(*menu, *dialog));
    // A child of the cover is drawn with it and stays usable, so it does not count as beneath.
    EXPECT_FALSE(engine.IsBeneath(*ok, *dialog));
    EXPECT_FALSE(engine.IsBeneath(*dialog, *dialog));
    EXPECT_FALSE(engine.IsBeneath(*dialog, *menu));
    // World nodes are not under the canvas root, but a canvas cover still hides them.
    Node* world = engine.CreateWorld("Cell", {0, 0, 0});
    EXPECT_TRUE(engine.IsBeneath(*world, *menu));
}

TEST_F(TouchAudit, PressesAndClicksAreReportedWithTheirTaker) {
    Button(engine.canvasRoot(), "Game", {100, 100});
    const Vec2 centre{270, 480};
    Tap(centre);
    Node* cover = Panel(engine.canvasRoot(), "Cover", engine.CanvasSize(), true);
    Tap(centre);
    Button(*cover, "Ok", {60, 40});
    Tap(centre);
    EXPECT_EQ(routes, (std::vector<std::string>{"press Game", "click Game", "press -", "press Ok",
                                                "click Ok"}));
}

TEST_F(TouchAudit, ACoverThatComesUpDuringAPressTakesTheRelease) {
    Button(engine.canvasRoot(), "Game", {100, 100});
    const Vec2 centre{270, 480};
    engine.PushInput({TouchPhase::Down, centre, 0});
    // This step delivers the press while the button is still uncovered, so "press Game" is
    // recorded before the cover exists.
    engine.Step(kFrame);
    // An advert shows while the finger is still down on the button.
    Panel(engine.canvasRoot(), "Advert", engine.CanvasSize(), true);
    engine.PushInput({TouchPhase::Up, centre, 0});
    engine.Step(kFrame);
    // The release adds no entry at all, neither "click Game" nor "click -".
    EXPECT_EQ(routes, (std::vector<std::string>{"press Game"}));
}

}  // namespace
