// The engine's parts working together: every node reaches the engine of its own tree (two
// engines side by side), behaviours added outside a tree are woken once it is joined, the
// one-pass canvas layout agrees with the node-by-node one, and the touch audit's cover
// and hit test in every window shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/layout.h"
#include "engine/node.h"
#include "engine/picture.h"
#include "engine/single_instance.h"

using namespace engine;

namespace {

// Twelve of these steps are 0.2 s of game time and ten are about 0.17 s, so either loop below
// outlasts the 0.1 s delay that Tagged puts on its ping.
constexpr double kFrame = 1.0 / 60.0;

// Writes each lifecycle call with its tag into a log that several behaviours share, so one vector
// shows both what ran and in which order. The log is held by reference, so the tests declare it
// before the engine and it outlives the nodes.
class Tagged : public Behaviour {
  public:
    Tagged(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {
        // Invoke finds the method by this string, so the name here and the one in Start must stay
        // the same.
        RegisterMethod("Ping", [this] { log_.push_back(tag_ + " ping"); });
    }
    void Awake() override { log_.push_back(tag_ + " awake"); }
    void Start() override {
        log_.push_back(tag_ + " start");
        // The delay puts the ping some six frames after the start. A test that steps only once
        // therefore sees "start" without "ping".
        Invoke("Ping", 0.1f);
    }
    const char* TypeName() const override { return "Tagged"; }

  private:
    std::vector<std::string>& log_;
    std::string tag_;
};

// ---- two engines ---------------------------------------------------------------------

class Claimer : public Behaviour {
  public:
    // One slot for the whole process, shared by both engines. It would outlive the nodes of a
    // test, which is why the test sets it to null before and after use.
    static inline Claimer* instance = nullptr;
    void Awake() override { ClaimInstance(instance, this, "Claimer"); }
    const char* TypeName() const override { return "Claimer"; }
};

// Makes two engines with one node each and drives them in turn. One shared log and one shared list
// of played animations show at once if a call lands on the wrong engine.
TEST(TwoEngines, EachNodeAndPartReachesTheEngineOfItsOwnTree) {
    std::vector<std::string> log;
    Engine first;
    Engine second;  // made last: nothing may take it for the first one's
    Node* a = first.CreateWorld("a", {0, 0, 0});
    Node* b = second.CreateWorld("b", {0, 0, 0});
    EXPECT_EQ(a->engine(), &first);
    EXPECT_EQ(b->engine(), &second);
    // A grandchild is checked too: the engine must be found at any depth below the root, not just
    // on direct children.
    EXPECT_EQ(first.canvasRoot().NewChild("ui")->NewChild("deep")->engine(), &first);

    a->AddBehaviour<Tagged>(log, "a");
    b->AddBehaviour<Tagged>(log, "b");
    // Wakes the first engine's behaviours alone. b's behaviour was added before this call too, so
    // its absence from the log shows that the waiting list is kept per engine.
    first.AwakePending();
    EXPECT_EQ(log, (std::vector<std::string>{"a awake"}));
    // Delayed calls wait on their own engine's clock.
    for (int i = 0; i < 12; ++i) first.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"a awake", "a start", "a ping"}));
    // The second engine has not stepped yet, so a ping queued there by mistake would still be
    // waiting and would be counted here.
    EXPECT_EQ(second.pendingCalls(), 0u);
    log.clear();
    // AwakePending was not called on the second engine, so Step itself has to wake b's behaviour
    // before starting it.
    for (int i = 0; i < 12; ++i) second.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"b awake", "b start", "b ping"}));

    // Animations tell their own engine, which plays them reduced when it is told to.
    std::vector<std::string> played;
    first.animationObserver = [&](const Node& n, const std::string& s) {
        played.push_back("first " + n.name + " " + s);
    };
    second.animationObserver = [&](const Node& n, const std::string& s) {
        played.push_back("second " + n.name + " " + s);
    };
    auto clip = std::make_shared<Clip>();
    clip->duration = 1;
    // The scale runs from 0 to 1 over one second, so normal play would begin at 0. Finding 1
    // straight after Play, with no step between, can only come from the reduced path.
    clip->tracks.push_back(Track{"", Property::Scale, {{0, {0, 0, 0}}, {1, {1, 1, 1}}}});
    b->AddAnimator().AddState("Grow", clip);
    // Set before Play and on the second engine only. The first keeps its default, so b must ask
    // its own engine.
    second.reducedMotion = true;
    b->EditAnimator()->Play("Grow");
    EXPECT_EQ(played, (std::vector<std::string>{"second b Grow"}));
    EXPECT_EQ(b->anim().scale, (Vec3{1, 1, 1})) << "a reduced arrival is at rest at once";
    // Clears what earlier work left on the first engine, so that hiding b is the only thing that
    // could mark it again.
    first.ClearChanged();
    b->SetActive(false);
    EXPECT_FALSE(first.changed());
    EXPECT_TRUE(second.changed());

    // The single-instance rule destroys the second claimant in its own tree.
    Claimer::instance = nullptr;
    // The first claimant wakes before the second node exists, which settles who holds the slot.
    Node* c1 = first.CreateWorld("c1", {0, 0, 0});
    c1->AddBehaviour<Claimer>();
    first.AwakePending();
    Node* again = second.CreateWorld("c2", {0, 0, 0});
    again->AddBehaviour<Claimer>();
    // Making nodes may mark an engine as changed, so both marks are cleared here. What is read
    // below then comes from the claim alone.
    first.ClearChanged();
    second.ClearChanged();
    // The claim is made in Awake. The loser is marked destroyed at once but can still be read
    // through its pointer until the next step.
    second.AwakePending();
    EXPECT_TRUE(again->destroyed());
    EXPECT_FALSE(c1->destroyed());
    EXPECT_TRUE(second.changed());
    EXPECT_FALSE(first.changed());
    second.Step(kFrame);
    // Looked up by name, because after the step that removes the node the old pointer may no
    // longer be used.
    EXPECT_EQ(second.worldRoot().Find("c2"), nullptr);
    ASSERT_NE(Claimer::instance, nullptr);
    EXPECT_EQ(Claimer::instance->node, c1);
    // The claimer dies with the first engine at the end of the test, and the static slot would be
    // left pointing at it.
    Claimer::instance = nullptr;
}

