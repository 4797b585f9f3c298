/*
 * Looks the flag up and caches it; a missing key counts as 0.
 */
#include "services/common_usage.h"

#include "keys/keys.h"

namespace game {

bool CommonUsage::isDeveloper(const engine::Engine* engine) {
    if (isD == -1) isD = keys::GetInt(engine, keys::kIsDeveloper, 0);
    return isD == 1;
}

}  // namespace game
