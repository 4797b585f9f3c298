#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/animator.h"

namespace engine {

namespace {
Engine* gEngine = nullptr;
constexpr double kTimeEpsilon = 1e-6;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// A press inside a list becomes a scroll once the finger has moved this far (units).
constexpr float kScrollSlop = 10.0f;

// The part of the screen a node may draw and take touches in: everything, or the
// viewports of the scrolling lists around it, intersected.
struct ClipRect {
    bool on = false;
    Vec2 min, max;

    bool Contains(Vec2 p) const {
        return !on || (p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y);
    }
    // Narrowed to a list's rect, given by its centre and size in pixels.
    ClipRect Within(Vec2 centre, Vec2 size) const {
        Vec2 lo{centre.x - size.x * 0.5f, centre.y - size.y * 0.5f};
        Vec2 hi{centre.x + size.x * 0.5f, centre.y + size.y * 0.5f};
        if (on) {
            lo = {std::max(lo.x, min.x), std::max(lo.y, min.y)};
            hi = {std::min(hi.x, max.x), std::min(hi.y, max.y)};
        }
        return {true, lo, hi};
    }
};

// Outside the column is background only: nothing laid out or sliding past its edges
// shows there, and nothing there takes a touch meant for the column.
ClipRect ColumnClip(const Engine& e) {
    if (!e.letterboxed()) return ClipRect{};
    const ScreenRect c = e.Column();
    return ClipRect{true, {c.x, c.y}, {c.x + c.w, c.y + c.h}};
}
}  // namespace

Engine& Get() {
    return *gEngine;
}
bool HasEngine() {
    return gEngine != nullptr;
}

Engine::Engine() {
    gEngine = this;
    worldRoot_ = std::make_shared<Node>("World", Space::World);
    canvasRoot_ = std::make_shared<Node>("Canvas", Space::Canvas);
    worldRoot_->BindAsRootOf(this);
    canvasRoot_->BindAsRootOf(this);
}

Engine::~Engine() {
    // Tear the trees down while this engine is still the current one: destructors of
    // behaviours may look at it.
    calls_.clear();
    toStart_.clear();
    toAwake_.clear();
    worldRoot_.reset();
    canvasRoot_.reset();
    keptWorld_.clear();
    keptCanvas_.clear();
    graveyard_.clear();
    if (gEngine == this) gEngine = nullptr;
}

// ---- scenes ----------------------------------------------------------------------------

void Engine::RegisterScene(int buildIndex, SceneBuilder builder) {
    scenes_[buildIndex] = std::move(builder);
}

void Engine::LoadScene(int buildIndex) {
    pendingScene_ = buildIndex;
    if (sceneIndex_ < 0 && frame_ == 0) SwapScene();
}

void Engine::KeepAcrossScenes(Node* node) {
    Node* root = node;
    while (root->parent() && root->parent() != worldRoot_.get() &&
           root->parent() != canvasRoot_.get())
        root = root->parent();
    auto& kept = root->space == Space::World ? keptWorld_ : keptCanvas_;
    for (auto& k : kept)
        if (k.get() == root) return;
    kept.push_back(root->shared_from_this());
}

void Engine::SwapScene() {
    int index = pendingScene_;
    pendingScene_ = -1;
    auto isKept = [&](Node* n) {
        for (auto& k : keptWorld_)
            if (k.get() == n) return true;
        for (auto& k : keptCanvas_)
            if (k.get() == n) return true;
        return false;
    };
    for (auto* root : {worldRoot_.get(), canvasRoot_.get()}) {
        for (auto& child : std::vector<std::shared_ptr<Node>>(root->children()))
            if (!isKept(child.get())) Destroy(child.get());
    }
    CollectDestroyed();
    graveyard_.clear();
    sceneIndex_ = index;
    auto it = scenes_.find(index);
    if (it != scenes_.end()) it->second(*this);
    AwakePending();
    dirty = true;
}

void Engine::Destroy(Node* node) {
    if (!node || node->destroyed()) return;
    node->MarkDestroyed();
    dirty = true;
}

Node* Engine::CreateWorld(const std::string& name, Vec3 position) {
    Node* n = worldRoot_->NewChild(name);
    n->position = position;
    return n;
}

void Engine::OnBehaviourAdded(Behaviour* b) {
    toAwake_.push_back(b->node->Weak());
    toStart_.push_back(b->node->Weak());
}

void Engine::AwakePending() {
    for (int guard = 0; guard < 8 && !toAwake_.empty(); ++guard) {
        auto batch = std::exchange(toAwake_, {});
        for (auto& weak : batch) {
            auto n = weak.lock();
            if (!n) continue;
            for (size_t i = 0; i < n->behaviours().size(); ++i) {
                Behaviour* b = n->behaviours()[i].get();
                if (!b->awoken) {
                    b->awoken = true;
                    b->Awake();
                }
            }
        }
    }
}

Node* Engine::Instantiate(const Template& make, Vec3 position, Node* parent) {
    Node* n = make(parent ? *parent : *worldRoot_);
    if (!n) return nullptr;
    n->position = position;
    AwakePending();
    dirty = true;
    return n;
}

void Engine::CollectDestroyed() {
    std::function<void(Node&)> sweep = [&](Node& n) {
        auto& kids = n.mutableChildren();
        for (size_t i = 0; i < kids.size();) {
            if (kids[i]->destroyed()) {
                std::shared_ptr<Node> dead = kids[i];
                // OnDestroy for the whole subtree, children first.
                std::function<void(Node&)> notify = [&](Node& d) {
                    for (auto& c : d.children()) notify(*c);
                    for (auto& b : d.behaviours()) b->OnDestroy();
                };
                notify(*dead);
                kids.erase(kids.begin() + static_cast<long>(i));
                graveyard_.push_back(std::move(dead));
            } else {
                sweep(*kids[i]);
                ++i;
            }
        }
    };
    sweep(*worldRoot_);
    sweep(*canvasRoot_);
    auto dropDead = [](std::vector<std::shared_ptr<Node>>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), [](auto& n) { return n->destroyed(); }),
                v.end());
    };
    dropDead(keptWorld_);
    dropDead(keptCanvas_);
}