// Sends a press and a release into the first engine and checks that the click and both touch
// routes stay there.
TEST(TwoEngines, AButtonClicksThroughItsOwnEngine) {
    Engine first;
    Engine second;
    int clicks = 0;
    std::vector<std::string> routes;
    Node* ok = first.canvasRoot().NewChild("Ok");
    // No screen size is set, so the test rests on the defaults putting this rect under the point
    // 270, 480, the middle of a 540 by 960 window.
    ok->EditRect().size = {100, 100};
    ok->AddButton("ClickOk", [&] { ++clicks; });
    first.touchObserver = [&](const Engine::TouchRoute& r) {
        // A route may carry no node. The dash keeps such a touch visible in the list instead of
        // reading through null.
        routes.push_back(r.node ? r.node->name : "-");
    };
    // Writes into the same list, so a route sent to the wrong engine breaks the comparison at the
    // end.
    second.touchObserver = [&](const Engine::TouchRoute&) { routes.push_back("second"); };
    first.DispatchInput({TouchPhase::Down, {270, 480}});
    EXPECT_TRUE(ok->button()->pressed);
    first.DispatchInput({TouchPhase::Up, {270, 480}});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(routes, (std::vector<std::string>{"Ok", "Ok"}));  // press, click
}

// ---- behaviours added outside a tree ---------------------------------------------------

TEST(Attach, BehavioursAddedBeforeTheirNodeJoinsATreeAreWokenAndStartedOnce) {
    std::vector<std::string> log;
    Engine engine;
    auto detached = std::make_shared<Node>("panel", Space::Canvas);
    detached->AddBehaviour<Tagged>(log, "panel");
    // The child is added while the parent is still outside a tree, so joining has to reach the
    // whole subtree and not only the node handed over.
    detached->NewChild("row")->AddBehaviour<Tagged>(log, "row");
    EXPECT_EQ(detached->engine(), nullptr);
    for (int i = 0; i < 3; ++i) engine.Step(kFrame);
    EXPECT_TRUE(log.empty()) << "nobody knows of them yet";

    Node* panel = engine.canvasRoot().AddChild(detached);
    EXPECT_EQ(panel->Find("row")->engine(), &engine);
    // Parents wake before their children, and the starts and pings below keep that same order.
    engine.AwakePending();
    EXPECT_EQ(log, (std::vector<std::string>{"panel awake", "row awake"}));
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"panel awake", "row awake", "panel start", "row start",
                                             "panel ping", "row ping"}));
    // Moving it within the tree wakes nothing again.
    log.clear();
    // AddChild takes shared ownership, so the node is passed as a shared pointer, which also keeps
    // it alive while it changes parents.
    engine.canvasRoot().NewChild("other")->AddChild(panel->shared_from_this());
    // Long enough for a second start and its delayed ping to show, had the move queued the
    // behaviours again.
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);
    EXPECT_TRUE(log.empty());
}

