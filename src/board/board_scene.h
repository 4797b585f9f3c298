#pragma once
// The board's objects of the game scene.
#include "engine/engine.h"

namespace game {

// Creates the GameManager node (with its template, number pictures and finger line), the
// CameraController node and the FingerLine object. The game scene builder calls it after
// it has created UiManager, so that UiManager starts first.
void BuildBoardObjects(engine::Engine& e);

}  // namespace game
