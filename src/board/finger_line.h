#pragma once
// The thin line from the head of the path being drawn to the finger.
#include <cstdint>

#include "engine/math.h"
#include "engine/node.h"

namespace game {

class FingerLine : public engine::Behaviour {
  public:
    // The sprite part that gives the line its colour (set in the scene).
    engine::Node* LineColor = nullptr;

    const char* TypeName() const override { return "FingerLine"; }
    void Show(engine::Vec3 _from, engine::Vec3 _to, int32_t _colorType);
    void Hide();
    bool IsShown() const;
};

}  // namespace game
