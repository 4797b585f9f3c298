#pragma once
// The stored switches that change how every scene looks and moves, read where a scene
// starts: a stored 1 is on and anything else off, as for the sound switches; with nothing
// stored the system's own preference decides where the platform reports one. Each reads
// the store and the preferences of the engine it is given (none: the defaults).
namespace engine {
class Engine;
}

namespace game::access {

bool StoredColorAid(const engine::Engine* engine);
bool StoredDark(const engine::Engine* engine);
bool StoredVibrate(const engine::Engine* engine);
bool StoredReducedMotion(const engine::Engine* engine);

// Puts the scene just built in `engine` in the stored look: the dark theme and the
// engine's reduced-motion flag.
void ApplyStoredLook(engine::Engine& engine);

}  // namespace game::access
