#pragma once
// The mask over the tutorial board: four covers around the 3 x 3 board and one over each
// of its cells. A shown cover veils its cell and takes the press meant for it, so that a
// step leaves only its own root and the cells of its path open to the finger. A drag that
// began on an open cell still travels wherever the finger goes.
#include <cstdint>

#include "engine/engine.h"
#include "engine/node.h"

namespace game {

class TutorialMask : public engine::Behaviour, public engine::TouchReceiver {
  public:
    // Around the board.
    engine::Node* MaskUp = nullptr;
    engine::Node* MaskDown = nullptr;
    engine::Node* MaskLeft = nullptr;
    engine::Node* MaskRight = nullptr;
    // Over the cells: the first digit is the column x, the second the row y (0 = bottom).
    engine::Node* Mask00 = nullptr;
    engine::Node* Mask01 = nullptr;
    engine::Node* Mask02 = nullptr;
    engine::Node* Mask10 = nullptr;
    engine::Node* Mask11 = nullptr;
    engine::Node* Mask12 = nullptr;
    engine::Node* Mask20 = nullptr;
    engine::Node* Mask21 = nullptr;
    engine::Node* Mask22 = nullptr;

    const char* TypeName() const override { return "TutorialMask"; }

    // The covers of tutorial step n (0, 1, 2); any other value hides them all.
    void SetMaskState(int32_t n);
    // Takes the whole mask away with "MaskHide"; the covers keep their own states.
    void HideAll();

    // A press on a shown cover ends here: nothing beneath it hears of the touch.
    void OnPointerDown(const engine::TouchEvent&) override {}
    void OnDrag(const engine::TouchEvent&) override {}
    void OnPointerUp(const engine::TouchEvent&) override {}
};

}  // namespace game
