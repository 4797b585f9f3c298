#include "engine/layout.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

ClipRect ClipRect::Within(Vec2 centre, Vec2 size) const {
    Vec2 lo{centre.x - size.x * 0.5f, centre.y - size.y * 0.5f};
    Vec2 hi{centre.x + size.x * 0.5f, centre.y + size.y * 0.5f};
    if (on) {
        lo = {std::max(lo.x, min.x), std::max(lo.y, min.y)};
        hi = {std::min(hi.x, max.x), std::min(hi.y, max.y)};
    }
    return {true, lo, hi};
}

ClipRect Layout::ColumnClip(const Viewport& e) {
    if (!e.letterboxed()) return ClipRect{};
    const ScreenRect c = e.Column();
    return ClipRect{true, {c.x, c.y}, {c.x + c.w, c.y + c.h}};
}

float Layout::PressFactor(const Node& n) {
    return (n.button() && n.button()->pressed) ? 0.95f : 1.0f;
}

namespace {

// The column itself: the frame of the canvas root.
void RootFrame(const Viewport& e, Vec2& centre, Vec2& size, Vec2& innerScale, Vec2& units) {
    const ScreenRect c = e.Column();
    centre = {c.x + c.w * 0.5f, c.h * 0.5f};
    size = {c.w, c.h};
    innerScale = {1, 1};
    units = e.CanvasSize();
}

// A child's frame from its parent's: the parent's centre, its laid-out size and the scale
// it is drawn at. Both the pass and the single lookup go through here, so they agree to
// the bit.
void ChildFrame(const Viewport& e, const Node& node, const Node& parent, bool parentIsRoot, Vec2 pc,
                Vec2 ps, Vec2 pscale, Vec2 punits, Vec2& centre, Vec2& size, Vec2& innerScale,
                Vec2& units) {
    const float s = e.CanvasScale();
    // An animated panel scales its contents.
    Vec2 inner = pscale;
    if (!parentIsRoot) {
        const float f = Layout::PressFactor(parent);
        inner = {pscale.x * parent.scale().x * parent.anim().scale.x * f,
                 pscale.y * parent.scale().y * parent.anim().scale.y * f};
    }
    Vec2 own;
    Vec2 rel;  // centre relative to the parent's centre, before the parent's scale
    if (parent.scroll() && parent.scroll()->content == &node) {
        // The content hangs from the list's top edge, moved up by the scroll offset.
        own = {ps.x, parent.scroll()->contentHeight * s};
        units = {punits.x, parent.scroll()->contentHeight};
        rel = {0, -ps.y * 0.5f + own.y * 0.5f - parent.scroll()->offset * s};
    } else {
        const RectLayout& r = node.rect();
        units = r.SizeWithin(punits);
        own = units * s;
        // The pivot's distance from the centre; none for a centred node.
        const Vec2 toCentre{r.pivot.x == 0.5f ? 0.0f : (0.5f - r.pivot.x) * units.x,
                            r.pivot.y == 0.5f ? 0.0f : (0.5f - r.pivot.y) * units.y};
        rel = {(r.anchor.x - 0.5f) * ps.x + (r.offset.x + toCentre.x) * s,
               (r.anchor.y - 0.5f) * ps.y + (r.offset.y + toCentre.y) * s};
    }
    rel = {rel.x + node.anim().offset.x * s, rel.y + node.anim().offset.y * s};
    centre = {pc.x + rel.x * inner.x, pc.y + rel.y * inner.y};
    size = own;
    innerScale = inner;
}

// The drawn size: the laid-out size at every scale on the way down and the node's own.
Vec2 DrawnSize(const Node& node, Vec2 frameSize, Vec2 inner) {
    const float f = Layout::PressFactor(node);
    return {frameSize.x * inner.x * node.scale().x * node.anim().scale.x * f,
            frameSize.y * inner.y * node.scale().y * node.anim().scale.y * f};
}

}  // namespace

void Layout::FrameOf(const Viewport& e, const Node& canvasRoot, const Node& node, Vec2& centre,
                     Vec2& size, Vec2& innerScale) {
    Vec2 units;
    FrameOf(e, canvasRoot, node, centre, size, innerScale, units);
}

void Layout::FrameOf(const Viewport& e, const Node& canvasRoot, const Node& node, Vec2& centre,
                     Vec2& size, Vec2& innerScale, Vec2& units) {
    const Node* parent = node.parent();
    if (&node == &canvasRoot || !parent) {
        RootFrame(e, centre, size, innerScale, units);
        return;
    }
    Vec2 pc, ps, pscale, punits;
    FrameOf(e, canvasRoot, *parent, pc, ps, pscale, punits);
    ChildFrame(e, node, *parent, parent == &canvasRoot, pc, ps, pscale, punits, centre, size,
               innerScale, units);
}

void Layout::RectOf(const Viewport& e, const Node& canvasRoot, const Node& node, Vec2& centre,
                    Vec2& size) {
    Vec2 base, inner;
    FrameOf(e, canvasRoot, node, centre, base, inner);
    if (&node == &canvasRoot || !node.parent()) {
        size = base;
        return;
    }
    size = DrawnSize(node, base, inner);
}

void Layout::Run(const Node& root, const Viewport& e) {
    nodes_.clear();
    index_.clear();
    indexed_ = false;
    if (!root.active() || root.destroyed()) return;
    NodeLayout top;
    top.node = &root;
    RootFrame(e, top.centre, top.frameSize, top.innerScale, top.units);
    top.size = top.frameSize;
    top.clip = ColumnClip(e);
    top.alpha = root.anim().alpha;
    nodes_.push_back(top);

    // Depth first, parents before children, as the tree is drawn.
    struct Walk {
        const Viewport& e;
        std::vector<NodeLayout>& out;
        const Node& root;
        void Children(size_t at) {
            const Node& parent = *out[at].node;
            for (const auto& child : parent.children()) {
                const Node& n = *child;
                if (!n.active() || n.destroyed()) continue;
                const NodeLayout& p = out[at];
                NodeLayout l;
                l.node = &n;
                ChildFrame(e, n, parent, &parent == &root, p.centre, p.frameSize, p.innerScale,
                           p.units, l.centre, l.frameSize, l.innerScale, l.units);
                l.size = DrawnSize(n, l.frameSize, l.innerScale);
                // A list clips what is inside it; the root's children start from the column.
                l.clip = (parent.scroll() && &parent != &root) ? p.clip.Within(p.centre, p.size)
                                                               : p.clip;
                l.list = (parent.scroll() && &parent != &root) ? &parent : p.list;
                l.alpha = p.alpha * n.anim().alpha;
                out.push_back(l);
                const size_t mine = out.size() - 1;
                Children(mine);
                out[mine].end = out.size();
            }
        }
    } walk{e, nodes_, root};
    walk.Children(0);
    nodes_[0].end = nodes_.size();
}

const NodeLayout* Layout::Find(const Node& node) const {
    if (!indexed_) {
        index_.reserve(nodes_.size());
        for (size_t i = 0; i < nodes_.size(); ++i) index_.emplace(nodes_[i].node, i);
        indexed_ = true;
    }
    auto it = index_.find(&node);
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

}  // namespace engine
