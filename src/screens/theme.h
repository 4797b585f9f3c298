#pragma once
// The house palette in its two themes. The screens are built in the light one (the
// colours of scene_widgets.h); the dark one recolours the live canvas by role: the
// background, cards and white pills turn dark, their text turns light, and the round
// button faces stay light so that the icon tints (working and not working) keep their
// meaning. The board's colours, the interface colours and any text on a coloured fill are
// never touched.
#include "engine/math.h"
#include "engine/node.h"

namespace engine {
class Engine;
}

namespace game::theme {

struct Palette {
    engine::Color background;  // behind everything
    engine::Color panel;       // cards, pills and full panels
    engine::Color disc;        // the round faces of icon buttons
    engine::Color shadow;      // the soft shadow under a card
    engine::Color text;        // titles and labels on a surface
    engine::Color caption;     // secondary text on a surface
    engine::Color errorRed;    // the invalid-move message on the background
    engine::Color dim;         // the cover over what is beneath
    engine::Color chromePill;  // the leading pill (continue, the tutorial's next)
    engine::Color onChrome;    // text on the leading pill
    engine::Color switchIcon;  // a settings switch's icon on its card
    engine::Color track;       // the empty part of a progress bar
};

const Palette& Light();
const Palette& Dark();
// The palette in use.
const Palette& Current();
bool IsDark();

// Switches the theme: recolours every canvas object of `engine` whose colour is a house
// colour of the other theme, and the window's clear colour. Applying the theme in use
// does nothing; with no engine only the theme in use changes.
void Apply(engine::Engine* engine, bool dark);
// Forgets the theme in use (a new scene is built light).
void Reset();

}  // namespace game::theme
