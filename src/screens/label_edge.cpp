/*
 * Draws an outlined label by stacking eight edge copies, spaced evenly on a circle, with one
 * centred copy over them. Awake builds the copies as children of the label's node, and Refresh
 * pushes the source label into them. The core copy and lastGround_ double as the record of what
 * was last drawn, so an unchanged label costs only a comparison.
 */
#include "screens/label_edge.h"

#include <cmath>
#include <string>

#include "engine/engine.h"

namespace game {

namespace {

constexpr int kEdgeCopies = 8;

float Luma(engine::Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

engine::Node* Copy(engine::Node* owner, const std::string& name, engine::Vec2 offset) {
    engine::Node* n = owner->NewChild(name);
    n->EditRect().anchor = {0.5f, 0.5f};
    n->EditRect().offset = offset;
    n->EditRect().size = owner->rect().size;
    n->AddLabel("", owner->label()->size, owner->label()->font, owner->label()->color);
    return n;
}

}  // namespace

void LabelEdge::Awake() {
    if (!node || !node->label()) return;
    for (int i = 0; i < kEdgeCopies; ++i) {
        // Equal steps of a full turn: i = 2 gives a quarter turn, an offset of about (0, width_).
        const float a = static_cast<float>(i) * 6.2831853f / kEdgeCopies;
        edges_.push_back(Copy(node, node->name + "Edge" + std::to_string(i),
                              {std::cos(a) * width_, std::sin(a) * width_}));
    }
    // Made after the edges so that it draws over them.
    core_ = Copy(node, node->name + "Core", {0, 0});
    Refresh();
}

void LabelEdge::Refresh() {
    if (!node || !node->label() || !core_) return;
    const engine::Label& src = *node->label();
    const engine::Color ground =
        ground_ && ground_->sprite() ? ground_->sprite()->color : engine::Color{};
    if (core_->label()->text == src.text && core_->label()->color == src.color &&
        core_->label()->size == src.size && ground == lastGround_)
        return;
    lastGround_ = ground;
    engine::Color base = src.color;
    uint8_t alpha = src.color.a;
    if (ground_) {
        base = ground;
        if (Luma(src.color) <= Luma(ground)) alpha = 0;  // dark text needs no edge
    }
    // With shade_ at 0.5 a channel of 200 becomes 100; an alpha of 0 hides the edges but keeps
    // them in place.
    const engine::Color edge{static_cast<uint8_t>(std::lround(base.r * shade_)),
                             static_cast<uint8_t>(std::lround(base.g * shade_)),
                             static_cast<uint8_t>(std::lround(base.b * shade_)), alpha};
    // The whole label is copied first, so the edge colour has to be set after it.
    for (engine::Node* n : edges_) {
        *n->EditLabel() = src;
        n->EditLabel()->color = edge;
    }
    *core_->EditLabel() = src;
    MarkChanged();
}

}  // namespace game
