#pragma once
// The game scene (build index 1): the canvas of every screen with its layout numbers,
// the screen controller, the board controller's objects and the sound object.
#include "engine/engine.h"

namespace game {

void BuildGameScene(engine::Engine& engine);

}  // namespace game
