// The draw list: world sprites and labels in drawing order, then the canvas in tree
// order, every quad already in pixels. The canvas is read from one layout pass.
#include "engine/draw_list.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/node.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// The alpha is limited to 0 to 1 before it scales the colour's own, so a value outside that range
// cannot wrap the byte. It is rounded: 255 at 0.5 gives 128. Darkening takes 15 percent off each
// colour channel and truncates, so 255 becomes 216; the alpha is not darkened.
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

void SetClip(DrawItem& d, const ClipRect& clip) {
    d.clip = clip.on;
    d.clipMin = clip.min;
    d.clipMax = clip.max;
}

using Items = std::vector<std::pair<int, DrawItem>>;

void AddWorldItems(const Viewport& v, const Node& node, const ClipRect& clip, Items& world,
                   int& seq);
void AddCanvasItems(const Viewport& v, const NodeLayout& l, Items& canvas, int& seq);
void BuildDrawItems(const Viewport& v, const Node& canvasRoot, const Node& n, Items& world,
                    Items& canvas, int& seq);

}  // namespace

// World and canvas items are gathered apart and joined at the end, so a world item is drawn
// beneath every canvas item whatever its order. Canvas nodes hung in the world tree are gathered
// before the layout pass is read, so they lie under those of the canvas tree.
DrawList BuildDrawList(const Node& worldRoot, const Node& canvasRoot, const Layout& laid,
                       const Viewport& v, Color clear) {
    DrawList list;
    list.clear = clear;
    Items world, canvas;
    int seq = 0;
    BuildDrawItems(v, canvasRoot, worldRoot, world, canvas, seq);
    for (const NodeLayout& l : laid.nodes()) {
        // A world node hung in the canvas tree joins the world items and is sorted among them by
        // its order.
        if (l.node->space() == Space::World)
            AddWorldItems(v, *l.node, l.clip, world, seq);
        else
            AddCanvasItems(v, l, canvas, seq);
    }
    // Equal orders must keep the order they were gathered in, hence the stable sort: A, B and C
    // with orders 2, 1 and 2 are drawn as B, A, C. Canvas items are left unsorted, as their place
    // in the tree decides.
    std::stable_sort(world.begin(), world.end(),
                     [](auto& a, auto& b) { return a.second.order < b.second.order; });
    list.items.reserve(world.size() + canvas.size());
    for (auto& w : world) list.items.push_back(std::move(w.second));
    for (auto& c : canvas) list.items.push_back(std::move(c.second));
    return list;
}

