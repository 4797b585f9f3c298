#include "screens/access_prefs.h"

#include <cstdint>

#include "engine/engine.h"
#include "screens/keys.h"
#include "screens/theme.h"

namespace game::access {

namespace {

bool ReadSwitch(const char* key, bool fallback, int systemPreference) {
    const int32_t def = systemPreference >= 0 ? (systemPreference > 0 ? 1 : 0) : (fallback ? 1 : 0);
    return keys::GetInt(key, def) == 1;
}

}  // namespace

bool StoredColorAid() {
    return ReadSwitch(keys::kIsColorAidOn, false, -1);
}

bool StoredDark() {
    return ReadSwitch(keys::kIsDarkOn, false, engine::Get().platform.prefersDarkTheme);
}

bool StoredVibrate() {
    return ReadSwitch(keys::kIsVibrateOn, true, -1);
}

bool StoredReducedMotion() {
    return ReadSwitch(keys::kIsReducedMotionOn, false, engine::Get().platform.prefersReducedMotion);
}

void ApplyStoredLook() {
    engine::Get().reducedMotion = StoredReducedMotion();
    theme::Apply(StoredDark());
}

}  // namespace game::access
