#include "screens/style_tables.h"

#include "engine/engine.h"
#include "screens/level_btn.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game::theme {

namespace {

using engine::Color;
using engine::Role;
using engine::State;
using engine::Swatch;

constexpr Color kNone{0, 0, 0, 0};

}  // namespace

// The light theme: the colours the screens were designed in.
const engine::StyleTable& Light() {
    static const engine::StyleTable t = [] {
        engine::StyleTable s("light");
        s.Set(Role::Surface, {scene::kBackground, kNone, kNone, scene::kText})
            .Set(Role::Card, {scene::kPanel, kNone, scene::kShadow, scene::kText})
            .Set(Role::Primary, {scene::kChromePill, kNone, scene::kShadow, scene::kOnChrome})
            .Set(Role::Secondary, {scene::kPanel, kNone, scene::kShadow, scene::kText})
            .Set(Role::RoundButton,
                 {scene::kPanel, scene::kSurfaceEdge, scene::kShadow, UiManager::kIconWorking})
            // A disabled round button: a faint icon in a faint rim.
            .Set(Role::RoundButton, State::Disabled,
                 {scene::kPanel, Color{206, 206, 204, 255}, scene::kShadow,
                  UiManager::kIconNotWorking})
            .Set(Role::Tile, {LevelBtn::kWhite, kNone, kNone, LevelBtn::kDarkGrey})
            .Set(Role::Title, {kNone, kNone, kNone, scene::kText})
            .Set(Role::Body, {kNone, kNone, kNone, scene::kText})
            .Set(Role::Caption, {kNone, kNone, kNone, scene::kCaption})
            .Set(Role::Error, {kNone, kNone, kNone, scene::kErrorRed})
            .Set(Role::EmptyDot, {content::theme::kBoardColors[0], kNone, kNone, scene::kText})
            .Set(Role::Overlay, {scene::kBackground, kNone, kNone, scene::kText})
            .Set(Role::Scrim, {scene::kDim, kNone, kNone, scene::kText})
            .Set(Role::Track, {Color{232, 232, 230, 255}, kNone, kNone, scene::kCaption})
            .Set(Role::Switch, {scene::kPanel, kNone, kNone, UiManager::kIconWorking})
            .Set(Role::Switch, State::Selected,
                 {Color{224, 234, 250, 255}, kNone, kNone, Color{44, 88, 170, 255}});
        return s;
    }();
    return t;
}

// The dark theme, each role chosen and measured (legibility tests print the ratios): text
// on the surface and on cards at 4.5:1 and more, shapes at 3:1, and no light part larger
// than a glyph: round buttons and tiles are dark faces with a light icon or number.
const engine::StyleTable& Dark() {
    static const engine::StyleTable t = [] {
        engine::StyleTable s("dark");
        s.dark = true;
        const Color surface{24, 25, 27, 255}, card{38, 40, 44, 255}, raised{48, 50, 55, 255};
        const Color text{236, 237, 239, 255}, caption{178, 180, 185, 255};
        const Color shadow{0, 0, 0, 90}, hairline{104, 107, 114, 255};
        s.Set(Role::Surface, {surface, kNone, kNone, text})
            .Set(Role::Card, {card, kNone, shadow, text})
            // A light pill would be the largest light surface on a dark screen: the leading
            // button is the interface blue with white text (5:1) instead.
            .Set(Role::Primary,
                 {Color{61, 109, 200, 255}, kNone, shadow, Color{255, 255, 255, 255}})
            .Set(Role::Secondary, {raised, hairline, shadow, text})
            .Set(Role::RoundButton, {raised, hairline, shadow, Color{214, 216, 220, 255}})
            .Set(Role::RoundButton, State::Disabled,
                 {raised, Color{62, 64, 70, 255}, shadow, Color{88, 91, 97, 255}})
            .Set(Role::Tile, {card, kNone, kNone, text})
            .Set(Role::Title, {kNone, kNone, kNone, text})
            .Set(Role::Body, {kNone, kNone, kNone, text})
            .Set(Role::Caption, {kNone, kNone, kNone, caption})
            .Set(Role::Error, {kNone, kNone, kNone, Color{240, 110, 104, 255}})
            // Dimmer than the dimmest root (blue), yet 3:1 on the surface.
            .Set(Role::EmptyDot, {Color{100, 102, 108, 255}, kNone, kNone, text})
            .Set(Role::Overlay, {surface, kNone, kNone, text})
            .Set(Role::Scrim, {Color{0, 0, 0, 150}, kNone, kNone, text})
            .Set(Role::Track, {Color{62, 64, 70, 255}, kNone, kNone, caption})
            .Set(Role::Switch, {card, kNone, kNone, caption})
            .Set(Role::Switch, State::Selected,
                 {Color{40, 62, 104, 255}, kNone, kNone, Color{184, 208, 255, 255}});
        return s;
    }();
    return t;
}

void Apply(engine::Engine* engine, bool dark) {
    if (!engine) return;
    engine->SetStyleTable(dark ? &Dark() : &Light());
}

bool IsDark(const engine::Engine* engine) {
    return engine && engine->styleTable() && engine->styleTable()->dark;
}

}  // namespace game::theme
