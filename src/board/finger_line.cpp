/*
 * Stretches, turns and tints one capsule so that it spans two world points, until it is hidden.
 */
#include "board/finger_line.h"

#include <cmath>

#include "board/game_manager.h"

namespace game {

void FingerLine::Show(engine::Vec3 _from, engine::Vec3 _to, int32_t _colorType) {
    const GameManager* gm = GameManager::instance;
    if (LineColor && LineColor->sprite() && gm && _colorType >= 0 &&
        static_cast<size_t>(_colorType) < gm->ColorList.size())
        LineColor->EditSprite()->color = gm->ColorList[static_cast<size_t>(_colorType)];
    if (!node) return;
    node->SetPosition((_from + _to) / 2);
    // The capsule is two units long at scale 1, so a distance of 3 needs 1.5.
    node->SetScale(engine::Vec3{(_to - _from).Length() * 0.5f, 0.12f, 0});
    const float dx = _to.x - _from.x;
    const float dy = _to.y - _from.y;
    // Near-vertical lines take 90 degrees outright, since a dx near zero cannot serve as divisor.
    const float angle = std::abs(dx) < 0.01f ? 90.0f : std::atan(dy / dx) * 180.0f / 3.1415927f;
    node->SetRotation(angle);
    node->SetActive(true);
}

void FingerLine::Hide() {
    if (node) node->SetActive(false);
}

bool FingerLine::IsShown() const {
    return node && node->active();
}

}  // namespace game
