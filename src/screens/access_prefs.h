#pragma once
// The stored switches that change how every scene looks and moves, read where a scene
// starts: a stored 1 is on and anything else off, as for the sound switches; with nothing
// stored the system's own preference decides where the platform reports one.
namespace game::access {

bool StoredColorAid();
bool StoredDark();
bool StoredVibrate();
bool StoredReducedMotion();

// Puts the scene just built in the stored look: the dark theme and the engine's
// reduced-motion flag.
void ApplyStoredLook();

}  // namespace game::access