// ---- time ------------------------------------------------------------------------------

void Engine::StartNewBehaviours() {
    AwakePending();
    // Starting may create more behaviours (templates): keep going until none are new.
    for (int guard = 0; guard < 8 && !toStart_.empty(); ++guard) {
        auto batch = std::exchange(toStart_, {});
        for (auto& weak : batch) {
            auto n = weak.lock();
            if (!n || n->destroyed()) continue;
            for (auto& b : n->behaviours())
                if (!b->started && !n->destroyed()) {
                    b->started = true;
                    b->Start();
                }
        }
    }
}

void Engine::UpdateTree(Node& n, float dt) {
    if (!n.active() || n.destroyed()) return;
    for (size_t i = 0; i < n.behaviours().size(); ++i) {
        auto& b = n.behaviours()[i];
        if (b->started) b->Update(dt);
    }
    if (n.scroll) n.scroll->Update(dt);
    // Children may be added during updates; iterate over a snapshot of the count.
    size_t count = n.children().size();
    for (size_t i = 0; i < count && i < n.children().size(); ++i) {
        std::shared_ptr<Node> child = n.children()[i];
        UpdateTree(*child, dt);
    }
}

void Engine::Step(double dt) {
    ++frame_;
    // Behaviours made last frame start at the time they were made, so a delayed call
    // from Start counts from there.
    StartNewBehaviours();
    time_ += dt;
    while (!input_.empty()) {
        InputEvent e = input_.front();
        input_.pop_front();
        DispatchInput(e);
    }
    StartNewBehaviours();
    UpdateTree(*worldRoot_, static_cast<float>(dt));
    UpdateTree(*canvasRoot_, static_cast<float>(dt));
    RunDueCalls();
    // Animations run on active nodes only, like everything else that moves.
    std::function<void(Node&)> animate = [&](Node& n) {
        if (!n.active() || n.destroyed()) return;
        if (n.animator) n.animator->Update(static_cast<float>(dt));
        for (auto& c : n.children()) animate(*c);
    };
    animate(*worldRoot_);
    animate(*canvasRoot_);
    CollectDestroyed();
    graveyard_.clear();
    if (pendingScene_ >= 0) SwapScene();
    StartNewBehaviours();
}

