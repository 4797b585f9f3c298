// The engine core without any backend: delayed calls, touch routing, the animator, the
// behaviour lifecycle, the camera and the canvas metrics.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/picture.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A behaviour that writes what happens to it into a shared journal.
struct Journal {
    // One flat list shared by several probes, so comparing it checks the order between objects as
    // well as what each of them did.
    std::vector<std::string> lines;
};

// Holds the journal by reference, so the journal must stay alive while the engine can still call
// the probe. The tag tells apart the entries of several probes writing to one journal.
class Probe : public Behaviour {
  public:
    Probe(Journal& j, std::string tag) : journal(j), tag(std::move(tag)) {}
    void Awake() override {
        if (lifecycle) journal.lines.push_back("awake " + tag);
    }
    void Start() override {
        if (lifecycle) journal.lines.push_back("start " + tag);
    }
    const char* TypeName() const override { return "Probe"; }
    // Registers a callable under the given name that appends "tag.name", so Method("Go") on probe
    // "a" later yields "a.Go". The lambda copies the name because the parameter may refer to a
    // temporary that is gone when the delayed call runs.
    void Method(const std::string& name) {
        RegisterMethod(name, [this, name] { journal.lines.push_back(tag + "." + name); });
    }
    Journal& journal;
    std::string tag;
    bool lifecycle = true;  // journal Awake and Start too
};

// ---- delayed calls -------------------------------------------------------------------

class DelayedCalls : public ::testing::Test {
  protected:
    Engine engine;
    Journal journal;
    // Builds a probe that is ready for Invoke. Lifecycle journaling goes off before AwakePending,
    // because Awake would otherwise put "awake a" in front of the delayed calls the tests compare.
    Probe* Make(const std::string& tag) {
        Node* n = engine.CreateWorld(tag, {0, 0, 0});
        Probe* p = n->AddBehaviour<Probe>(journal, tag);
        p->lifecycle = false;
        engine.AwakePending();
        return p;
    }
    // Advances the engine by n whole frames; Steps(30) covers half a second.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
};

// The calls alternate between two objects and use the method names out of order, so a queue
// grouped by object or sorted by name would give another sequence. All four fall due on frame 30.
TEST_F(DelayedCalls, CallsDueInOneFrameRunInTheOrderTheyWereScheduled) {
    Probe* a = Make("a");
    Probe* b = Make("b");
    // The comma operator keeps both registrations in the loop body, so a and b know the same three
    // methods.
    for (const char* m : {"One", "Two", "Three"}) a->Method(m), b->Method(m);
    b->Invoke("One", 0.5f);
    a->Invoke("Two", 0.5f);
    b->Invoke("Three", 0.5f);
    a->Invoke("One", 0.5f);
    Steps(30);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"b.One", "a.Two", "b.Three", "a.One"}));
}

// A zero delay means the next pass, even for a call made from inside a running pass. Without that
// rule, a method that schedules itself with no delay would keep one frame going forever.
TEST_F(DelayedCalls, ACallScheduledDuringThePassWaitsForTheNextPass) {
    Probe* a = Make("a");
    a->Method("Second");
    // Registered directly and not through Method, because this callback has to schedule another
    // call while the engine is working through the due ones.
    a->RegisterMethod("First", [&] {
        journal.lines.push_back("a.First");
        a->Invoke("Second", 0.0f);
    });
    a->Invoke("First", 0.0f);
    engine.Step(kFrame);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a.First"}));
    engine.Step(kFrame);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a.First", "a.Second"}));
}

// Both calls are due at 0.1 s, about six frames in, and the eleven frames stepped go well past
// that. The probe on the live node still runs, and the empty queue at the end shows that the
// dropped call was removed and not left waiting.
TEST_F(DelayedCalls, ACallOnADestroyedObjectIsDropped) {
    Probe* a = Make("a");
    Probe* b = Make("b");
    a->Method("Go");
    b->Method("Go");
    a->Invoke("Go", 0.1f);
    b->Invoke("Go", 0.1f);
    // Destroy comes before the call is due and the sweep at the end of the next frame, so the
    // pointer a must not be used after that step.
    engine.Destroy(a->node);
    engine.Step(kFrame);  // the node is swept at the end of this frame
    Steps(10);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"b.Go"}));
    EXPECT_EQ(engine.pendingCalls(), 0u);
}

// Pins the exact frame: 0.6 s x 60 = 36, 0.05 s x 60 = 3, 1.8 s x 60 = 108, and a zero delay runs
// on the first step. As a float, 0.6 is slightly above 0.6, so an exact comparison against a
// double clock could slip to frame 37.
TEST_F(DelayedCalls, DelayFallsDueOnTheFrameThatReachesIt) {
    struct Case {
        int startFrame;  // frames stepped before scheduling
        float delay;
        int dueFrame;  // frames after scheduling on which it runs
    };
    // The nonzero start frames check that the delay counts from the moment of scheduling and that
    // time already accumulated does not shift the due frame.
    for (Case c : {Case{0, 0.6f, 36}, Case{17, 0.6f, 36}, Case{0, 0.05f, 3}, Case{5, 1.8f, 108},
                   Case{3, 0.0f, 1}}) {
        SCOPED_TRACE("start " + std::to_string(c.startFrame) + " delay " + std::to_string(c.delay));
        // A fresh engine for each case, so that startFrame is the full number of frames on its
        // clock.
        Engine local;
        Journal j;
        Node* n = local.CreateWorld("n", {0, 0, 0});
        Probe* p = n->AddBehaviour<Probe>(j, "p");
        p->lifecycle = false;
        p->Method("Due");
        for (int i = 0; i < c.startFrame; ++i) local.Step(kFrame);
        j.lines.clear();
        p->Invoke("Due", c.delay);
        // Steps one frame fewer than the due frame and expects silence, then one more and expects
        // the call. For dueFrame 1 the loop body never runs and the single step below must do it.
        for (int i = 1; i < c.dueFrame; ++i) local.Step(kFrame);
        EXPECT_TRUE(j.lines.empty()) << "ran early";
        local.Step(kFrame);
        EXPECT_EQ(j.lines, (std::vector<std::string>{"p.Due"}));
    }
}

