/*
 * Fills one function-local static theme through a lambda called on the spot, so every caller
 * shares one fully built object.
 */
#include "content/look.h"

namespace content::theme {

const engine::Theme& Look() {
    static const engine::Theme look = [] {
        engine::Theme t;
        t.fonts = {kRegularFont, kBoldFont};
        AddIcons(t.icons);
        engine::AddDotGrid(t.icons);
        engine::AddOutline(t.icons);
        t.appIcon = PaintAppIcon;
        return t;
    }();
    return look;
}

}  // namespace content::theme
