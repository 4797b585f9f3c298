#pragma once
// The canvas laid out in one pass over the tree: each shown node's screen rectangle, the
// clip of the scrolling lists around it and its alpha. Drawing, the hit test and the touch
// audit read the same pass, so a node's place is worked out once from its parent's instead
// of once per node up the whole parent chain.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/viewport.h"

namespace engine {

class Node;

// The part of the screen a node may draw and take touches in: everything, or the
// viewports of the scrolling lists around it, intersected.
struct ClipRect {
    bool on = false;
    Vec2 min, max;

    bool Contains(Vec2 p) const {
        return !on || (p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y);
    }
    // Narrowed to a list's rect, given by its centre and size in pixels.
    ClipRect Within(Vec2 centre, Vec2 size) const;
};

// Where one canvas node is in this pass.
struct NodeLayout {
    const Node* node = nullptr;
    Vec2 centre;                 // screen pixels
    Vec2 size;                   // as drawn: every scale on the way down applied, its own too
    Vec2 frameSize;              // its laid-out size before any scale
    Vec2 units;                  // the same in design units (what a child stretches in)
    Vec2 innerScale;             // the scale its parent draws its contents at
    ClipRect clip;               // the lists' viewports around it, within the column
    float alpha = 1;             // its own animated alpha times its parents'
    const Node* list = nullptr;  // the nearest scrolling list around it (not itself)
    size_t end = 0;              // one past its last descendant in `nodes()`
};

class Layout {
  public:
    // Lays out a canvas: the root and every active, live node below it, in tree order
    // (drawing order). Inactive subtrees are left out.
    void Run(const Node& canvasRoot, const Viewport& viewport);
    const std::vector<NodeLayout>& nodes() const { return nodes_; }
    // The node's entry in the last pass; null if the pass left it out.
    const NodeLayout* Find(const Node& node) const;

    // One node on its own, up its parent chain (for a single lookup between passes):
    // the centre, the laid-out size and the scale its parent draws it at.
    static void FrameOf(const Viewport& viewport, const Node& canvasRoot, const Node& node,
                        Vec2& centre, Vec2& size, Vec2& innerScale);
    // And its laid-out size in design units.
    static void FrameOf(const Viewport& viewport, const Node& canvasRoot, const Node& node,
                        Vec2& centre, Vec2& size, Vec2& innerScale, Vec2& units);
    // Its centre and drawn size in pixels.
    static void RectOf(const Viewport& viewport, const Node& canvasRoot, const Node& node,
                       Vec2& centre, Vec2& size);
    // Outside the column is background only.
    static ClipRect ColumnClip(const Viewport& viewport);
    // A pressed button is drawn a little smaller.
    static float PressFactor(const Node& node);

  private:
    std::vector<NodeLayout> nodes_;
    // Made on the first lookup after a pass: drawing and the hit test only walk the list.
    mutable std::unordered_map<const Node*, size_t> index_;
    mutable bool indexed_ = false;
};

}  // namespace engine
