/*
 * Keeps the scene tree together and turns touches into button clicks and list scrolling. A node
 * finds its engine by climbing to the root, so a change marks that engine, and in a detached
 * subtree it marks nothing. Parents own their children through shared pointers, while parent links
 * and touch receivers are raw pointers that must be removed before their target goes. World
 * transforms, sizes and the active state are not cached: each call works them out again through
 * the parents. Buttons and lists keep the state of a press between the down, drag and up calls.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/animator.h"
#include "engine/engine.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}

Node::Node(std::string name_, Space space) : name(std::move(name_)), space_(space) {}
Node::~Node() = default;

// The nearest named scope builds its own path first, outer scopes included, so the loop stops
// there. With scope B inside scope A, member c gives "A/B/c"; going on past B would put A in front
// twice.
std::string Node::MemberPath() const {
    std::string path = member;
    for (const Node* p = parent_; p; p = p->parent_) {
        if (p->memberScope && !p->member.empty()) {
            path = p->MemberPath() + "/" + path;
            break;
        }
    }
    return path;
}

Vec2 Node::FrameSize() const {
    if (!parent_) {
        const Engine* e = engine();
        return e && space_ == Space::Canvas ? e->CanvasSize() : rect_.size;
    }
    const Vec2 outer = parent_->FrameSize();
    // A list's content ignores its own rect: it is as wide as the list and as tall as
    // `contentHeight`. This holds only for the direct child that `content` points to.
    if (parent_->scroll_ && parent_->scroll_->content == this)
        return {outer.x, parent_->scroll_->contentHeight};
    return rect_.SizeWithin(outer);
}

Engine* Node::engine() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return root->owner_;
}

Engine* Behaviour::engine() const {
    return node ? node->engine() : nullptr;
}

void Node::MarkChanged() const {
    if (Engine* e = engine()) e->MarkChanged();
}

void Behaviour::MarkChanged() const {
    if (node) node->MarkChanged();
}

void Node::SetActive(bool on) {
    if (active_ != on) MarkChanged();
    active_ = on;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_ || n->destroyed_) return false;
    return true;
}

// `child` must not be null, nor this node or one of its ancestors, since the climbs to the root
// would then never end.
Node* Node::AddChild(std::shared_ptr<Node> child) {
    // Read before detaching, which cuts the child off from its engine. The comparison below then
    // tells a move within one tree, where behaviours are already taken on, from joining a new one.
    Engine* before = child->engine();
    if (child->parent_) child->parent_->DetachChild(child.get());
    child->parent_ = this;
    children_.push_back(std::move(child));
    Node* added = children_.back().get();
    // Behaviours added while the subtree was outside this engine's tree were told to
    // nobody: the engine takes them on now, to wake and start them.
    Engine* now = engine();
    if (now && now != before) now->OnSubtreeAttached(*added);
    if (now) now->MarkChanged();
    return added;
}

Node* Node::NewChild(const std::string& childName) {
    return AddChild(std::make_shared<Node>(childName, space_));
}

// Takes the first child of each name in child order, skipping destroyed nodes but not inactive
// ones. For "a/b" it looks for "a", then for "b" below it. An empty path looks for a child with an
// empty name; it does not return this node.
Node* Node::Find(const std::string& path) {
    Node* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Node* next = nullptr;
        for (auto& c : cur->children_)
            if (!c->destroyed_ && c->name == part) {
                next = c.get();
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return cur;
}

void Node::DetachChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const std::shared_ptr<Node>& c) { return c.get() == child; });
    if (it != children_.end()) {
        MarkChanged();
        (*it)->parent_ = nullptr;
        // Drops this parent's ownership, so the child dies here unless someone else holds it, as
        // AddChild does while moving a node.
        children_.erase(it);
    }
}

// Only sets flags down the subtree; nothing is freed or unlinked here. Find and ActiveInHierarchy
// pass over the nodes from now on.
void Node::MarkDestroyed() {
    destroyed_ = true;
    for (auto& c : children_) c->MarkDestroyed();
}

void Node::OnBehaviourAdded(Behaviour* b) {
    // Outside any tree, the engine it joins takes it on (AddChild).
    if (Engine* e = engine()) e->OnBehaviourAdded(b);
}

void Node::SetStyle(Style s) {
    style_ = s;
    Engine* e = engine();
    // With no engine or no table the style is still stored, only not painted.
    if (!e || !e->styleTable()) return;
    Paint(*this, *e->styleTable());
    e->MarkChanged();
}

void Node::SetStyleState(State state) {
    // SetStyle has no such test and repaints even for an equal style.
    if (style_.state == state) return;
    Style s = style_;
    s.state = state;
    SetStyle(s);
}

void Node::ClearStyle() {
    style_ = {};
    MarkChanged();
}

Sprite& Node::AddSprite(PictureRef picture, Vec2 size, Color color, int order) {
    // Replaces any earlier sprite, so references and pointers to the old one are dead after this.
    sprite_ = std::make_unique<Sprite>(Sprite{std::move(picture), size, color, order});
    MarkChanged();
    return *sprite_;
}

void Node::RemoveSprite() {
    if (!sprite_) return;
    sprite_.reset();
    MarkChanged();
}

Label& Node::AddLabel(std::string text, float size, FontStyle font, Color color) {
    label_ = std::make_unique<Label>();
    label_->text = std::move(text);
    label_->size = size;
    label_->font = font;
    label_->color = color;
    MarkChanged();
    return *label_;
}

void Node::AddTouchReceiver(TouchReceiver* receiver) {
    if (!receiver || std::find(touchReceivers_.begin(), touchReceivers_.end(), receiver) !=
                         touchReceivers_.end())
        return;
    touchReceivers_.push_back(receiver);
    MarkChanged();
}

void Node::RemoveTouchReceiver(TouchReceiver* receiver) {
    auto it = std::find(touchReceivers_.begin(), touchReceivers_.end(), receiver);
    if (it == touchReceivers_.end()) return;
    touchReceivers_.erase(it);
    MarkChanged();
}

Button& Node::AddButton(std::string handlerName, std::function<void()> onClick) {
    // Must come before the old button is freed, because the receiver list holds its raw pointer.
    // With no button yet the pointer is null, which is never in the list. The new button joins at
    // the back, behind receivers already there.
    RemoveTouchReceiver(button_.get());
    button_ = std::make_unique<Button>();
    button_->handlerName = std::move(handlerName);
    button_->onClick = std::move(onClick);
    button_->node = this;
    AddTouchReceiver(button_.get());
    MarkChanged();
    return *button_;
}

ScrollList& Node::AddScroll() {
    RemoveTouchReceiver(scroll_.get());
    scroll_ = std::make_unique<ScrollList>();
    scroll_->node = this;
    AddTouchReceiver(scroll_.get());
    MarkChanged();
    return *scroll_;
}

Animator& Node::AddAnimator() {
    animator_ = std::make_unique<Animator>(this);
    MarkChanged();
    return *animator_;
}

// The pose's scale multiplies the node's own, its rotation and offset add. Point (1, 0) at scale
// 2, rotation 90 and position (5, 0) becomes (2, 0), then (0, 2), then (5, 2) in the parent's
// space.
Vec3 Node::LocalToWorld(Vec3 p) const {
    // scale, then rotate, then translate; then the parent's transform.
    Vec3 s{scale_.x * anim_.scale.x, scale_.y * anim_.scale.y, scale_.z * anim_.scale.z};
    float r = (rotation_ + anim_.rotation) * kDegToRad;
    float c = std::cos(r), si = std::sin(r);
    Vec3 q{p.x * s.x, p.y * s.y, p.z * s.z};
    Vec3 rotated{q.x * c - q.y * si, q.x * si + q.y * c, q.z};
    Vec3 out = rotated + position_ + anim_.offset;
    return parent_ ? parent_->LocalToWorld(out) : out;
}

// Multiplies axis by axis and leaves rotation out, so it agrees with LocalToWorld when scales are
// uniform or nothing is rotated.
Vec3 Node::WorldScale() const {
    Vec3 s{scale_.x * anim_.scale.x, scale_.y * anim_.scale.y, scale_.z * anim_.scale.z};
    if (!parent_) return s;
    Vec3 ps = parent_->WorldScale();
    return {s.x * ps.x, s.y * ps.y, s.z * ps.z};
}

float Node::WorldRotation() const {
    return rotation_ + anim_.rotation + (parent_ ? parent_->WorldRotation() : 0.0f);
}

float Node::WorldAlpha() const {
    return anim_.alpha * (parent_ ? parent_->WorldAlpha() : 1.0f);
}

bool Behaviour::CallMethod(const std::string& name) {
    auto it = methods_.find(name);
    if (it == methods_.end()) return false;
    auto fn = it->second;  // the call may register or replace methods
    fn();
    return true;
}

void Behaviour::Invoke(const std::string& name, float delaySeconds) {
    // Game time is the engine's: a node outside every tree has no clock to wait on.
    if (Engine* e = engine()) e->Invoke(this, name, delaySeconds);
}

// ---- Button ------------------------------------------------------------------------

void Button::OnPointerDown(const TouchEvent&) {
    // A button that is not interactable takes the press without showing it, and a release clicks
    // only if `pressed` is set.
    pressed = interactable;
    if (node) node->MarkChanged();
}

bool Button::Under(Vec2 screen) const {
    const Engine* e = node ? node->engine() : nullptr;
    if (!e) return false;
    Vec2 c, s;
    e->CanvasRect(*node, c, s);
    // `c` is the centre and `s` the full size: centre 100 and width 40 accept x from 80 to 120,
    // edges included.
    return std::abs(screen.x - c.x) <= s.x * 0.5f && std::abs(screen.y - c.y) <= s.y * 0.5f;
}

void Button::OnDrag(const TouchEvent& e) {
    if (!node || !node->engine()) return;
    // Sliding off the button drops the pressed look; sliding back brings it back.
    pressed = interactable && Under(e.screen);
}

void Button::OnPointerUp(const TouchEvent& e) {
    bool wasPressed = pressed;
    pressed = false;
    Engine* eng = node ? node->engine() : nullptr;
    if (eng) eng->MarkChanged();
    if (!wasPressed || !interactable || !node) return;
    // A cover (an advert, a prompt) that came up over the button while the finger was
    // down takes the release: nothing beneath a cover is clicked.
    if (eng) {
        const Node* cover = eng->TopCover();
        if (cover && eng->IsBeneath(*node, *cover)) return;
    }
    // Tested again because the finger may lift away from where the last drag left it.
    if (Under(e.screen) && node->ActiveInHierarchy() && onClick) {
        if (eng && eng->touchObserver)
            eng->touchObserver(Engine::TouchRoute{Engine::TouchRoute::Kind::Click, node, e.screen});
        onClick();
    }
}

// ---- ScrollList --------------------------------------------------------------------

float ScrollList::MaxOffset() const {
    if (!node) return 0;
    // Content of 1000 in a view of 600 can scroll 400; content shorter than the view gives 0,
    // which also keeps the clamps' upper bound from falling below their lower one.
    return std::max(0.0f, contentHeight - node->FrameSize().y);
}

void ScrollList::OnPointerDown(const TouchEvent& e) {
    dragging_ = true;
    // A press stops a list that is still coasting.
    velocity = 0;
    lastY_ = e.screen.y;
    const Engine* eng = node ? node->engine() : nullptr;
    lastTime_ = eng ? eng->time() : 0;
}

void ScrollList::OnDrag(const TouchEvent& e) {
    Engine* eng = node ? node->engine() : nullptr;
    if (!dragging_ || !eng) return;
    float scale = eng->CanvasScale();
    // Pixels become design units. At scale 2, a finger moving up from 500 to 440 gives dy = -30,
    // and the offset grows by 30.
    float dy = (e.screen.y - lastY_) / scale;
    offset = std::clamp(offset - dy, 0.0f, MaxOffset());
    double now = eng->time();
    double dt = now - lastTime_;
    // Blends 60% of the newest speed with 40% of the old to smooth out jitter: 30 units in 0.1 s
    // from rest gives 180, and the same again 252. Steps with almost no time between them are
    // skipped, as the division would blow up.
    if (dt > 1e-4) velocity = static_cast<float>(-dy / dt) * 0.6f + velocity * 0.4f;
    lastY_ = e.screen.y;
    lastTime_ = now;
    eng->MarkChanged();
}

void ScrollList::OnPointerUp(const TouchEvent&) {
    // The velocity stays, and Update coasts on it from here.
    dragging_ = false;
}

void ScrollList::Update(float dt) {
    // During a drag the finger moves the list, and the velocity is kept for the release. Below 1
    // unit per second the list stops outright, since the decay alone would never reach zero.
    if (dragging_ || std::abs(velocity) < 1.0f) {
        if (!dragging_) velocity = 0;
        return;
    }
    offset = std::clamp(offset + velocity * dt, 0.0f, MaxOffset());
    if (offset <= 0 || offset >= MaxOffset()) velocity = 0;
    // The exponential makes the decay independent of frame rate: two half steps slow the list as
    // much as one whole step. About 2% of the speed is left after a second.
    velocity *= std::exp(-4.0f * dt);  // friction
    if (node) node->MarkChanged();
}

void ScrollList::ScrollIntoView(Node* entry) {
    if (!node || !content || !entry) return;
    // Entries are laid out from the content's top edge: anchor y 0, offset y = centre.
    Node* child = entry;
    while (child && child->parent() != content) child = child->parent();
    // The climb ran out of parents, so the entry is not below the content.
    if (!child) return;
    float centreFromTop = child->rect().anchor.y * contentHeight + child->rect().offset.y;
    float half = child->FrameSize().y * 0.5f;
    float viewH = node->FrameSize().y;
    // Between these two offsets the entry is fully in view. Centre 500, half 50 and view 300 give
    // 250 to 450: an offset of 100 moves to 250, 300 stays, 600 moves to 450. The list's own
    // limits are applied last.
    float minOffset = centreFromTop + half - viewH;
    float maxOffset = centreFromTop - half;
    offset = std::clamp(std::clamp(offset, minOffset, maxOffset), 0.0f, MaxOffset());
    // Leftover inertia would carry the entry out of view again.
    velocity = 0;
}

}  // namespace engine
