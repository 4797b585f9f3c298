#pragma once
// The 2D layer's hub: it owns the scene tree, the scheduler of delayed calls, the input
// router and the canvas layout, steps them in order each frame, and holds the camera and
// canvas metrics and the platform services. Nodes and behaviours reach their engine
// through their tree (`Node::engine()`); there may be more than one.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/change_sink.h"
#include "engine/draw_list.h"
#include "engine/input_router.h"
#include "engine/layout.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/scene_tree.h"
#include "engine/scheduler.h"
#include "engine/services.h"
#include "engine/viewport.h"

namespace engine {

class Log;
class Store;
class LocalClock;
class Settings;

// Platform services of the running backend. Not owned.
struct Platform {
    Log* log = nullptr;
    Store* store = nullptr;
    LocalClock* clock = nullptr;
    AudioService* audio = nullptr;
    VibrationService* vibration = nullptr;
    UrlService* url = nullptr;
    ShareService* share = nullptr;  // none: Share keeps the line to itself
    AnalyticsService* analytics = nullptr;
    AdService* ads = nullptr;            // none until a backend provides one
    const Settings* settings = nullptr;  // settings.txt of the data folder
    // The system's own preferences where the platform tells them: 1 yes, 0 no, -1 unknown
    // (a desktop window has no such query; a browser answers from its media queries).
    int prefersDarkTheme = -1;
    int prefersReducedMotion = -1;
};

class Engine final : public ChangeSink, private TouchSource {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Platform platform;

    // ---- scenes -------------------------------------------------------------------
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(int buildIndex, SceneBuilder builder);
    // Replaces the current scene at the end of the current step (or at once before the
    // first step). Nodes kept with `KeepAcrossScenes` survive.
    void LoadScene(int buildIndex);
    int sceneIndex() const { return tree_.index(); }
    Node& worldRoot() { return tree_.world(); }
    Node& canvasRoot() { return tree_.canvas(); }
    const Node& worldRoot() const { return tree_.world(); }
    const Node& canvasRoot() const { return tree_.canvas(); }
    void KeepAcrossScenes(Node* node);
    // Destroyed at the end of the current step; inactive and unreachable at once.
    void Destroy(Node* node);
    // Makes a world node under the world root.
    Node* CreateWorld(const std::string& name, Vec3 position);
    // "Made from a template": a template builds a fresh node tree under `parent` and
    // returns its root; the new behaviours are woken (Awake) before this returns.
    using Template = std::function<Node*(Node& parent)>;
    Node* Instantiate(const Template& make, Vec3 position, Node* parent = nullptr);
    // Wakes behaviours added since the last call (scene builders end with this).
    void AwakePending();

    // ---- time -----------------------------------------------------------------------
    // Runs one frame of `dt` seconds: queued input (each event delivered on its own),
    // behaviour starts and updates, delayed calls that fell due, animations, clean-up.
    void Step(double dt);
    double time() const { return time_; }
    uint64_t frame() const { return frame_; }
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    // The app-quit notification to every behaviour.
    void NotifyAppQuit();

    // ---- delayed calls ----------------------------------------------------------------
    void Invoke(Behaviour* target, const std::string& method, float delaySeconds);
    size_t pendingCalls() const { return scheduler_.pending(); }
    // Game time at which the earliest waiting call falls due; infinity when none waits.
    double NextCallDue() const;

    // ---- resting: a window that sleeps while nothing changes ---------------------------
    // Work for the next step regardless of the clock: queued touches, behaviours to
    // start, a scene to load, or something marked changed (`changed()`).
    bool HasPendingWork() const {
        return input_.queued() || tree_.startsWaiting() || tree_.loadRequested() || dirty_;
    }
    // Game time passing without a step, while nothing runs and no call falls due: the
    // clock catches up with the sleep of a window that had nothing to do.
    void Rest(double seconds) { time_ += seconds > 0 ? seconds : 0; }

    // ---- input -------------------------------------------------------------------------
    void PushInput(const InputEvent& e);
    // The game's one-finger switch (the board's cells turn it off). The engine tracks one
    // touch either way: buttons and lists follow a single pointer, so while a touch is
    // down every other finger is ignored, and that finger's drags and release too.
    bool multiTouchEnabled = true;
    // The player asked for less motion: animation states play their fades and settle their
    // movement, scaling and turning at once (see Animator::Play).
    bool reducedMotion = false;
    // Dispatches a single event now (the script driver, tests and the keys' touches).
    void DispatchInput(const InputEvent& e);
    // Presses by a real finger so far (the keys' finger, `kKeyFinger`, is not counted).
    uint64_t fingerPresses() const { return input_.fingerPresses(); }
    bool keyFingerDown() const { return input_.keyFingerDown(); }

    // ---- touch audit (harnesses, tests) --------------------------------------------------
    // Told, as it happens, which node took each press (null: nobody, or a blocker) and
    // which button each click went to, so a harness can check who takes touches.
    using TouchRoute = engine::TouchRoute;
    std::function<void(const TouchRoute&)> touchObserver;
    // Told each animation state as it starts playing (the script driver records them).
    std::function<void(const Node&, const std::string& state)> animationObserver;
    // The topmost shown canvas node that takes touches and fills the whole screen (a
    // cover: a menu panel, a dialog's backdrop, an advert); null when none is shown. In a
    // window wider than the portrait column, filling the column is enough: nothing outside
    // it takes a touch.
    const Node* TopCover() const;
    // The node a press at `screenPx` would go to now: a button, a scrolling list or a
    // touch receiver; null for nobody or a blocker.
    const Node* TouchTargetAt(Vec2 screenPx) const;
    // Whether `node` lies beneath `cover`: a world node, or a canvas node drawn before the
    // cover that is not inside it.
    bool IsBeneath(const Node& node, const Node& cover) const;

