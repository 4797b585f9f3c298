/*
 * Turns the engine's requests to vibrate, open an address or share a line into SDL calls.
 * Vibrating and opening return nothing, so the log is the one trace of their failures, while
 * sharing also returns false. The haptic device is found on first use and kept until destruction.
 */
#include "platform/sdl/sdl_services.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/url.h"

namespace engine {

void SdlVibration::Open() {
    if (looked_) return;
    // Set before the attempt, so that a failed search is not repeated at every vibration.
    looked_ = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        log_.Write(std::string("vibration: no haptic support: ") + SDL_GetError());
        return;
    }
    subsystemStarted_ = true;
    // Stops at the first device that rumbles; one that opens but cannot is closed again at once.
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            haptic_ = h;
            const char* name = SDL_HapticName(i);
            log_.Write(std::string("vibration: using haptic device ") + (name ? name : "?"));
        } else {
            SDL_HapticClose(h);
        }
    }
}

SdlVibration::~SdlVibration() {
    // The device goes before the subsystem it belongs to.
    if (haptic_) SDL_HapticClose(haptic_);
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

bool SdlVibration::HasDevice() {
    Open();
    return haptic_ != nullptr;
}

void SdlVibration::Vibrate(int milliseconds) {
    Open();
    // A negative length becomes 0; cast to Uint32 as it is, -1 would ask for 4294967295 ms.
    int ms = std::max(milliseconds, 0);
    if (!haptic_) {
        log_.Write("vibrate " + std::to_string(ms) + " ms (no haptic device)");
        return;
    }
    if (SDL_HapticRumblePlay(haptic_, 0.75f, static_cast<Uint32>(ms)) != 0) {
        log_.Write("vibrate " + std::to_string(ms) + " ms failed: " + SDL_GetError());
    }
}

void SdlUrl::Open(const std::string& url) {
    // The one call that hands an address to the system: checked here too, so that no
    // caller that skips engine::OpenUrl can launch a local file or another app's scheme.
    if (!IsAllowedUrl(url)) {
        log_.Write("url: refused \"" + Printable(url) + "\" (only http and https addresses open)");
        return;
    }
    log_.Write("url: opening " + Printable(url));
    if (SDL_OpenURL(url.c_str()) != 0) {
        log_.Write(std::string("url: cannot open: ") + SDL_GetError());
    }
}

bool SdlShare::Share(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        log_.Write(std::string("share: the clipboard refused the line: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
