#include "engine/input_router.h"

#include <cmath>
#include <functional>

#include "engine/key_press.h"
#include "engine/node.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// A press inside a list becomes a scroll once the finger has moved this far (units).
constexpr float kScrollSlop = 10.0f;
}  // namespace

void InputRouter::DeliverQueued() {
    while (!queue_.empty()) {
        InputEvent e = queue_.front();
        queue_.pop_front();
        Dispatch(e);
    }
}

void InputRouter::Dispatch(const InputEvent& e) {
    changes_.MarkChanged();
    TouchEvent te{e.screen, e.fingerId};
    if (e.phase == TouchPhase::Down) {
        if (e.fingerId != kKeyFinger) {
            ++fingerPresses_;
            // A real finger takes over from the keys: what they hold is let go first, as
            // a lifted finger would, so the player's touch always lands.
            if (gesture_.active && gesture_.fingerId == kKeyFinger) {
                auto held = gesture_.owner.lock();
                TouchReceiver* receiver = held ? gesture_.receiver : nullptr;
                gesture_ = Gesture{};
                if (receiver) receiver->OnPointerUp(TouchEvent{e.screen, kKeyFinger});
            }
        }
        // One finger at a time, whatever multiTouchEnabled says: while a touch is down every
        // other press is ignored, a second finger's and a repeated one of the same finger.
        if (gesture_.active) return;
        Node* scrollOwner = nullptr;
        Node* hit = HitTest(e.screen, &scrollOwner);
        gesture_ = Gesture{};
        gesture_.active = true;
        gesture_.fingerId = e.fingerId;
        gesture_.downAt = e.screen;
        source_.Routed(TouchRoute{TouchRoute::Kind::Press, hit, e.screen});
        if (!hit) return;
        gesture_.owner = hit->Weak();
        gesture_.receiver = hit->touchReceiver();
        if (scrollOwner && scrollOwner != hit) gesture_.scrollNode = scrollOwner->Weak();
        if (gesture_.receiver) gesture_.receiver->OnPointerDown(te);
        return;
    }
    if (!gesture_.active || e.fingerId != gesture_.fingerId) return;
    auto owner = gesture_.owner.lock();
    TouchReceiver* receiver = owner ? gesture_.receiver : nullptr;
    if (e.phase == TouchPhase::Move) {
        auto list = gesture_.scrollNode.lock();
        if (list && list->scroll() && !gesture_.handedToScroll &&
            std::abs(e.screen.y - gesture_.downAt.y) >
                kScrollSlop * source_.CurrentViewport().CanvasScale()) {
            if (receiver) receiver->OnCancel();
            gesture_.handedToScroll = true;
            gesture_.owner = list->Weak();
            gesture_.receiver = list->EditScroll();
            list->EditScroll()->OnPointerDown(TouchEvent{gesture_.downAt, e.fingerId});
            receiver = gesture_.receiver;
        }
        if (receiver) receiver->OnDrag(te);
    } else {
        gesture_.active = false;
        if (receiver) receiver->OnPointerUp(te);
        gesture_ = Gesture{};
    }
}

bool InputRouter::keyFingerDown() const {
    return gesture_.active && gesture_.fingerId == kKeyFinger;
}

Node* InputRouter::HitTest(Vec2 p, Node** scrollOwner) const {
    const Node* best = nullptr;
    const Node* bestScroll = nullptr;
    // Canvas first: the last node in tree order (drawn on top) that takes touches there.
    const auto& laid = source_.CanvasLayout().nodes();
    for (size_t i = 1; i < laid.size(); ++i) {
        const NodeLayout& l = laid[i];
        const Node& n = *l.node;
        if (!(n.takesTouches() || n.blocksTouches())) continue;
        const bool inside = std::abs(p.x - l.centre.x) <= l.size.x * 0.5f &&
                            std::abs(p.y - l.centre.y) <= l.size.y * 0.5f && l.clip.Contains(p);
        if (inside) {
            best = &n;
            bestScroll = l.list;
        }
    }
    if (best) {
        if (scrollOwner) *scrollOwner = const_cast<Node*>(bestScroll);
        // A blocker takes the touch but has nobody to give it to.
        return best->takesTouches() ? const_cast<Node*>(best) : nullptr;
    }
    if (scrollOwner) *scrollOwner = nullptr;
    Vec3 w = source_.CurrentViewport().ScreenToWorld(p);
    // Topmost in drawing order: sprite order first, then tree order (as the draw list).
    const Node* hit = nullptr;
    int bestOrder = 0;
    std::function<void(const Node&)> visitWorld = [&](const Node& n) {
        if (!n.active() || n.destroyed()) return;
        if (n.takesTouches() && n.hitSize().x > 0 && n.hitSize().y > 0) {
            // Into the node's local frame.
            Vec3 origin = n.LocalToWorld({0, 0, 0});
            Vec3 sc = n.WorldScale();
            float r = -n.WorldRotation() * kDegToRad;
            float dx = w.x - origin.x, dy = w.y - origin.y;
            float lx = (dx * std::cos(r) - dy * std::sin(r)) / (sc.x == 0 ? 1 : sc.x);
            float ly = (dx * std::sin(r) + dy * std::cos(r)) / (sc.y == 0 ? 1 : sc.y);
            int order = n.sprite() ? n.sprite()->order : 0;
            if (std::abs(lx) <= n.hitSize().x * 0.5f && std::abs(ly) <= n.hitSize().y * 0.5f &&
                (!hit || order >= bestOrder)) {
                hit = &n;
                bestOrder = order;
            }
        }
        for (auto& child : n.children()) visitWorld(*child);
    };
    visitWorld(source_.WorldOfTouches());
    return const_cast<Node*>(hit);
}

}  // namespace engine
