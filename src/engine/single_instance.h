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
    // The engine of the tree the claimant lives in.
    Engine* owner = self->node ? self->node->engine() : nullptr;
    auto say = [&](const char* what) {
        if (Log* log = owner ? owner->platform.log : nullptr) log->Write(name + what);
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
    if (owner)
        owner->Destroy(self->node);
    else if (self->node)
        self->node->MarkDestroyed();
    return false;
}

}  // namespace engine