    // ---- camera and canvas -------------------------------------------------------------
    // The game is a portrait game: in a window wider than 3:4 (square, landscape) it plays
    // in a centred column of that shape, the full height of the window, and the rest is
    // background. The canvas and the camera both live in the column, so screens and the
    // board are laid out as on a phone; touches and drawing stay in window pixels.
    static constexpr float kWidestColumn = Viewport::kWidestColumn;  // width over height
    Camera camera;
    // The window, the column, the camera and the canvas as they are now: the value the
    // parts do their screen maths with.
    Viewport viewport() const {
        return Viewport{camera, screenW_, screenH_, columnLeft_, columnW_};
    }
    // A change of the canvas's size, or of where its pixels fall, is told to every behaviour
    // once, at the start of the next step (`Behaviour::OnCanvasResized`), and each list's
    // scroll is kept in range.
    void SetScreenSize(int widthPx, int heightPx);
    int screenWidth() const { return screenW_; }  // the window
    int screenHeight() const { return screenH_; }
    ScreenRect Column() const { return {columnLeft_, 0, columnW_, static_cast<float>(screenH_)}; }
    float columnWidth() const { return columnW_; }
    bool letterboxed() const { return columnW_ < static_cast<float>(screenW_); }
    Vec3 ScreenToWorld(Vec2 screenPx) const;
    Vec2 WorldToScreen(Vec3 world) const;
    float PixelsPerWorldUnit() const;
    // Canvas: design units of a 360-unit-wide portrait phone, scaled to the column.
    static constexpr float kDesignWidth = Viewport::kDesignWidth;
    static constexpr float kDesignHeight = Viewport::kDesignHeight;
    float CanvasScale() const;  // pixels per design unit
    Vec2 CanvasSize() const;    // the whole column in design units
    // Rect of a canvas node in screen pixels: centre and size (with scale applied).
    void CanvasRect(const Node& node, Vec2& centrePx, Vec2& sizePx) const;
    Vec2 NodeScreenCentre(const Node& node) const;
    // Where a node is on the screen: a canvas node's laid-out rect, a world node's sprite
    // (or touch area) as an upright box; nothing drawn gives an empty rect at its centre.
    ScreenRect NodeScreenRect(const Node& node) const;

    // ---- drawing -----------------------------------------------------------------------
    DrawList BuildDrawList() const;
    Color clearColor{0, 0, 0, 255};
    // The theme in use: every tagged part of the world and the canvas is painted from it
    // (and the clear colour from its surface); parts that join the tree later are painted
    // as they join. Null: parts keep the colours they were given. Not owned.
    const StyleTable* styleTable() const { return styleTable_; }
    void SetStyleTable(const StyleTable* table);

    // Something changed since the app last cleared it (input, a delayed call run, an
    // animation, a setter, a scene change): the window steps and draws again. The app
    // clears it before each step; a step that sets nothing and changes nothing on screen
    // lets the window sleep.
    bool changed() const { return dirty_; }
    // A change also makes the canvas be laid out afresh before anyone reads it again.
    void MarkChanged() override {
        dirty_ = true;
        layoutStale_ = true;
    }
    void ClearChanged() { dirty_ = false; }

    // ---- lookup (script driver, tests) --------------------------------------------------
    // Member name lookup among nodes shown on screen.
    Node* FindShownMember(const std::string& path) const;
    std::vector<Node*> ShownMembers() const;
    std::vector<Node*> AllBehaviourNodes() const;
    void ForEachNode(const std::function<void(Node&)>& fn) const;

    // Internal hooks.
    void OnAnimationPlayed(const Node& node, const std::string& state);
    void OnBehaviourAdded(Behaviour* b);
    // A subtree joined this engine's tree from outside it: what it holds that has not
    // been woken or started yet is, as if it had been added here.
    void OnSubtreeAttached(Node& subtree);

  private:
    // The canvas laid out once for everything that reads it (the draw list, the hit test,
    // the touch audit) until a change is marked or a step runs.
    const Layout& CanvasLayout() const override;
    Viewport CurrentViewport() const override { return viewport(); }
    const Node& WorldOfTouches() const override { return tree_.world(); }
    void Routed(const TouchRoute& route) const override {
        if (touchObserver) touchObserver(route);
    }

    // Each woken behaviour of both trees, told `notice` in tree order.
    void Tell(void (Behaviour::*notice)());

    bool dirty_ = true;
    bool resized_ = false;                // the canvas changed size since the last step began
    std::set<std::string> unknownCalls_;  // delayed calls by a name never registered, told
    const StyleTable* styleTable_ = nullptr;
    double time_ = 0;
    uint64_t frame_ = 0;
    bool quitRequested_ = false;
    int screenW_ = 540, screenH_ = 960;
    float columnLeft_ = 0, columnW_ = 540;

    Scheduler scheduler_;
    InputRouter input_{*this, *this};
    mutable Layout layout_;
    mutable bool layoutStale_ = true;
    // Last, so the tree goes first: a behaviour's destructor may still use the rest.
    SceneTree tree_{*this};
};

}  // namespace engine
