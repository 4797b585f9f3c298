// Which shown node covers the screen, and what lies beneath it: the touch audit that the
// harnesses use to check that nothing under a menu, a dialog or an advert takes a touch.
#include "engine/touch_audit.h"

#include <cmath>
#include <functional>

#include "engine/node.h"

namespace engine {

const Node* TopCover(const Layout& canvas, const Viewport& viewport) {
    const Node* top = nullptr;
    // Filling the column is filling the screen: outside it nothing takes a touch, and a
    // panel's fill reaches the window's sides on its own (`Node::backdrop()`).
    const ScreenRect col = viewport.Column();
    const float x0 = col.x, y0 = col.y, x1 = col.x + col.w, y1 = col.y + col.h;
    // Drawn later is on top, as the hit test sees it: the last one in tree order wins.
    const auto& laid = canvas.nodes();
    for (size_t i = 1; i < laid.size();) {
        const NodeLayout& l = laid[i];
        const Node& n = *l.node;
        if (n.takesTouches() || n.blocksTouches()) {
            const Vec2 c = l.centre, s = l.size;
            // Half a pixel of slack for rounding in the layout.
            if (c.x - s.x * 0.5f <= x0 + 0.5f && c.y - s.y * 0.5f <= y0 + 0.5f &&
                c.x + s.x * 0.5f >= x1 - 0.5f && c.y + s.y * 0.5f >= y1 - 0.5f)
                top = &n;
        }
        // Entries of a scrolling list are clipped to it: none of them covers the screen
        // unless the list does.
        i = n.scroll() ? l.end : i + 1;
    }
    return top;
}

bool IsBeneath(const Node& canvasRoot, const Node& node, const Node& cover) {
    if (node.space() == Space::World) return true;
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
    visit(canvasRoot);
    // An ancestor of the cover is met first too, and lies beneath it.
    return seenNode && !seenCover;
}

}  // namespace engine
