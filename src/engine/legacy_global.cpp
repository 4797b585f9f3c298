/*
 * Remembers the engine made last until that same engine goes; Get needs HasEngine to be true
 * beforehand.
 */
#include "engine/legacy_global.h"

namespace engine {

namespace {
Engine* gLatest = nullptr;
}  // namespace

Engine& Get() {
    return *gLatest;
}

bool HasEngine() {
    return gLatest != nullptr;
}

namespace legacy {
void EngineMade(Engine* engine) {
    gLatest = engine;
}
void EngineGone(Engine* engine) {
    if (gLatest == engine) gLatest = nullptr;
}
}  // namespace legacy

}  // namespace engine
