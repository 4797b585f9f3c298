#include "services/common_usage.h"

#include "screens/keys.h"

namespace game {

bool CommonUsage::isDeveloper() {
    if (isD == -1) isD = keys::GetInt(keys::kIsDeveloper, 0);
    return isD == 1;
}

}  // namespace game
