#pragma once
// The developer flag: a device whose "_IsDeveloper" key holds 1 sends no analytics and
// shows no adverts. Read once per run from the store of the asker's engine.
#include <cstdint>

namespace engine {
class Engine;
}

namespace game {

class CommonUsage {
  public:
    CommonUsage() = delete;

    // -1 until the first read; then the stored value, for the rest of the run (read
    // again only while it still holds -1).
    static inline int32_t isD = -1;

    static bool isDeveloper(const engine::Engine* engine);
};

}  // namespace game