// Unlike the case above, nobody calls AwakePending: a single step must do both the waking and the
// starting.
TEST(Attach, AWorldSubtreeMadeApartStartsInTheFrameAfterItJoins) {
    std::vector<std::string> log;
    Engine engine;
    // One frame runs first, so the subtree joins an engine that is already under way.
    engine.Step(kFrame);
    auto cell = std::make_shared<Node>("cell", Space::World);
    cell->AddBehaviour<Tagged>(log, "cell");
    engine.worldRoot().AddChild(cell);
    engine.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"cell awake", "cell start"}));
}

// ---- the layout pass -------------------------------------------------------------------

struct LayoutCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    int width, height;
    float scrolled;    // units the list is scrolled down
    Vec3 panelScale;   // the panel's animated scale
    bool pressed;      // the inner button held down
    float panelAlpha;  // the panel's animated alpha
};

class LayoutPass : public ::testing::TestWithParam<LayoutCase> {};

// The lists' viewports around `node` within the column, found the long way round.
ClipRect ClipUpTheChain(const Engine& e, const Node& node) {
    // Starts from the column itself, so a node outside every list still gets the column's clip.
    ClipRect clip = Layout::ColumnClip(e.viewport());
    std::vector<const Node*> lists;
    // Starts at the parent, so a list is not clipped by its own viewport, only by lists around it.
    for (const Node* p = node.parent(); p && p != &e.canvasRoot(); p = p->parent())
        if (p->scroll()) lists.insert(lists.begin(), p);
    // Outermost list first, since each was inserted at the front. Every step narrows the clip
    // further, the way a walk down from the root would.
    for (const Node* l : lists) {
        Vec2 c, s;
        e.CanvasRect(*l, c, s);
        clip = clip.Within(c, s);
    }
    return clip;
}

float AlphaDownTheChain(const Node& node) {
    std::vector<const Node*> chain;
    // Puts the root first so that the factors are multiplied from the top down. Float products
    // depend on their order, and the result is compared for exact equality.
    for (const Node* p = &node; p; p = p->parent()) chain.insert(chain.begin(), p);
    float alpha = 1;
    for (const Node* p : chain) alpha *= p->anim().alpha;
    return alpha;
}

