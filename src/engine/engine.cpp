/*
 * Runs the frame and ties together the scene tree, the scheduler, the input router and the canvas
 * layout, handing many calls straight on to them. Step fixes the order within a frame: resize
 * notices, starts, queued input, updates, due calls, animations, clean-up, then a requested scene
 * swap. The draw list and the cover query read one cached layout, which a marked change or a step
 * makes stale and the next reader runs again. Screen maths uses a Viewport built afresh from the
 * camera and the sizes SetScreenSize stored.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/touch_audit.h"

namespace engine {

Engine::Engine() {
    // Every node below the roots reaches this engine through them.
    tree_.world().BindAsRootOf(this);
    tree_.canvas().BindAsRootOf(this);
}

// Waiting calls are dropped first, so none is left when the behaviours they target are torn down.
Engine::~Engine() {
    // Tear the trees down while this engine is whole: destructors of behaviours may look
    // at it.
    scheduler_.Clear();
    tree_.TearDown();
}

// ---- scenes ----------------------------------------------------------------------------

void Engine::RegisterScene(int buildIndex, SceneBuilder builder) {
    tree_.Register(buildIndex, [this, builder = std::move(builder)] { builder(*this); });
}

void Engine::LoadScene(int buildIndex) {
    tree_.RequestLoad(buildIndex);
    // Swaps at once only while no scene has an index yet and no step has run. Otherwise the
    // request waits for the end of Step, so a scene is not replaced under a behaviour that is
    // still running.
    if (tree_.index() < 0 && frame_ == 0) tree_.SwapScene();
}

void Engine::KeepAcrossScenes(Node* node) {
    tree_.Keep(node);
}

void Engine::Destroy(Node* node) {
    tree_.Destroy(node);
}

Node* Engine::CreateWorld(const std::string& name, Vec3 position) {
    Node* n = worldRoot().NewChild(name);
    n->SetPosition(position);
    return n;
}

void Engine::OnBehaviourAdded(Behaviour* b) {
    tree_.OnBehaviourAdded(b);
}

// Adoption comes first and happens with or without a theme. Painting then covers the whole
// subtree, inactive nodes included, so a part shown later already has its colours.
void Engine::OnSubtreeAttached(Node& subtree) {
    tree_.Adopt(subtree);
    if (!styleTable_) return;
    std::function<void(Node&)> paint = [&](Node& n) {
        Paint(n, *styleTable_);
        for (auto& c : n.children()) paint(*c);
    };
    paint(subtree);
}

// The table is kept by pointer and read again whenever a subtree joins, so it must outlive its use
// here. Null only stops later painting: nodes and the clear colour keep what they have, and nobody
// is told. With a table, painting comes before the notice, so behaviours hear of it when the new
// colours are in place.
void Engine::SetStyleTable(const StyleTable* table) {
    styleTable_ = table;
    if (!table) return;
    clearColor = table->At(Role::Surface).fill;
    ForEachNode([&](Node& n) { Paint(n, *table); });
    MarkChanged();
    Tell(&Behaviour::OnStyleTableChanged);
}

void Engine::Tell(void (Behaviour::*notice)()) {
    // Gathered first: a notice may add nodes or destroy them.
    std::vector<std::pair<std::weak_ptr<Node>, Behaviour*>> told;
    ForEachNode([&](Node& n) {
        for (auto& b : n.behaviours())
            if (b->awoken) told.emplace_back(n.Weak(), b.get());
    });
    for (auto& [node, b] : told) {
        // The raw behaviour pointer is good only while its node lives. The lock proves that, and
        // holds the node through a notice that might destroy it.
        auto alive = node.lock();
        if (alive && !alive->destroyed()) (b->*notice)();
    }
}

void Engine::AwakePending() {
    tree_.AwakePending();
}

Node* Engine::Instantiate(const Template& make, Vec3 position, Node* parent) {
    Node* n = make(parent ? *parent : worldRoot());
    if (!n) return nullptr;
    // Set before the behaviours wake, so Awake already sees the final position. It replaces any
    // position the template gave its root.
    n->SetPosition(position);
    AwakePending();
    MarkChanged();
    return n;
}

// ---- time ------------------------------------------------------------------------------

void Engine::Step(double dt) {
    // Counted before anything runs, so a LoadScene made during the first step sees frame 1 and
    // waits for the end of the step.
    ++frame_;
    // A step may change what is not marked (a behaviour's update writing a rect): the
    // canvas is laid out afresh for the queries of and after each step.
    layoutStale_ = true;
    // The flag is cleared before the notice, so a resize made while behaviours are being told is
    // announced in the next step. Lists are brought into range first: an offset of 300 where the
    // new maximum is 200 becomes 200 before any behaviour reads it.
    if (resized_) {
        resized_ = false;
        ForEachNode([](Node& n) {
            const ScrollList* list = n.scroll();
            if (!list) return;
            const float offset = std::clamp(list->offset, 0.0f, list->MaxOffset());
            if (offset != list->offset) n.EditScroll()->offset = offset;
        });
        Tell(&Behaviour::OnCanvasResized);
    }
    // Behaviours made last frame start at the time they were made, so a delayed call
    // from Start counts from there.
    tree_.StartNew();
    time_ += dt;
    input_.DeliverQueued();
    // Starts what the input handlers have just made, so it has started before its first update.
    tree_.StartNew();
    tree_.Update(static_cast<float>(dt));
    if (scheduler_.RunDue(time_)) MarkChanged();
    tree_.Animate(static_cast<float>(dt));
    // Destroyed nodes go only now, after input, updates, due calls and animations have run, and
    // before a new scene comes in.
    tree_.Sweep();
    if (tree_.loadRequested()) tree_.SwapScene();
    // Lets the behaviours of a newly swapped scene start before this frame is drawn.
    tree_.StartNew();
    // Set again because a query during the step may have laid the canvas out and cleared the flag
    // before later changes.
    layoutStale_ = true;
}

// Unlike Tell, this does not ask whether a behaviour has been woken.
void Engine::NotifyAppQuit() {
    ForEachNode([](Node& n) {
        for (auto& b : n.behaviours()) b->OnAppQuit();
    });
}

// ---- delayed calls ---------------------------------------------------------------------

void Engine::Invoke(Behaviour* target, const std::string& method, float delaySeconds) {
    // A name nobody registered is a slip in the caller: say so where it happens, once per
    // class and name (it still waits, in case the method is registered before it is due).
    if (target && !target->HasMethod(method) && platform.log &&
        unknownCalls_.insert(std::string(target->TypeName()) + "." + method).second)
        platform.log->Write("Invoke: " + std::string(target->TypeName()) + " has no method \"" +
                            method + "\"");
    // Due times are in game time, and a negative delay counts as none: at time 2.0 a delay of 0.5
    // falls due at 2.5, and one of -1 at 2.0.
    scheduler_.Schedule(target, method, time_ + std::max(0.0f, delaySeconds));
}

double Engine::NextCallDue() const {
    return scheduler_.NextDue();
}

// ---- input -----------------------------------------------------------------------------

void Engine::PushInput(const InputEvent& e) {
    // Only queues the event; the next Step delivers it, after its time has moved on.
    input_.Push(e);
}

void Engine::DispatchInput(const InputEvent& e) {
    input_.Dispatch(e);
}

// ---- camera and canvas -----------------------------------------------------------------

void Engine::SetScreenSize(int widthPx, int heightPx) {
    const Viewport v = Viewport::OfScreen(widthPx, heightPx, camera);
    // The canvas can keep its size in units while its pixels move (a 3:4 tablet and the 3:4
    // column of a landscape window): what measures in pixels must hear of that too.
    const bool moved = v.screenW != screenW_ || v.screenH != screenH_ || v.columnW != columnW_ ||
                       v.columnLeft != columnLeft_;
    // Must be read before the fields below change, since CanvasSize works from them.
    const Vec2 before = CanvasSize();
    screenW_ = v.screenW;
    screenH_ = v.screenH;
    columnW_ = v.columnW;
    columnLeft_ = v.columnLeft;
    // Several changes between two steps raise one notice, and setting the same size again raises
    // none, though it still asks for a new frame.
    if (moved || !(CanvasSize() == before)) resized_ = true;
    MarkChanged();
}

float Engine::PixelsPerWorldUnit() const {
    return viewport().PixelsPerWorldUnit();
}

Vec3 Engine::ScreenToWorld(Vec2 s) const {
    return viewport().ScreenToWorld(s);
}

Vec2 Engine::WorldToScreen(Vec3 w) const {
    return viewport().WorldToScreen(w);
}

float Engine::CanvasScale() const {
    return viewport().CanvasScale();
}

Vec2 Engine::CanvasSize() const {
    return viewport().CanvasSize();
}

// The reference is to the one cached layout, which is run again in place, so its contents should
// not be relied on after a change or a step.
const Layout& Engine::CanvasLayout() const {
    if (layoutStale_) {
        layout_.Run(tree_.canvas(), viewport());
        layoutStale_ = false;
    }
    return layout_;
}

void Engine::CanvasRect(const Node& node, Vec2& centre, Vec2& size) const {
    // Worked out for this node directly, without running or reading the cached layout.
    Layout::RectOf(viewport(), tree_.canvas(), node, centre, size);
}

// ---- drawing and the touch audit ----------------------------------------------------------

DrawList Engine::BuildDrawList() const {
    // The engine:: prefix is needed because the member of the same name hides the free function;
    // the same holds for TopCover and IsBeneath.
    return engine::BuildDrawList(tree_.world(), tree_.canvas(), CanvasLayout(), viewport(),
                                 clearColor);
}

const Node* Engine::TopCover() const {
    return engine::TopCover(CanvasLayout(), viewport());
}

const Node* Engine::TouchTargetAt(Vec2 screenPx) const {
    return input_.HitTest(screenPx, nullptr);
}

bool Engine::IsBeneath(const Node& node, const Node& cover) const {
    return engine::IsBeneath(tree_.canvas(), node, cover);
}

Vec2 Engine::NodeScreenCentre(const Node& node) const {
    if (node.space() == Space::Canvas) {
        Vec2 c, s;
        CanvasRect(node, c, s);
        return c;
    }
    return WorldToScreen(node.LocalToWorld({0, 0, 0}));
}

// A world node's box comes from its sprite if it has a picture, else from its touch area. With
// neither, the half size stays 0 and all corners meet at the centre, giving an empty rect.
ScreenRect Engine::NodeScreenRect(const Node& node) const {
    if (node.space() == Space::Canvas) {
        Vec2 c, s;
        CanvasRect(node, c, s);
        return {c.x - s.x * 0.5f, c.y - s.y * 0.5f, s.x, s.y};
    }
    Vec2 half{0, 0};
    if (node.sprite() && node.sprite()->picture)
        half = node.sprite()->size * 0.5f;
    else if (node.takesTouches())
        half = node.hitSize() * 0.5f;
    const Vec3 corners[4] = {
        node.LocalToWorld({-half.x, half.y, 0}), node.LocalToWorld({half.x, half.y, 0}),
        node.LocalToWorld({half.x, -half.y, 0}), node.LocalToWorld({-half.x, -half.y, 0})};
    // Takes the extremes of the four projected corners, so a turned node gets the upright box
    // around it: a 1 unit square turned by 45 degrees at 100 pixels per unit is about 141 pixels
    // wide.
    Vec2 lo = WorldToScreen(corners[0]), hi = lo;
    for (const Vec3& w : corners) {
        const Vec2 p = WorldToScreen(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// ---- lookup ----------------------------------------------------------------------------

void Engine::ForEachNode(const std::function<void(Node&)>& fn) const {
    tree_.ForEachNode(fn);
}

std::vector<Node*> Engine::ShownMembers() const {
    std::vector<Node*> out;
    ForEachNode([&](Node& n) {
        if (!n.member.empty() && n.ActiveInHierarchy()) out.push_back(&n);
    });
    return out;
}

// A member path beats a button's handler name even when the button comes earlier in the walk, so
// the handler match is only remembered until the end. Within each kind the first match wins, and
// hidden nodes are passed over.
Node* Engine::FindShownMember(const std::string& path) const {
    Node* byHandler = nullptr;
    Node* found = nullptr;
    ForEachNode([&](Node& n) {
        // The walk cannot be stopped from here, so the remaining nodes are skipped one by one once
        // a member is found.
        if (found || !n.ActiveInHierarchy()) return;
        if (!n.member.empty() && n.MemberPath() == path)
            found = &n;
        else if (!byHandler && n.button() && n.button()->handlerName == path)
            byHandler = &n;
    });
    return found ? found : byHandler;
}

// Inactive nodes are not filtered out here, as they are in ShownMembers.
std::vector<Node*> Engine::AllBehaviourNodes() const {
    std::vector<Node*> out;
    ForEachNode([&](Node& n) {
        if (!n.behaviours().empty()) out.push_back(&n);
    });
    return out;
}

void Engine::OnAnimationPlayed(const Node& node, const std::string& state) {
    // The observer is optional, and calling an empty std::function would throw.
    if (animationObserver) animationObserver(node, state);
}

}  // namespace engine
