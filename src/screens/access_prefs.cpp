/*
 * Turns stored settings into on/off switches, with a system preference, where one is known,
 * replacing the built-in default, and applies motion and theme to the engine.
 */
#include "screens/access_prefs.h"

#include <cstdint>

#include "engine/engine.h"
#include "keys/keys.h"
#include "screens/theme.h"

namespace game::access {

namespace {

bool ReadSwitch(const engine::Engine* engine, const char* key, bool fallback,
                int systemPreference) {
    // A negative preference means unknown and leaves `fallback` in charge; with fallback false, 1
    // gives 1, while 0 and -1 both give 0.
    const int32_t def = systemPreference >= 0 ? (systemPreference > 0 ? 1 : 0) : (fallback ? 1 : 0);
    return keys::GetInt(engine, key, def) == 1;
}

}  // namespace

bool StoredColorAid(const engine::Engine* engine) {
    return ReadSwitch(engine, keys::kIsColorAidOn, false, -1);
}

bool StoredDark(const engine::Engine* engine) {
    // A null engine counts as no known preference, so the default is off.
    return ReadSwitch(engine, keys::kIsDarkOn, false,
                      engine ? engine->platform.prefersDarkTheme : -1);
}

bool StoredVibrate(const engine::Engine* engine) {
    return ReadSwitch(engine, keys::kIsVibrateOn, true, -1);
}

bool StoredReducedMotion(const engine::Engine* engine) {
    return ReadSwitch(engine, keys::kIsReducedMotionOn, false,
                      engine ? engine->platform.prefersReducedMotion : -1);
}

// Both switches are read anew on each call.
void ApplyStoredLook(engine::Engine& engine) {
    engine.reducedMotion = StoredReducedMotion(&engine);
    theme::Apply(&engine, StoredDark(&engine));
}

}  // namespace game::access
