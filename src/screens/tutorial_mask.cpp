/*
 * Maps a tutorial step to the covers that stay up, and fades the whole mask through its own node's
 * animator.
 */
#include "screens/tutorial_mask.h"

#include <initializer_list>
#include <string>

#include "screens/ui_helpers.h"

namespace game {

void TutorialMask::SetMaskState(int32_t n) {
    ui::Diagnostic(engine(), "SetMaskState " + std::to_string(n));
    const bool step = n >= 0 && n <= 2;
    auto show = [](std::initializer_list<engine::Node*> covers, bool on) {
        for (engine::Node* c : covers) ui::Show(c, on);
    };
    show({MaskUp, MaskDown, MaskLeft, MaskRight}, step);
    // Each step opens its root and the cells its path fills.
    show({Mask00, Mask01}, step && n != 0);
    // Step 1 runs through (0,2), (1,2) and (1,1), so these covers drop only then and return for
    // steps 0 and 2.
    show({Mask02, Mask12, Mask11}, step && n != 1);
    show({Mask22, Mask21, Mask20, Mask10}, step && n != 2);
    MarkChanged();
}

void TutorialMask::HideAll() {
    ui::PlayAnim(node, "MaskHide");
}

}  // namespace game
