/*
 * Builds the composed store keys and gives the game null-tolerant access to the store of an
 * engine. Every read and write here finds the store through StoreOf, and the index readers add a
 * range check on top of GetInt.
 */
#include "keys/keys.h"

#include <limits>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/store.h"

namespace game::keys {

std::string LevelPass(int32_t map, int32_t level) {
    // With no separator between the numbers, the key is unambiguous only while the map is a single
    // digit: map 3, level 12 gives "levelPass312".
    return "levelPass" + std::to_string(map) + std::to_string(level);
}

std::string HasPassedNum(int32_t map) {
    return "hasPassedNum" + std::to_string(map);
}

std::string HintHasShow(int32_t map, int32_t level) {
    return "HintHasShow" + std::to_string(map) + "_" + std::to_string(level);
}

namespace {

engine::Store* StoreOf(const engine::Engine* engine) {
    return engine ? engine->platform.store : nullptr;
}

}  // namespace

int32_t GetInt(const engine::Engine* engine, const std::string& key, int32_t defaultValue) {
    auto* store = StoreOf(engine);
    return store ? store->GetInt(key, defaultValue) : defaultValue;
}

void SetInt(const engine::Engine* engine, const std::string& key, int32_t value) {
    if (auto* store = StoreOf(engine)) store->SetInt(key, value);
}

Batch::Batch(const engine::Engine* engine) : engine::Store::Batch(StoreOf(engine)) {}

int32_t AddSaturated(int32_t a, int32_t b) {
    // Added in 64 bits, where two 32-bit values cannot overflow: 2147483647 + 1 is 2147483648 here
    // and is then clamped back to 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

int32_t ReadIndex(const engine::Engine* engine, const std::string& key, int32_t count,
                  int32_t def) {
    int32_t v = GetInt(engine, key, def);
    // With a count of 20, 19 passes while 20 and -1 do not. The stored value is left as it is, so
    // each later read logs again, and `def` is returned without a range check of its own.
    if (v >= 0 && v < count) return v;
    if (auto* log = engine ? engine->platform.log : nullptr)
        log->Write("stored \"" + key + "\" = " + std::to_string(v) + " is out of range 0.." +
                   std::to_string(count - 1) + "; using " + std::to_string(def));
    return def;
}

int32_t ReadMapNum(const engine::Engine* engine) {
    return ReadIndex(engine, kMapNum, kMapCount, 0);
}
int32_t ReadLevelNum(const engine::Engine* engine) {
    return ReadIndex(engine, kLevelNum, kLevelsPerMap, 0);
}

}  // namespace game::keys