// An unknown name must also leave no entry in the queue, or pendingCalls would stay above zero.
TEST_F(DelayedCalls, AnUnknownMethodNameDoesNothing) {
    Probe* a = Make("a");
    a->Invoke("NoSuchMethod", 0.0f);
    engine.Step(kFrame);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(engine.pendingCalls(), 0u);
}

// The message is keyed by class name and method name, not by object: b is another Probe, so its
// "NoSuchMethod" adds nothing, while "Other" is a new name and brings the count to two.
TEST_F(DelayedCalls, AnUnknownMethodNameIsToldOnceWhenScheduled) {
    std::vector<std::string> lines;
    // The sink copies each view into a string, since the text behind a string_view need not
    // outlive the callback.
    Log log(false, [&lines](std::string_view line) { lines.emplace_back(line); });
    engine.platform.log = &log;
    Probe* a = Make("a");
    a->Method("Known");
    a->Invoke("Known", 0.0f);
    EXPECT_TRUE(lines.empty());
    a->Invoke("NoSuchMethod", 1.0f);
    EXPECT_EQ(lines, (std::vector<std::string>{"Invoke: Probe has no method \"NoSuchMethod\""}))
        << "told when scheduled, not when it falls due";
    a->Invoke("NoSuchMethod", 0.0f);
    Make("b")->Invoke("NoSuchMethod", 0.0f);
    a->Invoke("Other", 0.0f);
    EXPECT_EQ(lines.size(), 2u) << "once per class and name";
    // Seventy frames pass the 1.0 s delay of the first unknown call, which would be due on frame
    // 60, so a second message at the due time would show up in the count.
    Steps(70);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a.Known"}));
    EXPECT_EQ(lines.size(), 2u);
    // The log is a local that dies before the fixture's engine, so the engine must let go of the
    // pointer first.
    engine.platform.log = nullptr;
}

// ---- lifecycle -----------------------------------------------------------------------

// A controller that keeps one live instance, the way the game's managers do.
class Single : public Behaviour {
  public:
    // Static, so it survives from one test to the next; a test that uses this class clears it
    // before and after.
    static inline Single* instance = nullptr;
    explicit Single(Journal& j, std::string tag) : journal(j), tag(std::move(tag)) {}
    // The first object to wake claims the slot. A later one finds it taken, journals the fact and
    // asks for its own node to be destroyed, leaving the slot with the first.
    void Awake() override {
        if (!instance) {
            instance = this;
            journal.lines.push_back(tag + " instance null");
        } else {
            journal.lines.push_back(tag + " instance destroy");
            node->engine()->Destroy(node);
        }
    }
    void Start() override { journal.lines.push_back("start " + tag); }
    void OnDestroy() override {
        // The check matters for the duplicate: its destruction also comes through here and must
        // not clear the slot that the first object holds.
        if (instance == this) instance = nullptr;
    }
    const char* TypeName() const override { return "Single"; }
    Journal& journal;
    std::string tag;
};

// Awake waits until the scene builder has returned, which is why "built" comes first; Start waits
// for the first step. Both then follow the order in which the behaviours were added, world nodes
// and the canvas child alike.
TEST(Lifecycle, AwakeDuringTheSceneBuildThenStartInAddOrder) {
    Engine engine;
    Journal journal;
    engine.RegisterScene(0, [&](Engine& e) {
        for (const char* tag : {"a", "b", "c"})
            e.CreateWorld(tag, {0, 0, 0})->AddBehaviour<Probe>(journal, tag);
        Node* canvasChild = e.canvasRoot().NewChild("ui");
        canvasChild->AddBehaviour<Probe>(journal, "ui");
        journal.lines.push_back("built");
    });
    engine.LoadScene(0);
    // Awake ran at the end of the build, before any frame.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"built", "awake a", "awake b", "awake c", "awake ui"}));
    journal.lines.clear();
    engine.Step(kFrame);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"start a", "start b", "start c", "start ui"}));
    journal.lines.clear();
    engine.Step(kFrame);
    EXPECT_TRUE(journal.lines.empty()) << "Start runs once";
}

// Both objects carry the same tag, so a single "start GameManager" line in the journal proves that
// one of the two never started.
TEST(Lifecycle, ASecondInstanceDestroysItselfAndNeverStarts) {
    Single::instance = nullptr;
    Engine engine;
    Journal journal;
    engine.CreateWorld("first", {0, 0, 0})->AddBehaviour<Single>(journal, "GameManager");
    engine.AwakePending();
    Node* second = engine.CreateWorld("second", {0, 0, 0});
    second->AddBehaviour<Single>(journal, "GameManager");
    // The duplicate wakes here and marks its node for destruction. The step that follows starts
    // the survivor and sweeps the node, after which Find no longer returns it.
    engine.AwakePending();
    engine.Step(kFrame);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"GameManager instance null", "GameManager instance destroy",
                                        "start GameManager"}));
    EXPECT_EQ(engine.worldRoot().Find("second"), nullptr);
    ASSERT_NE(Single::instance, nullptr);
    EXPECT_EQ(Single::instance->node->name, "first");
    // Clears the static before the local engine is torn down, so that no later test sees a pointer
    // into it.
    Single::instance = nullptr;
}

