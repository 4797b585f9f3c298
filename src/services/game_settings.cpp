/*
 * Reads one text setting from the engine's platform; without an engine or settings the result is a
 * copy of def, which must not be null.
 */
#include "services/game_settings.h"

#include "engine/engine.h"
#include "engine/settings.h"

namespace game::settings {

std::string Get(const engine::Engine* engine, const char* key, const char* def) {
    const engine::Settings* s = engine ? engine->platform.settings : nullptr;
    return s ? s->GetString(key, def) : std::string(def);
}

}  // namespace game::settings
