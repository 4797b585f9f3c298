// Which shown node covers the screen, and what lies beneath it: the touch audit that the
// harnesses use to check that nothing under a menu, a dialog or an advert takes a touch.
#include <cmath>
#include <functional>

#include "engine/engine.h"

namespace engine {

const Node* Engine::TopCover() const {
    const Node* top = nullptr;
    const float w = static_cast<float>(screenW_), h = static_cast<float>(screenH_);
    // Drawn later is on top, as the hit test sees it: the last one in tree order wins.
    std::function<void(const Node&)> visit = [&](const Node& n) {
        if (!n.active() || n.destroyed()) return;
        if (n.button || n.scroll || n.touch || n.blocksTouches) {
            Vec2 c, s;
            CanvasRect(n, c, s);
            // Half a pixel of slack for rounding in the layout.
            if (c.x - s.x * 0.5f <= 0.5f && c.y - s.y * 0.5f <= 0.5f &&
                c.x + s.x * 0.5f >= w - 0.5f && c.y + s.y * 0.5f >= h - 0.5f)
                top = &n;
        }
        // Entries of a scrolling list are clipped to it: none of them covers the screen
        // unless the list does.
        if (n.scroll) return;
        for (const auto& child : n.children()) visit(*child);
    };
    for (const auto& child : canvasRoot_->children()) visit(*child);
    return top;
}

bool Engine::IsBeneath(const Node& node, const Node& cover) const {
    if (node.space == Space::World) return true;
    for (const Node* p = &node; p; p = p->parent())
        if (p == &cover) return false;  // the cover itself or a part of it
    // Tree order is drawing order: the first of the two met is beneath the other.
    bool seenCover = false, seenNode = false;
    std::function<bool(const Node&)> visit = [&](const Node& n) {
        if (&n == &cover) seenCover = true;
        if (&n == &node) {
            seenNode = true;
            return true;
        }
        for (const auto& child : n.children())
            if (visit(*child)) return true;
        return false;
    };
    visit(*canvasRoot_);
    // An ancestor of the cover is met first too, and lies beneath it.
    return seenNode && !seenCover;
}

}  // namespace engine