// No AwakePending and no step happen here: Instantiate runs the builder, places the returned root
// at the given position and wakes its behaviours before it returns, so a caller can use the new
// object at once.
TEST(Lifecycle, ATemplateIsAwakeBeforeInstantiateReturns) {
    Engine engine;
    Journal journal;
    Node* made = engine.Instantiate(
        [&](Node& parent) {
            Node* root = parent.NewChild("cell");
            root->AddBehaviour<Probe>(journal, "cell");
            return root;
        },
        {2, 3, 0});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"awake cell"}));
    EXPECT_EQ(made->position(), (Vec3{2, 3, 0}));
}

// ---- touch routing -------------------------------------------------------------------

struct Recorded {
    // One delivered event: the receiver that got it, the phase and the screen position in pixels.
    std::string who;
    TouchPhase phase;
    Vec2 at;
};

// Turns the three callbacks into entries of one shared log, so a test can check both who received
// an event and in what order.
class Receiver : public TouchReceiver {
  public:
    Receiver(std::vector<Recorded>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnPointerDown(const TouchEvent& e) override {
        log_.push_back({name_, TouchPhase::Down, e.screen});
    }
    void OnDrag(const TouchEvent& e) override {
        log_.push_back({name_, TouchPhase::Move, e.screen});
    }
    void OnPointerUp(const TouchEvent& e) override {
        log_.push_back({name_, TouchPhase::Up, e.screen});
    }

  private:
    std::vector<Recorded>& log_;
    std::string name_;
};

// Sets up a 540x960 screen on which world and canvas positions are easy to convert: the world
// origin is pixel (270, 480), world x = -1 is pixel 174, and one canvas unit is 1.5 pixels.
class TouchRouting : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.SetScreenSize(540, 960);
        engine.camera.orthographicSize = 5;  // 96 px per unit
    }
    // Makes a touchable square one world unit wide. A nonzero order also adds a sprite with that
    // drawing order; order 0 leaves the node without one.
    Node* WorldTarget(const std::string& name, Vec3 at, int order = 0) {
        Node* n = engine.CreateWorld(name, at);
        n->SetHitSize({1, 1});
        // The node is given a raw pointer, so the fixture owns the receiver. Holding it through
        // unique_ptr keeps its address fixed when the vector grows.
        receivers.push_back(std::make_unique<Receiver>(log, name));
        n->AddTouchReceiver(receivers.back().get());
        if (order) n->AddSprite(Picture::MakeCircle(), {1, 1}, {}, order);
        return n;
    }
    // Anchors a button to the middle of its parent, with offset and size in canvas units. A
    // completed click appends the name to clicks, so that list shows which buttons fired and in
    // what order.
    Node* CanvasButton(Node& parent, const std::string& name, Vec2 offset, Vec2 size) {
        Node* n = parent.NewChild(name);
        n->EditRect() = {{0.5f, 0.5f}, offset, size};
        n->AddButton("Click" + name, [this, name] { clicks.push_back(name); });
        return n;
    }
    // Only queues the event. Nothing reaches a target until the next Step, so a test can pack
    // several events into one frame.
    void Send(TouchPhase phase, Vec2 at, int finger = 0) { engine.PushInput({phase, at, finger}); }
    Vec2 Screen(Vec3 world) const { return engine.WorldToScreen(world); }

    Engine engine;
    std::vector<Recorded> log;
    std::vector<std::unique_ptr<Receiver>> receivers;
    std::vector<std::string> clicks;
};

// The target under the press owns the touch until the release. Target a spans world x -1.5 to
// -0.5, so the moves leave it and end on b, and yet all seven events (one press, five moves, one
// release) go to a.
TEST_F(TouchRouting, ThePressOwnerGetsEveryDragAndTheReleaseWhereverTheFingerGoes) {
    WorldTarget("a", {-1, 0, 0});
    WorldTarget("b", {1, 0, 0});
    Send(TouchPhase::Down, Screen({-1, 0, 0}));
    // Several motions within one frame each arrive on their own, in order.
    for (float x : {-0.5f, 0.0f, 0.5f, 1.0f}) Send(TouchPhase::Move, Screen({x, 0, 0}));
    engine.Step(kFrame);
    Send(TouchPhase::Move, Screen({4, 4, 0}));  // far off every target
    Send(TouchPhase::Up, Screen({1, 0, 0}));    // released over b
    engine.Step(kFrame);
    ASSERT_EQ(log.size(), 7u);
    for (auto& r : log) EXPECT_EQ(r.who, "a");
    EXPECT_EQ(log.front().phase, TouchPhase::Down);
    // Entry 0 is the press and entry 1 the move to -0.5, so entry 2 is the move to 0. Merging the
    // motions of a frame would lose it.
    EXPECT_EQ(log[2].at, Screen({0, 0, 0}));
    EXPECT_EQ(log.back().phase, TouchPhase::Up);
    EXPECT_EQ(log.back().at, Screen({1, 0, 0}));
}

// The centre lies inside both buttons and the world target, and the button added last wins. The
// side point is 60 px out: beyond the 45 px half-width of "Over" but within the 75 px of "Under",
// so the touch falls to the lower button.
TEST_F(TouchRouting, CanvasBeforeWorldAndTopmostFirst) {
    WorldTarget("world", {0, 0, 0});
    CanvasButton(engine.canvasRoot(), "Under", {0, 0}, {100, 100});
    CanvasButton(engine.canvasRoot(), "Over", {0, 0}, {60, 60});  // added later: on top
    Vec2 centre{270, 480};
    Send(TouchPhase::Down, centre);
    Send(TouchPhase::Up, centre);
    // Inside "Under" only (it is 100 units wide, 150 px at this scale).
    Vec2 side{270 + 60, 480};
    Send(TouchPhase::Down, side);
    Send(TouchPhase::Up, side);
    engine.Step(kFrame);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under"}));
    EXPECT_TRUE(log.empty()) << "the world never saw a touch the canvas took";
}

