#pragma once
// The single-instance rule of long-lived controllers: the first object takes the static
// `instance`, the same object asking again is told so, and any later one destroys its
// own scene object. Each case leaves one diagnostic line: "<name> instance null",
// "<name> instance have" or "<name> instance destroy".
#include <string>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

// Returns true when `self` is (now) the instance.
template <class T>
bool ClaimInstance(T*& instance, T* self, const std::string& name) {
    auto say = [&](const char* what) {
        if (auto* log = Get().platform.log) log->Write(name + what);
    };
    if (instance == nullptr || instance->node == nullptr || instance->node->destroyed()) {
        instance = self;
        say(" instance null");
        return true;
    }
    if (instance == self) {
        say(" instance have");
        return true;
    }
    say(" instance destroy");
    Get().Destroy(self->node);
    return false;
}

}  // namespace engine