namespace {

void BuildDrawItems(const Viewport& v, const Node& canvasRoot, const Node& n, Items& world,
                    Items& canvas, int& seq) {
    // The world tree; a canvas node hung in it is laid out on its own.
    std::function<void(const Node&, float)> visit = [&](const Node& node, float parentAlpha) {
        // Leaving here drops the node's whole subtree, since the children are visited further
        // down.
        if (!node.active() || node.destroyed()) return;
        const ClipRect column = Layout::ColumnClip(v);
        // Gathers the animated alpha on the way down, for canvas nodes only; world items ask the
        // node for WorldAlpha. A canvas child at 0.5 under a parent at 0.5 is drawn at 0.25.
        const float alpha = parentAlpha * node.anim().alpha;
        if (node.space() == Space::World) {
            AddWorldItems(v, node, column, world, seq);
        } else {
            // Fills in by hand the entry a layout pass would supply, so AddCanvasItems can serve
            // both sources.
            NodeLayout l;
            l.node = &node;
            Vec2 base, inner;
            Layout::FrameOf(v, canvasRoot, node, l.centre, base, inner);
            Layout::RectOf(v, canvasRoot, node, l.centre, l.size);
            l.innerScale = inner;
            l.clip = column;
            l.alpha = alpha;
            AddCanvasItems(v, l, canvas, seq);
        }
        for (auto& child : node.children()) visit(*child, alpha);
    };
    visit(n, 1.0f);
}

// The sprite is added before the label, so at equal orders the text lies on top of its own sprite.
// A pressed button darkens the sprite but not the label.
void AddWorldItems(const Viewport& v, const Node& node, const ClipRect& clip, Items& world,
                   int& seq) {
    const bool darken = node.button() && node.button()->pressed;
    if (node.sprite() && node.sprite()->picture) {
        DrawItem d;
        const Vec2 h = node.sprite()->size * 0.5f;
        Vec3 corners[4] = {node.LocalToWorld({-h.x, h.y, 0}), node.LocalToWorld({h.x, h.y, 0}),
                           node.LocalToWorld({h.x, -h.y, 0}), node.LocalToWorld({-h.x, -h.y, 0})};
        for (int i = 0; i < 4; ++i) d.corners[i] = v.WorldToScreen(corners[i]);
        d.color = Tint(node.sprite()->color, node.WorldAlpha(), darken);
        d.restAlpha = node.sprite()->color.a;
        d.picture = node.sprite()->picture;
        // Measured along the projected edges, so a turned sprite gets its true size and not that
        // of the upright box around it.
        d.pixelWidth = (d.corners[1] - d.corners[0]).Length();
        d.pixelHeight = (d.corners[3] - d.corners[0]).Length();
        d.order = node.sprite()->order;
        SetClip(d, clip);
        world.emplace_back(seq++, std::move(d));
    }
    if (node.label() && !node.label()->text.empty()) {
        DrawItem d;
        Vec3 o = node.LocalToWorld({0, 0, 0});
        Vec2 c = v.WorldToScreen(o);
        // Only the vertical scale counts: size 0.5 at 100 pixels per unit under a world scale of 2
        // gives 100 pixels.
        float px = node.label()->size * v.PixelsPerWorldUnit() * node.WorldScale().y;
        // A world label has no box: all four corners fall on the node's origin, and the pixel size
        // alone tells how large the text is.
        d.corners[0] = d.corners[3] = c;
        d.corners[1] = d.corners[2] = c;
        // The item holds a pointer, not a copy of the text, so the label must outlive the draw
        // list.
        d.label = node.label();
        d.labelPixelSize = px;
        d.color = Tint(node.label()->color, node.WorldAlpha(), false);
        d.restAlpha = node.label()->color.a;
        d.order = node.label()->order;
        SetClip(d, clip);
        world.emplace_back(seq++, std::move(d));
    }
}

void AddCanvasItems(const Viewport& v, const NodeLayout& l, Items& canvas, int& seq) {
    const Node& node = *l.node;
    const Vec2 c = l.centre, s = l.size;
    const bool darken = node.button() && node.button()->pressed;
    Vec2 tl{c.x - s.x * 0.5f, c.y - s.y * 0.5f};
    Vec2 br{c.x + s.x * 0.5f, c.y + s.y * 0.5f};
    float r = (node.rotation() + node.anim().rotation) * kDegToRad;
    // Turns a point about the centre. Screen y grows downwards, so a positive angle turns
    // counter-clockwise as seen: at 90 degrees a point 10 pixels right of the centre lands 10
    // pixels above it.
    auto rot = [&](Vec2 p) {
        if (r == 0) return p;
        Vec2 q = p - c;
        return Vec2{c.x + q.x * std::cos(r) + q.y * std::sin(r),
                    c.y - q.x * std::sin(r) + q.y * std::cos(r)};
    };
    if (node.sprite() && node.sprite()->picture) {
        DrawItem d;
        d.corners[0] = rot(tl);
        d.corners[1] = rot({br.x, tl.y});
        d.corners[2] = rot(br);
        d.corners[3] = rot({tl.x, br.y});
        d.color = Tint(node.sprite()->color, l.alpha, darken);
        d.restAlpha = node.sprite()->color.a;
        d.picture = node.sprite()->picture;
        d.pixelWidth = s.x;
        d.pixelHeight = s.y;
        SetClip(d, l.clip);
        const ClipRect column = Layout::ColumnClip(v);
        // Only a backdrop clipped to exactly the column's sides is widened; one inside a narrower
        // clip stays within it. In a 1600 by 800 window with a 600 pixel column starting at 500,
        // both bands are 500 wide, so a 600 pixel backdrop grows to 1600. The clip must open to
        // the window's sides as well, or the bands would be cut off again.
        if (node.backdrop() && column.on && l.clip.min.x == column.min.x &&
            l.clip.max.x == column.max.x) {
            // Widened by the bands beside the column, so at rest it fills the window, and
            // moving it moves all of it.
            const float left = v.columnLeft;
            const float right = static_cast<float>(v.screenW) - v.columnLeft - v.columnW;
            d.corners[0] = {tl.x - left, tl.y};
            d.corners[1] = {br.x + right, tl.y};
            d.corners[2] = {br.x + right, br.y};
            d.corners[3] = {tl.x - left, br.y};
            d.pixelWidth = s.x + left + right;
            d.clipMin.x = 0;
            d.clipMax.x = static_cast<float>(v.screenW);
        }
        canvas.emplace_back(seq++, std::move(d));
    }
    if (node.label() && !node.label()->text.empty()) {
        DrawItem d;
        d.corners[0] = tl;
        d.corners[1] = {br.x, tl.y};
        d.corners[2] = br;
        d.corners[3] = {tl.x, br.y};
        d.label = node.label();
        // Each scale that acts on the node is multiplied in, so the text grows and shrinks with
        // its rect. Size 20 at 1.5 pixels per unit, with the other factors at 1, gives 30 pixels.
        d.labelPixelSize = node.label()->size * v.CanvasScale() * l.innerScale.y * node.scale().y *
                           node.anim().scale.y * Layout::PressFactor(node);
        d.color = Tint(node.label()->color, l.alpha, false);
        d.restAlpha = node.label()->color.a;
        SetClip(d, l.clip);
        canvas.emplace_back(seq++, std::move(d));
    }
}

}  // namespace

}  // namespace engine
