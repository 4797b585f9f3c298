#pragma once
// The start-up scene (build index 0): the title on the plain background, and `Init`.
namespace engine {
class Engine;
}

namespace game {

void BuildInitScene(engine::Engine& engine);

}  // namespace game