// The targets share one place, and the one with order 5 comes earlier in the tree. Picking by tree
// position alone would give "bottom", so this separates drawing order from tree order.
TEST_F(TouchRouting, InTheWorldTheHigherDrawingOrderWins) {
    WorldTarget("top", {0, 0, 0}, 5);
    WorldTarget("bottom", {0, 0, 0}, 1);  // later in the tree, but drawn underneath
    Send(TouchPhase::Down, Screen({0, 0, 0}));
    Send(TouchPhase::Up, Screen({0, 0, 0}));
    engine.Step(kFrame);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().who, "top");
}

// An inactive node must be passed over, not swallow the press: the touch goes on to the active
// target in the same place. With no release sent, one entry is all there should be.
TEST_F(TouchRouting, AHiddenTargetTakesNoTouch) {
    WorldTarget("lower", {0, 0, 0});
    Node* upper = WorldTarget("upper", {0, 0, 0});
    upper->SetActive(false);
    Send(TouchPhase::Down, Screen({0, 0, 0}));
    engine.Step(kFrame);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].who, "lower");
}

// The button is 90 px high around y = 480, so y = 700 is well outside. Sliding off clears the
// pressed state, and the release there must not count as a click.
TEST_F(TouchRouting, ReleasingOffAButtonDoesNotClick) {
    Node* b = CanvasButton(engine.canvasRoot(), "Btn", {0, 0}, {60, 60});
    Send(TouchPhase::Down, {270, 480});
    engine.Step(kFrame);
    EXPECT_TRUE(b->button()->pressed);
    Send(TouchPhase::Move, {270, 700});
    engine.Step(kFrame);
    EXPECT_FALSE(b->button()->pressed) << "sliding off drops the pressed look";
    Send(TouchPhase::Up, {270, 700});
    engine.Step(kFrame);
    EXPECT_TRUE(clicks.empty());
    // Even a press and release right on the button must now give no click.
    b->EditButton()->interactable = false;
    Send(TouchPhase::Down, {270, 480});
    Send(TouchPhase::Up, {270, 480});
    engine.Step(kFrame);
    EXPECT_TRUE(clicks.empty()) << "click handling switched off";
}

// The press starts on the button, and the list takes it over once the finger has moved far enough.
// The button then loses its pressed state and gets no click, while a press without such movement
// still clicks.
TEST_F(TouchRouting, AButtonInAScrollListHandsTheGestureToTheListAfterTheSlop) {
    Node* list = engine.canvasRoot().NewChild("List");
    list->EditRect() = {{0.5f, 0.5f}, {0, 0}, {300, 400}};
    list->AddScroll();
    Node* content = list->NewChild("Content");
    // The list is 400 units high and its content 1200, which leaves room for the 40-unit scroll
    // below.
    list->EditScroll()->content = content;
    list->EditScroll()->contentHeight = 1200;
    Node* entry = content->NewChild("Entry");
    entry->EditRect() = {{0.5f, 0}, {0, 50}, {300, 100}};
    entry->AddButton("ClickEntry", [this] { clicks.push_back("Entry"); });
    // The entry's centre: 50 units below the list's top edge (scale 1.5).
    Vec2 at{270, 480 - 200 * 1.5f + 50 * 1.5f};
    Send(TouchPhase::Down, at);
    Send(TouchPhase::Move, {at.x, at.y - 5 * 1.5f});  // within the slop
    engine.Step(kFrame);
    EXPECT_TRUE(entry->button()->pressed);
    EXPECT_FLOAT_EQ(list->scroll()->offset, 0.0f);
    Send(TouchPhase::Move, {at.x, at.y - 40 * 1.5f});  // past it: now a scroll
    engine.Step(kFrame);
    EXPECT_FALSE(entry->button()->pressed);
    // The offset is the full 40 units from the press point, so the distance spent inside the slop
    // is not taken off.
    EXPECT_NEAR(list->scroll()->offset, 40.0f, 1e-3f);
    Send(TouchPhase::Up, {at.x, at.y - 40 * 1.5f});
    engine.Step(kFrame);
    EXPECT_TRUE(clicks.empty());
    // A plain tap on the entry still clicks it.
    Vec2 now = engine.NodeScreenCentre(*entry);
    Send(TouchPhase::Down, now);
    Send(TouchPhase::Up, now);
    engine.Step(kFrame);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Entry"}));
}

// The engine tracks one finger whichever way the switch is set.
class OneFingerRule : public TouchRouting, public ::testing::WithParamInterface<bool> {
  protected:
    // The base SetUp goes first, for the screen and camera; the switch is then set from the
    // parameter, before any input is queued.
    void SetUp() override {
        TouchRouting::SetUp();
        engine.multiTouchEnabled = GetParam();
    }
};

// Test names must be unique and made of letters and digits, so the boolean is turned into words.
std::string SwitchName(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "MultiTouchOn" : "Off";
}

// Runs each OneFingerRule test twice, with the switch off and on, against the same expectations.
INSTANTIATE_TEST_SUITE_P(Switch, OneFingerRule, ::testing::Bool(), SwitchName);

// Finger 1 presses, moves and lifts over b while finger 0 is down, and none of it is logged. The
// three entries are finger 0's press, move and release, so entry 1 is its move to -0.5.
TEST_P(OneFingerRule, ASecondFingerIsIgnored) {
    WorldTarget("a", {-1, 0, 0});
    WorldTarget("b", {1, 0, 0});
    Send(TouchPhase::Down, Screen({-1, 0, 0}), 0);
    Send(TouchPhase::Down, Screen({1, 0, 0}), 1);
    Send(TouchPhase::Move, Screen({0, 0, 0}), 1);
    Send(TouchPhase::Up, Screen({1, 0, 0}), 1);
    Send(TouchPhase::Move, Screen({-0.5f, 0, 0}), 0);
    Send(TouchPhase::Up, Screen({-0.5f, 0, 0}), 0);
    engine.Step(kFrame);
    ASSERT_EQ(log.size(), 3u);
    for (auto& r : log) EXPECT_EQ(r.who, "a");
    EXPECT_EQ(log[1].at, Screen({-0.5f, 0, 0}));
}

