#pragma once
// The house themes as tables from role (and state) to colour, rim and shadow: the light one
// every screen is built in and the dark one. A theme is switched by handing the engine the
// other table; every tagged part is then painted from it. The board's path colours and the
// interface colours of the maps are no role's: they stay in both themes.
#include "engine/style.h"

namespace engine {
class Engine;
}

namespace game::theme {

const engine::StyleTable& Light();
const engine::StyleTable& Dark();

// Hands `engine` the dark or the light table (a no-op without an engine).
void Apply(engine::Engine* engine, bool dark);
// Whether `engine` shows the dark table.
bool IsDark(const engine::Engine* engine);

}  // namespace game::theme