// Builds one tree with resting and animated scale, scrolling, fading and a hidden branch, lays it
// out in one pass, then checks every entry against the slow walks above and the draw list against
// the pass.
TEST_P(LayoutPass, MatchesTheNodeByNodeLayoutForANestedScrolledScaledTree) {
    const LayoutCase& c = GetParam();
    Engine engine;
    engine.SetScreenSize(c.width, c.height);
    const PictureRef pic = Picture::MakeRoundRect(0);
    Node* panel = engine.canvasRoot().NewChild("panel");
    panel->EditRect() = {{0.5f, 0.4f}, {6, -12}, {300, 500}};
    // The resting scale and the animated one are both set, so the layout has to combine them
    // instead of picking one.
    panel->SetScale({0.9f, 1.1f, 1});
    panel->EditAnim().scale = c.panelScale;
    panel->EditAnim().offset = {3, 7, 0};
    panel->EditAnim().alpha = c.panelAlpha;
    panel->AddSprite(pic, {1, 1}, Color{255, 255, 255, 255}, 0);
    Node* list = panel->NewChild("list");
    list->EditRect() = {{0.5f, 0.6f}, {0, 10}, {260, 200}};
    list->AddScroll();
    Node* content = list->NewChild("content");
    list->EditScroll()->content = content;
    list->EditScroll()->contentHeight = 600;
    list->EditScroll()->offset = c.scrolled;
    for (int i = 0; i < 6; ++i) {
        Node* row = content->NewChild("row" + std::to_string(i));
        // Rows stand 100 apart, from 50 to 550, and are 90 tall, so six of them fit the content
        // height of 600. The list shows 200, so the case scrolled by 400 sits at the very end.
        row->EditRect() = {{0.5f, 0}, {0, 50.0f + 100.0f * static_cast<float>(i)}, {240, 90}};
        row->EditAnim().alpha = 0.5f + 0.1f * static_cast<float>(i);
        row->AddSprite(pic, {1, 1}, Color{10, 20, 30, 255}, 0);
        Node* btn = row->NewChild("btn");
        btn->EditRect() = {{1, 0.5f}, {-30, 0}, {40, 40}};
        btn->SetRotation(15);
        btn->AddButton("ClickRow", [] {});
        // Only the third row's button is held, so pressed and unpressed buttons are compared
        // within one tree.
        btn->EditButton()->pressed = c.pressed && i == 2;
        btn->AddLabel("go", 14, FontStyle::Bold, Color{0, 0, 0, 255});
    }
    panel->NewChild("hidden")->SetActive(false);
    // This child is active itself and carries a sprite. It must be left out only because its
    // parent is hidden.
    panel->Find("hidden")->NewChild("under")->AddSprite(pic, {1, 1}, {}, 0);

    Layout pass;
    pass.Run(engine.canvasRoot(), engine.viewport());
    size_t count = 0;
    // Counts with a separate walk over all nodes, world ones included, hence the test for the
    // canvas space.
    engine.ForEachNode([&](Node& n) {
        if (n.space() == Space::Canvas && n.ActiveInHierarchy()) ++count;
    });
    ASSERT_EQ(pass.nodes().size(), count) << "every shown canvas node, no hidden one";
    for (const NodeLayout& l : pass.nodes()) {
        SCOPED_TRACE(l.node->name);
        Vec2 centre, size;
        engine.CanvasRect(*l.node, centre, size);
        EXPECT_EQ(l.centre, centre);  // to the bit: drawing output must not move
        EXPECT_EQ(l.size, size);
        const ClipRect clip = ClipUpTheChain(engine, *l.node);
        EXPECT_EQ(l.clip.on, clip.on);
        // Bounds are compared only while clipping is on; otherwise they are not part of the
        // agreement.
        if (clip.on) {
            EXPECT_EQ(l.clip.min, clip.min);
            EXPECT_EQ(l.clip.max, clip.max);
        }
        EXPECT_EQ(l.alpha, AlphaDownTheChain(*l.node));
        // Compares addresses: Find must hand back the pass's own entry, not an equal copy.
        EXPECT_EQ(pass.Find(*l.node), &l);
    }
    EXPECT_EQ(pass.Find(*panel->Find("hidden")), nullptr);

    // The draw list is built from the same pass: each unturned picture sits on its rect.
    const DrawList drawn = engine.BuildDrawList();
    std::vector<const DrawItem*> pictures, labels;
    // The pointers lead into drawn.items, so the draw list must stay unchanged while they are in
    // use.
    for (const DrawItem& d : drawn.items) (d.label ? labels : pictures).push_back(&d);
    // Two cursors, one for pictures and one for labels. They work only because the draw list keeps
    // the order of the layout pass within each kind.
    size_t p = 0, t = 0;
    for (const NodeLayout& l : pass.nodes()) {
        const Vec2 topLeft{l.centre.x - l.size.x * 0.5f, l.centre.y - l.size.y * 0.5f};
        if (l.node->sprite()) {
            ASSERT_LT(p, pictures.size());
            const DrawItem& d = *pictures[p++];
            EXPECT_EQ(d.corners[0], topLeft);
            // The sprites are fully opaque, so the drawn alpha is the layout's alone: 0.35 gives
            // 89.25, which is stored as 89.
            EXPECT_EQ(d.color.a, std::lround(255 * std::clamp(l.alpha, 0.f, 1.f)));
            EXPECT_EQ(d.clip, l.clip.on);
        }
        if (l.node->label()) {
            ASSERT_LT(t, labels.size());
            const DrawItem& d = *labels[t++];
            // The label sits on a turned button, yet its corner is compared with that of the
            // unturned rect.
            EXPECT_EQ(d.corners[0], topLeft);
            EXPECT_EQ(d.clip, l.clip.on);
        }
    }
    // Both cursors must end at the last item, or the draw list holds something no layout entry
    // accounts for.
    EXPECT_EQ(p, pictures.size());
    EXPECT_EQ(t, labels.size());
    // One panel and six rows. The count is the same however far the list is scrolled, so rows out
    // of view stay in the draw list and are left to the clip.
    EXPECT_EQ(pictures.size(), 7u);
    EXPECT_EQ(labels.size(), 6u);
}