// The buttons lie side by side, 30 to 210 px and 330 to 510 px across, so each press is over one
// of them. A finger that came down during another's touch is not promoted when the first one
// lifts.
TEST_P(OneFingerRule, ASecondFingerNeitherPressesAButtonNorOutlivesTheFirst) {
    Node* a = CanvasButton(engine.canvasRoot(), "A", {-100, 0}, {120, 120});
    Node* b = CanvasButton(engine.canvasRoot(), "B", {100, 0}, {120, 120});
    Vec2 atA = engine.NodeScreenCentre(*a), atB = engine.NodeScreenCentre(*b);
    Send(TouchPhase::Down, atA, 0);
    Send(TouchPhase::Down, atB, 1);
    engine.Step(kFrame);
    EXPECT_TRUE(a->button()->pressed);
    EXPECT_FALSE(b->button()->pressed) << "the second finger pressed a button";
    // The first finger lifts while the second stays down: the second was never tracked,
    // so its release clicks nothing.
    Send(TouchPhase::Up, atA, 0);
    Send(TouchPhase::Up, atB, 1);
    engine.Step(kFrame);
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
    // With no touch down, any finger starts a touch of its own.
    Send(TouchPhase::Down, atB, 1);
    Send(TouchPhase::Up, atB, 1);
    engine.Step(kFrame);
    EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));
}

// The same finger reports a second press, over b, with no release between. It is dropped, not
// passed on or treated as a new touch, so the log holds the first press and the release, both for
// a.
TEST_P(OneFingerRule, APressRepeatedBeforeItsReleaseKeepsTheFirstOwner) {
    WorldTarget("a", {-1, 0, 0});
    WorldTarget("b", {1, 0, 0});
    Send(TouchPhase::Down, Screen({-1, 0, 0}), 0);
    Send(TouchPhase::Down, Screen({1, 0, 0}), 0);
    Send(TouchPhase::Up, Screen({1, 0, 0}), 0);
    engine.Step(kFrame);
    ASSERT_EQ(log.size(), 2u);
    for (auto& r : log) EXPECT_EQ(r.who, "a");
    EXPECT_EQ(log.back().phase, TouchPhase::Up);
}

// ---- animator ------------------------------------------------------------------------

TEST(AnimatorTest, EasingsStartAtZeroAndEndAtOne) {
    // Only the ends and the clamping are checked for all curves, because OutBack passes 1 on its
    // way and has no simple bound between them.
    for (Ease e : {Ease::Linear, Ease::OutCubic, Ease::InCubic, Ease::InOutCubic, Ease::OutBack}) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_NEAR(ApplyEase(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(ApplyEase(e, 1.0f), 1.0f, 1e-6f);
        EXPECT_NEAR(ApplyEase(e, -1.0f), 0.0f, 1e-6f) << "clamped below";
        EXPECT_NEAR(ApplyEase(e, 2.0f), 1.0f, 1e-6f) << "clamped above";
    }
    // At half time the usual cubic curves are far from the middle, 0.875 going out and 0.125 going
    // in, so a swapped pair would fail here.
    EXPECT_GT(ApplyEase(Ease::OutCubic, 0.5f), 0.5f) << "out: fast then slow";
    EXPECT_LT(ApplyEase(Ease::InCubic, 0.5f), 0.5f) << "in: slow then fast";
}

// Gives a node two states that scale its child from 0.5 to 1.2 in 0.3 s and differ only in what
// happens at the end: "Pop" returns the child to rest, "Hold" leaves the last key in place.
class AnimatorFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        node = engine.CreateWorld("cell", {0, 0, 0});
        child = node->NewChild("dot");
        Animator& a = node->AddAnimator();
        auto pop = std::make_shared<Clip>();
        pop->duration = 0.3f;
        // The track names its target by the child's node name, so this string must match the name
        // given to NewChild above.
        pop->tracks.push_back({"dot",
                               Property::Scale,
                               {{0.0f, {0.5f, 0.5f, 1}}, {0.3f, {1.2f, 1.2f, 1}, Ease::Linear}}});
        a.AddState("Pop", pop);
        // A copy of the clip, not a second pointer to it: "Pop" shares ownership of the first, and
        // changing the flag there would change both states.
        auto hold = std::make_shared<Clip>(*pop);
        hold->resetAtEnd = false;
        a.AddState("Hold", hold);
    }
    // Drives the animator directly in 0.05 s slices, without engine steps. The small margin stops
    // float error in t from adding a slice: Run(0.15f) makes three updates and Run(0.4f) eight.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) node->EditAnimator()->Update(0.05f);
    }
    Engine engine;
    Node* node = nullptr;
    Node* child = nullptr;
};

TEST_F(AnimatorFixture, PlayRestartsAtTimeZero) {
    node->EditAnimator()->Play("Pop");
    EXPECT_FLOAT_EQ(child->anim().scale.x, 0.5f) << "the first key applies at once";
    Run(0.15f);
    // Halfway through the clip: 0.5 + 0.5 x (1.2 - 0.5) = 0.85.
    EXPECT_NEAR(child->anim().scale.x, 0.85f, 1e-4f);
    // Playing the state that is already running must start it over, not be ignored as no change.
    node->EditAnimator()->Play("Pop");  // the same state again
    EXPECT_FLOAT_EQ(node->animator()->time(), 0.0f);
    EXPECT_FLOAT_EQ(child->anim().scale.x, 0.5f);
    EXPECT_EQ(node->animator()->current(), "Pop");
    EXPECT_TRUE(node->animator()->playing());
}