void Engine::NotifyAppQuit() {
    ForEachNode([](Node& n) {
        for (auto& b : n.behaviours()) b->OnAppQuit();
    });
}

// ---- delayed calls ---------------------------------------------------------------------

void Engine::Invoke(Behaviour* target, const std::string& method, float delaySeconds) {
    if (!target || !target->node) return;
    calls_.push_back(Call{time_ + std::max(0.0f, delaySeconds), callSeq_++, target->node->Weak(),
                          target, method});
}

double Engine::NextCallDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (const Call& c : calls_) due = std::min(due, c.due);
    return due;
}

void Engine::RunDueCalls() {
    // Calls scheduled while this pass runs wait for the next pass; calls due in the same
    // frame run in the order they were scheduled.
    std::vector<Call> due;
    std::vector<Call> later;
    for (auto& c : calls_) (c.due <= time_ + kTimeEpsilon ? due : later).push_back(std::move(c));
    calls_ = std::move(later);
    std::sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& c : due) {
        auto n = c.node.lock();
        if (!n || n->destroyed()) continue;  // never run on a dead object
        bool alive = false;
        for (auto& b : n->behaviours())
            if (b.get() == c.target) alive = true;
        if (!alive) continue;
        if (c.target->CallMethod(c.method)) dirty = true;
    }
}

// ---- input -----------------------------------------------------------------------------

void Engine::PushInput(const InputEvent& e) {
    input_.push_back(e);
}

void Engine::DispatchInput(const InputEvent& e) {
    dirty = true;
    TouchEvent te{e.screen, e.fingerId};
    if (e.phase == TouchPhase::Down) {
        // One finger at a time, whatever multiTouchEnabled says: while a touch is down every
        // other press is ignored, a second finger's and a repeated one of the same finger.
        if (gesture_.active) return;
        Node* scrollOwner = nullptr;
        Node* hit = HitTest(e.screen, &scrollOwner);
        gesture_ = Gesture{};
        gesture_.active = true;
        gesture_.fingerId = e.fingerId;
        gesture_.downAt = e.screen;
        if (touchObserver) touchObserver(TouchRoute{TouchRoute::Kind::Press, hit, e.screen});
        if (!hit) return;
        gesture_.owner = hit->Weak();
        gesture_.receiver = hit->button   ? static_cast<TouchReceiver*>(hit->button.get())
                            : hit->scroll ? static_cast<TouchReceiver*>(hit->scroll.get())
                                          : hit->touch;
        if (scrollOwner && scrollOwner != hit) gesture_.scrollNode = scrollOwner->Weak();
        if (gesture_.receiver) gesture_.receiver->OnPointerDown(te);
        return;
    }
    if (!gesture_.active || e.fingerId != gesture_.fingerId) return;
    auto owner = gesture_.owner.lock();
    TouchReceiver* receiver = owner ? gesture_.receiver : nullptr;
    if (e.phase == TouchPhase::Move) {
        auto list = gesture_.scrollNode.lock();
        if (list && list->scroll && !gesture_.handedToScroll &&
            std::abs(e.screen.y - gesture_.downAt.y) > kScrollSlop * CanvasScale()) {
            if (receiver) receiver->OnCancel();
            gesture_.handedToScroll = true;
            gesture_.owner = list->Weak();
            gesture_.receiver = list->scroll.get();
            list->scroll->OnPointerDown(TouchEvent{gesture_.downAt, e.fingerId});
            receiver = gesture_.receiver;
        }
        if (receiver) receiver->OnDrag(te);
    } else {
        gesture_.active = false;
        if (receiver) receiver->OnPointerUp(te);
        gesture_ = Gesture{};
    }
}

