#pragma once
// TEMPORARY, for the game's call sites that have not yet been moved to the engine of their
// own tree (or one they are handed): the most recently made engine. Nothing in the engine
// uses it. It goes as one piece: this file, legacy_global.cpp, its include at the end of
// engine.h and the two calls in Engine's constructor and destructor.
namespace engine {

class Engine;

Engine& Get();
bool HasEngine();

namespace legacy {
void EngineMade(Engine* engine);
void EngineGone(Engine* engine);
}  // namespace legacy

}  // namespace engine