// Both runs last 0.4 s, past the 0.3 s clip, so the end is handled inside Run. The same final key
// then gives 1.0 or 1.2 depending on resetAtEnd.
TEST_F(AnimatorFixture, AtTheEndTheClipRestsOrHoldsItsLastKey) {
    node->EditAnimator()->Play("Pop");
    Run(0.4f);
    EXPECT_FALSE(node->animator()->playing());
    EXPECT_FLOAT_EQ(child->anim().scale.x, 1.0f) << "reset to rest";
    node->EditAnimator()->Play("Hold");
    Run(0.4f);
    EXPECT_FALSE(node->animator()->playing());
    EXPECT_FLOAT_EQ(child->anim().scale.x, 1.2f) << "held";
}

// Play with an unregistered name neither starts anything nor records the name: current() stays
// empty.
TEST_F(AnimatorFixture, AnUnknownStateChangesNothing) {
    node->EditAnimator()->Play("Missing");
    EXPECT_FALSE(node->animator()->playing());
    EXPECT_EQ(node->animator()->current(), "");
}

// ---- camera and canvas ---------------------------------------------------------------

TEST(CameraTest, ScreenToWorldAndBackAreInverse) {
    struct Case {
        int w, h;
        float ortho;
        Vec2 cam;
    };
    // The cases vary the shape, the zoom and the camera position, down to a one-pixel screen, so
    // an offset or scale applied in one direction alone would show.
    for (Case c : {Case{540, 960, 5, {0, 0}}, Case{1080, 2340, 3.5f, {1.5f, -2}},
                   Case{768, 1024, 8, {0, 0}}, Case{1, 1, 1, {0, 0}}}) {
        Engine engine;
        engine.SetScreenSize(c.w, c.h);
        engine.camera.orthographicSize = c.ortho;
        engine.camera.position = c.cam;
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Vec3 centre = engine.ScreenToWorld({c.w * 0.5f, c.h * 0.5f});
        EXPECT_NEAR(centre.x, c.cam.x, 1e-4f);
        EXPECT_NEAR(centre.y, c.cam.y, 1e-4f);
        // The top edge is orthographicSize above the camera; screen y grows downwards.
        EXPECT_NEAR(engine.ScreenToWorld({c.w * 0.5f, 0}).y, c.cam.y + c.ortho, 1e-4f);
        for (Vec2 p : {Vec2{0, 0}, Vec2{c.w * 0.25f, c.h * 0.9f}, Vec2{float(c.w), float(c.h)}}) {
            Vec2 back = engine.WorldToScreen(engine.ScreenToWorld(p));
            // The tolerance is wider than for the world values because this is in pixels: the
            // float error of the round trip is multiplied by the pixels per unit.
            EXPECT_NEAR(back.x, p.x, 1e-2f);
            EXPECT_NEAR(back.y, p.y, 1e-2f);
        }
    }
}