Node* Engine::HitTest(Vec2 p, Node** scrollOwner) const {
    Node* best = nullptr;
    Node* bestScroll = nullptr;
    // Canvas first, in reverse drawing order (tree order: later is on top).
    std::function<void(Node&, Node*, ClipRect)> visitCanvas = [&](Node& n, Node* list,
                                                                  ClipRect clip) {
        if (!n.active() || n.destroyed()) return;
        Vec2 c, s;
        CanvasRect(n, c, s);
        bool inside = std::abs(p.x - c.x) <= s.x * 0.5f && std::abs(p.y - c.y) <= s.y * 0.5f &&
                      clip.Contains(p);
        bool takes = n.button || n.scroll || n.touch || n.blocksTouches;
        if (inside && takes) {
            best = &n;
            bestScroll = list;
        }
        Node* innerList = n.scroll ? &n : list;
        ClipRect inner = n.scroll ? clip.Within(c, s) : clip;
        for (auto& child : n.children()) visitCanvas(*child, innerList, inner);
    };
    for (auto& child : canvasRoot_->children()) visitCanvas(*child, nullptr, ColumnClip(*this));
    if (best) {
        if (scrollOwner) *scrollOwner = bestScroll;
        // A blocker takes the touch but has nobody to give it to.
        return (best->button || best->scroll || best->touch) ? best : nullptr;
    }
    if (scrollOwner) *scrollOwner = nullptr;
    Vec3 w = ScreenToWorld(p);
    // Topmost in drawing order: sprite order first, then tree order (as BuildDrawList).
    int bestOrder = 0;
    std::function<void(Node&)> visitWorld = [&](Node& n) {
        if (!n.active() || n.destroyed()) return;
        if (n.touch && n.hitSize.x > 0 && n.hitSize.y > 0) {
            // Into the node's local frame.
            Vec3 origin = n.LocalToWorld({0, 0, 0});
            Vec3 sc = n.WorldScale();
            float r = -n.WorldRotation() * kDegToRad;
            float dx = w.x - origin.x, dy = w.y - origin.y;
            float lx = (dx * std::cos(r) - dy * std::sin(r)) / (sc.x == 0 ? 1 : sc.x);
            float ly = (dx * std::sin(r) + dy * std::cos(r)) / (sc.y == 0 ? 1 : sc.y);
            int order = n.sprite ? n.sprite->order : 0;
            if (std::abs(lx) <= n.hitSize.x * 0.5f && std::abs(ly) <= n.hitSize.y * 0.5f &&
                (!best || order >= bestOrder)) {
                best = &n;
                bestOrder = order;
            }
        }
        for (auto& child : n.children()) visitWorld(*child);
    };
    visitWorld(*worldRoot_);
    return best;
}

// ---- camera and canvas -----------------------------------------------------------------

void Engine::SetScreenSize(int widthPx, int heightPx) {
    screenW_ = std::max(1, widthPx);
    screenH_ = std::max(1, heightPx);
    // Whole pixels, so the column's edges and everything laid out in it stay crisp.
    columnW_ = std::min(static_cast<float>(screenW_),
                        std::max(1.0f, std::round(static_cast<float>(screenH_) * kWidestColumn)));
    columnLeft_ = std::floor((static_cast<float>(screenW_) - columnW_) * 0.5f);
    dirty = true;
}

float Engine::PixelsPerWorldUnit() const {
    return static_cast<float>(screenH_) / (2.0f * std::max(1e-4f, camera.orthographicSize));
}

// The camera looks at the centre of the column.
Vec3 Engine::ScreenToWorld(Vec2 s) const {
    float ppu = PixelsPerWorldUnit();
    return {(s.x - (columnLeft_ + columnW_ * 0.5f)) / ppu + camera.position.x,
            (screenH_ * 0.5f - s.y) / ppu + camera.position.y, 0};
}

Vec2 Engine::WorldToScreen(Vec3 w) const {
    float ppu = PixelsPerWorldUnit();
    return {(w.x - camera.position.x) * ppu + columnLeft_ + columnW_ * 0.5f,
            screenH_ * 0.5f - (w.y - camera.position.y) * ppu};
}

