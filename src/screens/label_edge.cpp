#include "screens/label_edge.h"

#include <cmath>
#include <string>

#include "engine/engine.h"

namespace game {

namespace {

constexpr int kEdgeCopies = 8;

engine::Node* Copy(engine::Node* owner, const std::string& name, engine::Vec2 offset) {
    engine::Node* n = owner->NewChild(name);
    n->rect.anchor = {0.5f, 0.5f};
    n->rect.offset = offset;
    n->rect.size = owner->rect.size;
    n->AddLabel("", owner->label->size, owner->label->font, owner->label->color);
    return n;
}

}  // namespace

void LabelEdge::Awake() {
    if (!node || !node->label) return;
    for (int i = 0; i < kEdgeCopies; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / kEdgeCopies;
        edges_.push_back(Copy(node, node->name + "Edge" + std::to_string(i),
                              {std::cos(a) * width_, std::sin(a) * width_}));
    }
    core_ = Copy(node, node->name + "Core", {0, 0});
    Mirror();
}

void LabelEdge::Update(float) {
    Mirror();
}

void LabelEdge::Mirror() {
    if (!node || !node->label || !core_) return;
    const engine::Label& src = *node->label;
    if (core_->label->text == src.text && core_->label->color == src.color) return;
    const engine::Color edge{static_cast<uint8_t>(std::lround(src.color.r * shade_)),
                             static_cast<uint8_t>(std::lround(src.color.g * shade_)),
                             static_cast<uint8_t>(std::lround(src.color.b * shade_)), src.color.a};
    for (engine::Node* n : edges_) {
        *n->label = src;
        n->label->color = edge;
    }
    *core_->label = src;
    engine::Get().dirty = true;
}

}  // namespace game