// The windows run from tall to wide, and some offsets and scales are not whole numbers, so that
// rounding differences between the two layouts would show.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutPass,
    ::testing::Values(LayoutCase{"Portrait", 540, 960, 0, {1, 1, 1}, false, 1},
                      LayoutCase{"PortraitScrolled", 540, 960, 137.5f, {1, 1, 1}, false, 0.7f},
                      LayoutCase{"TallPhone", 1080, 2340, 400, {1.2f, 0.8f, 1}, true, 1},
                      LayoutCase{"Tablet", 1536, 2048, 55, {0.5f, 0.5f, 1}, true, 0.4f},
                      LayoutCase{"Landscape", 1920, 1080, 250, {1, 1, 1}, true, 1},
                      LayoutCase{"TinySquare", 333, 333, 12.25f, {0.95f, 1.05f, 1}, false, 1}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

// ---- the touch audit in every window shape ---------------------------------------------

TEST(TopCoverShapes, APanelFillingTheColumnCoversInEveryWindowShape) {
    for (auto [w, h] : {std::pair{540, 960}, {1080, 2340}, {800, 800}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Engine engine;
        engine.SetScreenSize(w, h);
        Node* game = engine.canvasRoot().NewChild("game");
        game->EditRect().size = {100, 100};
        game->AddButton("ClickGame", [] {});
        Node* narrow = engine.canvasRoot().NewChild("narrow");
        // Sized from the engine's own canvas, which can differ with the window. It has the full
        // height and is only 20 units too narrow.
        narrow->EditRect().size = {engine.CanvasSize().x - 20, engine.CanvasSize().y};
        narrow->SetBlocksTouches(true);
        EXPECT_EQ(engine.TopCover(), nullptr) << "a panel short of the column covers nothing";
        Node* menu = engine.canvasRoot().NewChild("menu");
        menu->EditRect().size = engine.CanvasSize();
        menu->SetBackdrop(true);
        menu->SetBlocksTouches(true);
        EXPECT_EQ(engine.TopCover(), menu);
        // The menu was made after the game button, and later siblings lie on top.
        EXPECT_TRUE(engine.IsBeneath(*game, *menu));
        menu->EditAnim().offset = {0, 40};  // sliding in: not there yet
        EXPECT_EQ(engine.TopCover(), nullptr);
    }
}

TEST(TouchTarget, TellsWhoAPressWouldReachWithoutPressing) {
    Engine engine;
    // Half of 1280 is 640, and the column reaches 300 to each side of it.
    engine.SetScreenSize(1280, 800);  // the column is x 340 to 940
    engine.camera.orthographicSize = 5;
    int routes = 0;
    // Counts every reported touch, so that asking for a target can be told apart from really
    // pressing.
    engine.touchObserver = [&](const Engine::TouchRoute&) { ++routes; };
    struct Sink : TouchReceiver {
        void OnPointerDown(const TouchEvent&) override {}
        void OnDrag(const TouchEvent&) override {}
        void OnPointerUp(const TouchEvent&) override {}
    } sink;
    Node* cell = engine.CreateWorld("cell", {0, 3, 0});
    cell->AddTouchReceiver(&sink);
    cell->SetHitSize({1, 1});
    Node* btn = engine.canvasRoot().NewChild("btn");
    btn->EditRect() = {{0.5f, 0.5f}, {0, -100}, {80, 40}};
    btn->AddButton("ClickBtn", [] {});
    Node* list = engine.canvasRoot().NewChild("list");
    list->EditRect() = {{0.5f, 0.5f}, {0, 100}, {200, 100}};
    list->AddScroll();
    Node* content = list->NewChild("content");
    list->EditScroll()->content = content;
    list->EditScroll()->contentHeight = 400;
    Node* entry = content->NewChild("entry");
    // Fills the upper half of the list's 100 units and half of its width, which leaves room beside
    // and below it where only the list can answer.
    entry->EditRect() = {{0.5f, 0}, {0, 25}, {100, 50}};
    entry->AddButton("ClickEntry", [] {});
    Node* below = content->NewChild("below");  // laid out past the list's bottom edge
    // Reaches from 275 to 325 in the content while the unscrolled list shows 0 to 100.
    below->EditRect() = {{0.5f, 0}, {0, 300}, {100, 50}};
    below->AddButton("ClickBelow", [] {});

    const auto at = [&](const Node& n) { return engine.NodeScreenCentre(n); };
    EXPECT_EQ(engine.TouchTargetAt(at(*btn)), btn);
    EXPECT_EQ(engine.TouchTargetAt(at(*entry)), entry);
    // Inside the list but clear of the entry, so the list itself takes the press, as it would for
    // a drag.
    EXPECT_EQ(engine.TouchTargetAt({at(*list).x + 90, at(*list).y + 40}), list);
    EXPECT_EQ(engine.TouchTargetAt(at(*below)), nullptr) << "clipped away by its list";
    EXPECT_EQ(engine.TouchTargetAt(engine.WorldToScreen({0, 3, 0})), cell);
    EXPECT_EQ(engine.TouchTargetAt({640, 20}), nullptr) << "nothing there";
    EXPECT_EQ(engine.TouchTargetAt({100, at(*btn).y}), nullptr) << "beside the column";
    EXPECT_EQ(routes, 0);
    EXPECT_FALSE(btn->button()->pressed);

    // A blocker over everything takes the press and gives it to nobody.
    Node* veil = engine.canvasRoot().NewChild("veil");
    veil->EditRect().size = engine.CanvasSize();
    veil->SetBlocksTouches(true);
    EXPECT_EQ(engine.TouchTargetAt(at(*btn)), nullptr);
    // The blocker also shields the world behind the canvas. Null stands for a blocked press as
    // well as for an empty spot.
    EXPECT_EQ(engine.TouchTargetAt(engine.WorldToScreen({0, 3, 0})), nullptr);
    veil->SetActive(false);
    EXPECT_EQ(engine.TouchTargetAt(at(*btn)), btn);
}

// A kind of part the engine has never heard of takes touches as a button or a list does:
// every receiver of a node joins one list, and the press goes to the first that joined.
TEST(TouchReceivers, AnyPartJoinsOneListAndThePressGoesToTheFirst) {
    Engine engine;
    engine.SetScreenSize(540, 960);
    std::string seen;
    struct Knob : TouchReceiver {
        explicit Knob(std::string& out) : seen(out) {}
        void OnPointerDown(const TouchEvent&) override { seen += "knob down;"; }
        void OnDrag(const TouchEvent&) override { seen += "knob drag;"; }
        void OnPointerUp(const TouchEvent&) override { seen += "knob up;"; }
        std::string& seen;
    } knob(seen);
    // Plays a whole touch on the node's centre and returns what was heard. The record is cleared
    // first, so each call stands alone.
    const auto tap = [&](Node& n) {
        seen.clear();
        const Vec2 at = engine.NodeScreenCentre(n);
        engine.DispatchInput({TouchPhase::Down, at});
        // One pixel of movement is enough to be reported as a drag, yet small enough for a button
        // to still click on release.
        engine.DispatchInput({TouchPhase::Move, {at.x + 1, at.y}});
        engine.DispatchInput({TouchPhase::Up, at});
        return seen;
    };
    Node* under = engine.canvasRoot().NewChild("under");
    under->EditRect().size = {100, 100};
    under->AddButton("ClickUnder", [&] { seen += "under click;"; });
    // Same size and place as the node before it, and made later, so it lies on top and hides it
    // from touches.
    Node* pad = engine.canvasRoot().NewChild("pad");
    pad->EditRect().size = {100, 100};
    // Joined before the button, so the knob is first in the list and the button hears nothing
    // until the knob is removed.
    pad->AddTouchReceiver(&knob);
    pad->AddButton("ClickPad", [&] { seen += "pad click;"; });
    pad->AddTouchReceiver(&knob);  // once is enough
    ASSERT_EQ(pad->touchReceivers().size(), 2u);
    EXPECT_EQ(tap(*pad), "knob down;knob drag;knob up;");

    pad->RemoveTouchReceiver(&knob);
    EXPECT_EQ(tap(*pad), "pad click;");
    // A button made again takes the old one's place in the list, not a second one.
    pad->AddButton("ClickPad", [&] { seen += "new pad click;"; });
    ASSERT_EQ(pad->touchReceivers().size(), 1u);
    // touchReceiver gives the first of the list, which is now the new button.
    EXPECT_EQ(pad->touchReceiver(), pad->button());
    EXPECT_EQ(tap(*pad), "new pad click;");
    // With nothing left to take them, touches fall through to what is beneath.
    pad->RemoveTouchReceiver(pad->touchReceiver());
    EXPECT_FALSE(pad->takesTouches());
    EXPECT_EQ(engine.TouchTargetAt(engine.NodeScreenCentre(*pad)), under);
    EXPECT_EQ(tap(*pad), "under click;");
}

}  // namespace