// The scale is the smaller of width / 360 and height / 640, and the other dimension gets the extra
// units. For 768x1024 that is min(2.13, 1.6) = 1.6, giving 480x640 units; for 1080x2340 it is 3,
// giving 360x780.
TEST(CanvasTest, DesignUnitsFitThe360WidePortraitOnEveryShape) {
    struct Case {
        int w, h;
        float scale;
        Vec2 size;
    };
    for (Case c : {Case{540, 960, 1.5f, {360, 640}}, Case{1080, 2340, 3.0f, {360, 780}},
                   Case{768, 1024, 1.6f, {480, 640}}}) {
        Engine engine;
        engine.SetScreenSize(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(engine.CanvasScale(), c.scale, 1e-5f);
        EXPECT_NEAR(engine.CanvasSize().x, c.size.x, 1e-3f);
        EXPECT_NEAR(engine.CanvasSize().y, c.size.y, 1e-3f);
        // A node anchored to the bottom edge sits on it, whatever the shape.
        Node* bar = engine.canvasRoot().NewChild("bar");
        // Anchored to the bottom edge and raised by 24, half its height of 48, so its lower edge
        // falls exactly on the anchor.
        bar->EditRect() = {{0.5f, 1.0f}, {0, -24}, {360, 48}};
        Vec2 centre, size;
        engine.CanvasRect(*bar, centre, size);
        EXPECT_NEAR(centre.y + size.y * 0.5f, static_cast<float>(c.h), 1e-3f);
        EXPECT_NEAR(size.x, 360 * c.scale, 1e-3f);
    }
}

// Counts the notices it is told.
class Notices : public Behaviour {
  public:
    const char* TypeName() const override { return "Notices"; }
    void OnCanvasResized() override { ++resized; }
    void OnStyleTableChanged() override { ++looks; }
    int resized = 0, looks = 0;
};

// One tree is laid out once and then carried through a series of window sizes. Each round checks
// the resize notice, the stretched rectangles against the column, and the scroll range.
TEST(CanvasTest, StretchingNodesKeepToTheirParentAtEveryShapeAndTheResizeIsToldOnce) {
    Engine engine;
    engine.SetScreenSize(540, 960);
    Node* panel = engine.canvasRoot().NewChild("panel");
    panel->EditRect() = RectLayout::Fill();
    Node* list = panel->NewChild("list");
    // As the checks below show, the numbers are the top margin, the bottom margin and the width,
    // in canvas units; the height is whatever the parent leaves.
    list->EditRect() = RectLayout::Between(80, 96, 328);
    list->AddScroll().content = list->NewChild("content");
    list->EditScroll()->contentHeight = 1000;
    Node* strip = panel->NewChild("strip");  // full width, fixed height, at the top
    // The width of 0 is made up by stretching to the parent. The centre at 25 with a height of 50
    // puts the top edge at 0.
    strip->EditRect() = {{0.5f, 0.0f}, {0, 25}, {0, 50}};
    strip->EditRect().stretch.x = true;
    auto* told = panel->AddBehaviour<Notices>();
    engine.AwakePending();
    engine.Step(1.0 / 60);
    EXPECT_EQ(told->resized, 0) << "no change of size yet";
    // Starts at the far end of the list, so that a smaller range must pull the offset back. The
    // list is 640 - 176 = 464 units high here and 780 - 176 = 604 at 1080x2340, so 1000 units of
    // content leave 536 to scroll at first and then 396.
    list->EditScroll()->offset = list->scroll()->MaxOffset();

    struct Shape {
        int w, h;
    };
    int changes = 0;
    // The repeated 1920x1080 is deliberate: setting the same size again must bring no notice, so
    // these six entries make five changes.
    for (Shape s : {Shape{1080, 2340}, Shape{1920, 1080}, Shape{1920, 1080}, Shape{640, 360},
                    Shape{540, 960}, Shape{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // Any new window size is told, the canvas's size in units kept or not (540x960 and
        // 1080x1920 share one): what measures in pixels must hear of it.
        if (s.w != engine.screenWidth() || s.h != engine.screenHeight()) ++changes;
        engine.SetScreenSize(s.w, s.h);
        engine.Step(1.0 / 60);
        // The second step would expose a notice that is sent again on later frames.
        engine.Step(1.0 / 60);
        EXPECT_EQ(told->resized, changes) << "told once per change of size, at the next step";

        const float k = engine.CanvasScale();
        const ScreenRect col = engine.Column();
        const ScreenRect p = engine.NodeScreenRect(*panel);
        EXPECT_NEAR(p.x, col.x, 1e-3f);
        EXPECT_NEAR(p.w, col.w, 1e-3f);
        EXPECT_NEAR(p.h, col.h, 1e-3f);
        const ScreenRect l = engine.NodeScreenRect(*list);
        EXPECT_NEAR(l.y, 80 * k, 1e-3f);
        EXPECT_NEAR(l.y + l.h, col.h - 96 * k, 1e-3f);
        EXPECT_NEAR(l.w, 328 * k, 1e-3f);
        // FrameSize is in canvas units and the screen rectangle in pixels, hence the factor k.
        EXPECT_NEAR(list->FrameSize().y * k, l.h, 1e-3f)
            << "the list scrolls in its laid-out height";
        EXPECT_LE(list->scroll()->offset, list->scroll()->MaxOffset())
            << "a shorter list keeps its scroll in range";
        const ScreenRect t = engine.NodeScreenRect(*strip);
        EXPECT_NEAR(t.x, col.x, 1e-3f);
        EXPECT_NEAR(t.w, col.w, 1e-3f);
        EXPECT_NEAR(t.y, 0, 1e-3f);
        EXPECT_NEAR(t.h, 50 * k, 1e-3f);
    }
    // Margins larger than the parent leave the node empty, never negative.
    Node* squeezed = panel->NewChild("squeezed");
    // The canvas is 640 units high at the last shape, so margins of 400 + 400 would leave -160;
    // the height is held at 0.
    squeezed->EditRect() = RectLayout::Between(400, 400, 100);
    EXPECT_EQ(squeezed->FrameSize().y, 0);
    EXPECT_EQ(engine.NodeScreenRect(*squeezed).h, 0);
    EXPECT_EQ(told->looks, 0);
    const StyleTable table{"probe"};
    // No step follows: unlike a resize, which waits for the next step, this notice arrives during
    // the call.
    engine.SetStyleTable(&table);
    EXPECT_EQ(told->looks, 1) << "a new theme is told as it is set";
}

// When the window is wider than 3:4, the column is three quarters of its height and centred: at
// 1280x800 it is 600 wide and starts at (1280 - 600) / 2 = 340. A window of exactly 3:4, such as
// 768x1024, is used whole.
TEST(CanvasTest, WideWindowsPlayInACentredPortraitColumn) {
    struct Case {
        int w, h;
        ScreenRect column;
    };
    for (Case c : {Case{540, 960, {0, 0, 540, 960}}, Case{768, 1024, {0, 0, 768, 1024}},
                   Case{800, 800, {100, 0, 600, 800}}, Case{1280, 800, {340, 0, 600, 800}},
                   Case{1001, 800, {200, 0, 600, 800}}}) {
        Engine engine;
        engine.SetScreenSize(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const ScreenRect col = engine.Column();
        EXPECT_EQ(col.x, c.column.x);
        EXPECT_EQ(col.w, c.column.w);
        EXPECT_EQ(col.h, c.column.h);
        EXPECT_EQ(engine.letterboxed(), c.column.w < static_cast<float>(c.w));
        // The canvas is the column: its edges are the column's, its design width the
        // column's, and the camera looks at the column's centre.
        EXPECT_NEAR(engine.CanvasSize().x * engine.CanvasScale(), col.w, 1e-3f);
        Node* left = engine.canvasRoot().NewChild("left");
        // Anchored to the left edge and moved in by half its width, so its left side is the
        // canvas's own left edge.
        left->EditRect() = {{0, 0.5f}, {24, 0}, {48, 48}};
        EXPECT_NEAR(engine.NodeScreenRect(*left).x, col.x, 1e-3f);
        engine.camera.orthographicSize = 5;
        // In the 1001-wide case the column's centre is 500 while the window's is 500.5, so this
        // tells the two apart.
        EXPECT_NEAR(engine.ScreenToWorld({col.x + col.w * 0.5f, c.h * 0.5f}).x, 0, 1e-4f);
        EXPECT_NEAR(engine.WorldToScreen({0, 0, 0}).x, col.x + col.w * 0.5f, 1e-3f);
    }
}

TEST(CanvasTest, OutsideTheColumnNothingDrawsAndNothingTakesATouch) {
    Engine engine;
    engine.SetScreenSize(1280, 800);  // the column is x 340 to 940
    int clicks = 0;
    // A full-canvas cover that takes touches, and a picture sliding past the column's edge.
    Node* cover = engine.canvasRoot().NewChild("cover");
    cover->EditRect().size = engine.CanvasSize();
    cover->AddButton("ClickCover", [&] { ++clicks; });
    Node* sliding = engine.canvasRoot().NewChild("sliding");
    // Centred on the column's left edge. At a scale of 1.25 it is 250 px wide and spans 215 to
    // 465, so part of it lies outside and must be clipped.
    sliding->EditRect() = {{0, 0.5f}, {0, 0}, {200, 50}};
    sliding->AddSprite(Picture::MakeCircle(), {1, 1}, Color{0, 0, 0, 255}, 0);
    engine.CreateWorld("dot", {0, 0, 0})
        ->AddSprite(Picture::MakeCircle(), {40, 1}, Color{0, 0, 0, 255}, 0);
    engine.AwakePending();
    // 339 and 941 are each one pixel beyond the column's edges; the other two are deep in the side
    // bands.
    for (float x : {100.0f, 339.0f, 941.0f, 1200.0f}) {
        // DispatchInput delivers the event at once, so clicks can be checked without a step.
        engine.DispatchInput({TouchPhase::Down, {x, 400}});
        engine.DispatchInput({TouchPhase::Up, {x, 400}});
    }
    EXPECT_EQ(clicks, 0) << "a press in the side bands reaches nothing";
    engine.DispatchInput({TouchPhase::Down, {640, 400}});
    engine.DispatchInput({TouchPhase::Up, {640, 400}});
    EXPECT_EQ(clicks, 1);
    const DrawList list = engine.BuildDrawList();
    // The cover has a button but no sprite, so the items are the sliding picture and the world
    // dot. Both must carry the column as their clip, canvas and world alike.
    ASSERT_EQ(list.items.size(), 2u);
    for (const DrawItem& d : list.items) {
        EXPECT_TRUE(d.clip);
        EXPECT_EQ(d.clipMin.x, 340.0f);
        EXPECT_EQ(d.clipMax.x, 940.0f);
    }
}

// The backdrop flag widens the node's own fill to the window and lifts its clip to match, but
// leaves the layout of its children alone: they are still placed and clipped by the column.
TEST(CanvasTest, ABackdropReachesPastTheColumnAndItsContentsStayInIt) {
    Engine engine;
    engine.SetScreenSize(1280, 800);  // the column is x 340 to 940
    Node* cover = engine.canvasRoot().NewChild("cover");
    cover->EditRect().size = engine.CanvasSize();
    cover->SetBackdrop(true);
    cover->AddSprite(Picture::MakeRoundRect(0), {1, 1}, Color{0, 0, 0, 128}, 0);
    Node* card = cover->NewChild("card");
    // Its centre is 100 units from the left and its width 200, so its left edge falls on the
    // column's edge at 340.
    card->EditRect() = {{0, 0.5f}, {100, 0}, {200, 200}};
    card->AddSprite(Picture::MakeRoundRect(0), {1, 1}, Color{255, 255, 255, 255}, 0);
    engine.AwakePending();
    DrawList list = engine.BuildDrawList();
    ASSERT_EQ(list.items.size(), 2u);
    // The parent is drawn before its child, so item 0 is the cover and item 1 the card. Corners 0
    // and 1 are the top left and top right, and corner 2 lies on the bottom edge.
    const DrawItem& fill = list.items[0];
    EXPECT_EQ(fill.corners[0].x, 0.0f);
    EXPECT_EQ(fill.corners[1].x, 1280.0f);
    EXPECT_EQ(fill.corners[0].y, 0.0f);
    EXPECT_EQ(fill.corners[2].y, 800.0f);
    EXPECT_EQ(fill.clipMin.x, 0.0f);
    EXPECT_EQ(fill.clipMax.x, 1280.0f);
    const DrawItem& inside = list.items[1];
    EXPECT_EQ(inside.corners[0].x, 340.0f);  // laid out from the column's left edge
    EXPECT_EQ(inside.clipMin.x, 340.0f);
    // Slid aside by an animation, the whole widened fill moves with it.
    cover->EditAnim().offset = {100, 0};
    // Replacing the list ends the life of the items that fill and inside refer to, so the checks
    // from here on index the new list. The 100-unit slide at a scale of 1.25 moves the left edge
    // from 0 to 125 px.
    list = engine.BuildDrawList();
    EXPECT_NEAR(list.items[0].corners[0].x, 100 * engine.CanvasScale(), 1e-3f);
    // In a portrait window there is nothing beside the column to reach.
    engine.SetScreenSize(540, 960);
    cover->EditAnim().offset = {0, 0};
    // The size was set as plain numbers for the earlier canvas, 480x640 units, so it has to be set
    // again for the 360x640 one.
    cover->EditRect().size = engine.CanvasSize();
    list = engine.BuildDrawList();
    EXPECT_EQ(list.items[0].corners[1].x, 540.0f);
    EXPECT_FALSE(list.items[0].clip);
}

// Both zero and a negative size become 1, which keeps the canvas scale above zero and usable as a
// divisor.
TEST(CanvasTest, ZeroScreenSizeIsRaisedToOnePixel) {
    Engine engine;
    engine.SetScreenSize(0, -5);
    EXPECT_EQ(engine.screenWidth(), 1);
    EXPECT_EQ(engine.screenHeight(), 1);
    EXPECT_GT(engine.CanvasScale(), 0.0f);
}

}  // namespace