float Engine::CanvasScale() const {
    return std::min(columnW_ / kDesignWidth, screenH_ / kDesignHeight);
}

Vec2 Engine::CanvasSize() const {
    float s = CanvasScale();
    return {columnW_ / s, screenH_ / s};
}

namespace {
float PressFactor(const Node& n) {
    return (n.button && n.button->pressed) ? 0.95f : 1.0f;
}
}  // namespace

void Engine::CanvasFrame(const Node& node, Vec2& centre, Vec2& size, Vec2& cumScale) const {
    const float s = CanvasScale();
    const Node* parent = node.parent();
    if (&node == canvasRoot_.get() || !parent) {
        centre = {columnLeft_ + columnW_ * 0.5f, screenH_ * 0.5f};
        size = {columnW_, static_cast<float>(screenH_)};
        cumScale = {1, 1};
        return;
    }
    // The parent's frame: its centre, its laid-out size before its own scale, and the
    // scale that everything inside it is drawn at (an animated panel scales its contents).
    Vec2 pc, ps, pscale;
    CanvasFrame(*parent, pc, ps, pscale);
    Vec2 inner = pscale;
    Vec2 parentSize = ps;
    if (parent != canvasRoot_.get()) {
        float f = PressFactor(*parent);
        inner = {pscale.x * parent->scale.x * parent->anim.scale.x * f,
                 pscale.y * parent->scale.y * parent->anim.scale.y * f};
    }
    Vec2 own;
    Vec2 rel;  // centre relative to the parent's centre, before the parent's scale
    if (parent->scroll && parent->scroll->content == &node) {
        // The content hangs from the list's top edge, moved up by the scroll offset.
        own = {parentSize.x, parent->scroll->contentHeight * s};
        rel = {0, -parentSize.y * 0.5f + own.y * 0.5f - parent->scroll->offset * s};
    } else {
        own = node.rect.size * s;
        rel = {(node.rect.anchor.x - 0.5f) * parentSize.x + node.rect.offset.x * s,
               (node.rect.anchor.y - 0.5f) * parentSize.y + node.rect.offset.y * s};
    }
    rel = {rel.x + node.anim.offset.x * s, rel.y + node.anim.offset.y * s};
    centre = {pc.x + rel.x * inner.x, pc.y + rel.y * inner.y};
    size = own;
    cumScale = inner;
}

void Engine::CanvasRect(const Node& node, Vec2& centre, Vec2& size) const {
    Vec2 base, cum;
    CanvasFrame(node, centre, base, cum);
    if (&node == canvasRoot_.get() || !node.parent()) {
        size = base;
        return;
    }
    float f = PressFactor(node);
    size = {base.x * cum.x * node.scale.x * node.anim.scale.x * f,
            base.y * cum.y * node.scale.y * node.anim.scale.y * f};
}

Vec2 Engine::NodeScreenCentre(const Node& node) const {
    if (node.space == Space::Canvas) {
        Vec2 c, s;
        CanvasRect(node, c, s);
        return c;
    }
    return WorldToScreen(node.LocalToWorld({0, 0, 0}));
}

