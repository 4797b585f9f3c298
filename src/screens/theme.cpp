#include "screens/theme.h"

#include "engine/engine.h"
#include "engine/picture.h"
#include "screens/scene_widgets.h"

namespace game::theme {

namespace {

using engine::Color;

bool Same(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool dark = false;

bool IsDisc(const engine::Node& n) {
    return n.sprite && n.sprite->picture &&
           n.sprite->picture->kind == engine::Picture::Kind::Circle;
}

// The colour of the nearest surface under a label: its own node's or an ancestor's sprite.
const engine::Node* SurfaceOf(const engine::Node& n) {
    for (const engine::Node* p = &n; p; p = p->parent())
        if (p->sprite && p->sprite->picture) return p;
    return nullptr;
}

// Whether `surface` is one of the theme's own surfaces (in either theme).
bool IsHouseSurface(const engine::Node* surface, const Palette& from) {
    if (!surface) return true;  // the bare canvas: the background
    const Color c = surface->sprite->color;
    return Same(c, from.background) || Same(c, from.panel) || Same(c, from.disc) ||
           Same(c, from.chromePill);
}

// A settings switch: a round face on a card. Its face is the card's own colour, so only
// the icon shows.
bool IsSwitchFace(const engine::Node& n, const Palette& from, const Palette& to) {
    if (!IsDisc(n) || !n.parent() || !n.parent()->sprite || !n.parent()->sprite->picture)
        return false;
    const engine::Node& card = *n.parent();
    const Color c = card.sprite->color;
    return card.sprite->picture->kind == engine::Picture::Kind::RoundRect &&
           (Same(c, from.panel) || Same(c, to.panel));
}

void Recolour(engine::Node& n, const Palette& from, const Palette& to) {
    // A level button's fill is white or its map's colour by the level's state, in both themes.
    if (n.sprite && n.member != "BtnColor") {
        Color& c = n.sprite->color;
        const bool onSwitch = n.parent() && IsSwitchFace(*n.parent(), from, to);
        if (Same(c, from.background))
            c = to.background;
        else if (Same(c, from.panel))
            c = IsDisc(n) && !IsSwitchFace(n, from, to) ? to.disc : to.panel;
        else if (Same(c, from.disc) && IsDisc(n))
            c = to.disc;
        else if (Same(c, from.shadow))
            c = to.shadow;
        else if (Same(c, from.dim))
            c = to.dim;
        else if (Same(c, from.chromePill))
            c = to.chromePill;
        else if (onSwitch && Same(c, from.switchIcon))
            c = to.switchIcon;
        else if (Same(c, from.track))
            c = to.track;
    }
    if (n.label) {
        // Text that fills a coloured face (a map-coloured pill, a passed level) keeps its
        // colour; text beside a coloured edge (a map button's border) is on the card within.
        const engine::Node* surface = SurfaceOf(n);
        if (surface == &n) surface = SurfaceOf(*n.parent());
        const bool fillsFace = surface && surface->rect.size.x <= n.rect.size.x + 0.5f &&
                               surface->rect.size.y <= n.rect.size.y + 0.5f;
        if (fillsFace && !IsHouseSurface(surface, from) && !IsHouseSurface(surface, to)) return;
        Color& c = n.label->color;
        const bool onChrome = surface && (Same(surface->sprite->color, from.chromePill) ||
                                          Same(surface->sprite->color, to.chromePill));
        if (onChrome) {
            if (Same(c, from.onChrome)) c = to.onChrome;
            return;
        }
        if (surface && IsDisc(*surface) && !IsSwitchFace(*surface, from, to))
            return;  // round faces stay light in both themes
        if (Same(c, from.text))
            c = to.text;
        else if (Same(c, from.caption))
            c = to.caption;
        else if (Same(c, from.errorRed))
            c = to.errorRed;
    }
}

}  // namespace

const Palette& Light() {
    static const Palette p{.background = scene::kBackground,
                           .panel = scene::kPanel,
                           .disc = scene::kPanel,
                           .shadow = scene::kShadow,
                           .text = scene::kText,
                           .caption = scene::kCaption,
                           .errorRed = scene::kErrorRed,
                           .dim = scene::kDim,
                           .chromePill = scene::kChromePill,
                           .onChrome = scene::kOnChrome,
                           .switchIcon = Color{113, 113, 113, 255},
                           .track = Color{232, 232, 230, 255}};
    return p;
}

// Contrast on the dark background (24,25,27) and cards (38,40,44): text 15:1 and 12.6:1,
// captions 8.5:1 and 7.1:1, the error red 6:1; the light discs keep the icon tints at
// 4:1 (working) against 1.3:1 (not working), as on white; the leading pill turns light
// with dark text (12.8:1); a switch's icon on a dark card is light grey (7.1:1). The path
// colours read on the dark background at 3.5:1 (5) to 8:1 (2).
const Palette& Dark() {
    static const Palette p{.background = Color{24, 25, 27, 255},
                           .panel = Color{38, 40, 44, 255},
                           .disc = Color{232, 232, 229, 255},
                           .shadow = Color{0, 0, 0, 90},
                           .text = Color{236, 237, 239, 255},
                           .caption = Color{178, 180, 185, 255},
                           .errorRed = Color{240, 110, 104, 255},
                           .dim = Color{0, 0, 0, 150},
                           .chromePill = Color{232, 232, 229, 255},
                           .onChrome = Color{33, 35, 38, 255},
                           .switchIcon = Color{178, 180, 185, 255},
                           .track = Color{62, 64, 70, 255}};
    return p;
}

const Palette& Current() {
    return dark ? Dark() : Light();
}

bool IsDark() {
    return dark;
}

void Apply(engine::Engine* engine, bool on) {
    if (on == dark) return;
    const Palette& from = Current();
    const Palette& to = on ? Dark() : Light();
    dark = on;
    if (!engine) return;
    engine::Engine& eng = *engine;
    eng.clearColor = to.background;
    eng.ForEachNode([&](engine::Node& n) {
        for (const engine::Node* p = &n; p; p = p->parent())
            if (p == &eng.canvasRoot()) return Recolour(n, from, to);
        // In the world only the veils of the background's colour (the tutorial's covers)
        // are the theme's; the board keeps its own colours.
        if (n.sprite && n.sprite->color.a < 255 &&
            Same(Color{n.sprite->color.r, n.sprite->color.g, n.sprite->color.b, 255},
                 from.background))
            n.sprite->color =
                Color{to.background.r, to.background.g, to.background.b, n.sprite->color.a};
    });
    eng.MarkChanged();
}

void Reset() {
    dark = false;
}

}  // namespace game::theme
