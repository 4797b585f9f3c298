/*
 * Stores a theme's swatches and colours nodes from them. Paint takes a node's tag, finds the
 * swatch and token in the table, and writes the colour to the node's sprite or, without one, its
 * label.
 */
#include "engine/style.h"

#include "engine/node.h"

namespace engine {

StyleTable& StyleTable::Set(Role role, const Swatch& s) {
    const auto r = static_cast<size_t>(role);
    for (size_t i = 0; i < kStates; ++i) {
        swatches_[r][i] = s;
        // Only state 0, Normal, stays marked: in At the other states fall back to it, and any
        // override set for them earlier is dropped.
        set_[r][i] = i == 0;
    }
    return *this;
}

StyleTable& StyleTable::Set(Role role, State state, const Swatch& s) {
    const auto r = static_cast<size_t>(role), i = static_cast<size_t>(state);
    swatches_[r][i] = s;
    set_[r][i] = true;
    return *this;
}

const Swatch& StyleTable::At(Role role, State state) const {
    const auto r = static_cast<size_t>(role), i = static_cast<size_t>(state);
    if (r >= kRoles || i >= kStates) return swatches_[0][0];
    return set_[r][i] ? swatches_[r][i] : swatches_[r][0];
}

void Paint(Node& n, const StyleTable& table) {
    if (n.style().role == Role::None) return;
    Color c = table.Get(n.style());
    // A veil wears the surface's colour at its own strength.
    if (n.style().role == Role::Overlay && n.sprite()) c.a = n.sprite()->color.a;
    if (n.sprite())
        n.EditSprite()->color = c;
    else if (n.label())
        n.EditLabel()->color = c;
}

}  // namespace engine