ScreenRect Engine::NodeScreenRect(const Node& node) const {
    if (node.space == Space::Canvas) {
        Vec2 c, s;
        CanvasRect(node, c, s);
        return {c.x - s.x * 0.5f, c.y - s.y * 0.5f, s.x, s.y};
    }
    Vec2 half{0, 0};
    if (node.sprite && node.sprite->picture)
        half = node.sprite->size * 0.5f;
    else if (node.touch)
        half = node.hitSize * 0.5f;
    const Vec3 corners[4] = {
        node.LocalToWorld({-half.x, half.y, 0}), node.LocalToWorld({half.x, half.y, 0}),
        node.LocalToWorld({half.x, -half.y, 0}), node.LocalToWorld({-half.x, -half.y, 0})};
    Vec2 lo = WorldToScreen(corners[0]), hi = lo;
    for (const Vec3& w : corners) {
        const Vec2 p = WorldToScreen(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// ---- drawing ---------------------------------------------------------------------------

namespace {
Color Tint(Color c, float alpha, bool darken) {
    float a = std::clamp(alpha, 0.0f, 1.0f);
    Color out = c;
    out.a = static_cast<uint8_t>(std::lround(c.a * a));
    if (darken) {
        out.r = static_cast<uint8_t>(c.r * 0.85f);
        out.g = static_cast<uint8_t>(c.g * 0.85f);
        out.b = static_cast<uint8_t>(c.b * 0.85f);
    }
    return out;
}
}  // namespace

DrawList Engine::BuildDrawList() const {
    DrawList list;
    list.clear = clearColor;
    std::vector<std::pair<int, DrawItem>> world, canvas;
    int seq = 0;
    BuildDrawItems(*worldRoot_, world, canvas, seq);
    BuildDrawItems(*canvasRoot_, world, canvas, seq);
    std::stable_sort(world.begin(), world.end(),
                     [](auto& a, auto& b) { return a.second.order < b.second.order; });
    for (auto& w : world) list.items.push_back(std::move(w.second));
    for (auto& c : canvas) list.items.push_back(std::move(c.second));
    return list;
}

void Engine::BuildDrawItems(const Node& n, std::vector<std::pair<int, DrawItem>>& world,
                            std::vector<std::pair<int, DrawItem>>& canvas, int& seq) const {
    // Canvas nodes inherit alpha and clipping from their parents.
    struct Ctx {
        float alpha;
        ClipRect clip;
    };
    std::function<void(const Node&, Ctx)> visit = [&](const Node& node, Ctx ctx) {
        if (!node.active() || node.destroyed()) return;
        float alpha = ctx.alpha * node.anim.alpha;
        bool darken = node.button && node.button->pressed;
        if (node.space == Space::World) {
            if (node.sprite && node.sprite->picture) {
                DrawItem d;
                const Vec2 h = node.sprite->size * 0.5f;
                Vec3 corners[4] = {
                    node.LocalToWorld({-h.x, h.y, 0}), node.LocalToWorld({h.x, h.y, 0}),
                    node.LocalToWorld({h.x, -h.y, 0}), node.LocalToWorld({-h.x, -h.y, 0})};
                for (int i = 0; i < 4; ++i) d.corners[i] = WorldToScreen(corners[i]);
                d.color = Tint(node.sprite->color, node.WorldAlpha(), darken);
                d.picture = node.sprite->picture;
                d.pixelWidth = (d.corners[1] - d.corners[0]).Length();
                d.pixelHeight = (d.corners[3] - d.corners[0]).Length();
                d.order = node.sprite->order;
                d.clip = ctx.clip.on;
                d.clipMin = ctx.clip.min;
                d.clipMax = ctx.clip.max;
                world.emplace_back(seq++, std::move(d));
            }
            if (node.label && !node.label->text.empty()) {
                DrawItem d;
                Vec3 o = node.LocalToWorld({0, 0, 0});
                Vec2 c = WorldToScreen(o);
                float px = node.label->size * PixelsPerWorldUnit() * node.WorldScale().y;
                d.corners[0] = d.corners[3] = c;
                d.corners[1] = d.corners[2] = c;
                d.label = node.label.get();
                d.labelPixelSize = px;
                d.color = Tint(node.label->color, node.WorldAlpha(), false);
                d.order = node.label->order;
                d.clip = ctx.clip.on;
                d.clipMin = ctx.clip.min;
                d.clipMax = ctx.clip.max;
                world.emplace_back(seq++, std::move(d));
            }
        } else {
            Vec2 c, s;
            CanvasRect(node, c, s);
            Vec2 tl{c.x - s.x * 0.5f, c.y - s.y * 0.5f};
            Vec2 br{c.x + s.x * 0.5f, c.y + s.y * 0.5f};
            float r = (node.rotation + node.anim.rotation) * kDegToRad;
            auto rot = [&](Vec2 p) {
                if (r == 0) return p;
                Vec2 q = p - c;
                return Vec2{c.x + q.x * std::cos(r) + q.y * std::sin(r),
                            c.y - q.x * std::sin(r) + q.y * std::cos(r)};
            };
            if (node.sprite && node.sprite->picture) {
                DrawItem d;
                d.corners[0] = rot(tl);
                d.corners[1] = rot({br.x, tl.y});
                d.corners[2] = rot(br);
                d.corners[3] = rot({tl.x, br.y});
                d.color = Tint(node.sprite->color, alpha, darken);
                d.picture = node.sprite->picture;
                d.pixelWidth = s.x;
                d.pixelHeight = s.y;
                d.clip = ctx.clip.on;
                d.clipMin = ctx.clip.min;
                d.clipMax = ctx.clip.max;
                const ClipRect column = ColumnClip(*this);
                if (node.backdrop && column.on && ctx.clip.min.x == column.min.x &&
                    ctx.clip.max.x == column.max.x) {
                    // Widened by the bands beside the column, so at rest it fills the
                    // window, and moving it moves all of it.
                    const float left = columnLeft_;
                    const float right = static_cast<float>(screenW_) - columnLeft_ - columnW_;
                    d.corners[0] = {tl.x - left, tl.y};
                    d.corners[1] = {br.x + right, tl.y};
                    d.corners[2] = {br.x + right, br.y};
                    d.corners[3] = {tl.x - left, br.y};
                    d.pixelWidth = s.x + left + right;
                    d.clipMin.x = 0;
                    d.clipMax.x = static_cast<float>(screenW_);
                }
                canvas.emplace_back(seq++, std::move(d));
            }
            if (node.label && !node.label->text.empty()) {
                DrawItem d;
                d.corners[0] = tl;
                d.corners[1] = {br.x, tl.y};
                d.corners[2] = br;
                d.corners[3] = {tl.x, br.y};
                d.label = node.label.get();
                Vec2 fc, fs, cum;
                CanvasFrame(node, fc, fs, cum);
                d.labelPixelSize = node.label->size * CanvasScale() * cum.y * node.scale.y *
                                   node.anim.scale.y * PressFactor(node);
                d.color = Tint(node.label->color, alpha, false);
                d.clip = ctx.clip.on;
                d.clipMin = ctx.clip.min;
                d.clipMax = ctx.clip.max;
                canvas.emplace_back(seq++, std::move(d));
            }
            if (node.scroll) ctx.clip = ctx.clip.Within(c, s);
        }
        for (auto& child : node.children()) visit(*child, Ctx{alpha, ctx.clip});
    };
    visit(n, Ctx{1.0f, ColumnClip(*this)});
}

// ---- lookup ----------------------------------------------------------------------------

void Engine::ForEachNode(const std::function<void(Node&)>& fn) const {
    std::function<void(Node&)> visit = [&](Node& n) {
        fn(n);
        for (size_t i = 0; i < n.children().size(); ++i) visit(*n.children()[i]);
    };
    if (worldRoot_) visit(*worldRoot_);
    if (canvasRoot_) visit(*canvasRoot_);
}

std::vector<Node*> Engine::ShownMembers() const {
    std::vector<Node*> out;
    ForEachNode([&](Node& n) {
        if (!n.member.empty() && n.ActiveInHierarchy()) out.push_back(&n);
    });
    return out;
}

Node* Engine::FindShownMember(const std::string& path) const {
    Node* byHandler = nullptr;
    Node* found = nullptr;
    ForEachNode([&](Node& n) {
        if (found || !n.ActiveInHierarchy()) return;
        if (!n.member.empty() && n.MemberPath() == path)
            found = &n;
        else if (!byHandler && n.button && n.button->handlerName == path)
            byHandler = &n;
    });
    return found ? found : byHandler;
}

std::vector<Node*> Engine::AllBehaviourNodes() const {
    std::vector<Node*> out;
    ForEachNode([&](Node& n) {
        if (!n.behaviours().empty()) out.push_back(&n);
    });
    return out;
}

void Engine::OnAnimationPlayed(const Node& node, const std::string& state) {
    if (animationObserver) animationObserver(node, state);
}

}  // namespace engine
