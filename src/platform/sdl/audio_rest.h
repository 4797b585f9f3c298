#pragma once
// Sound at rest, for both window mixers: while nothing sounds, the main loop holds the
// audio device's lock before it sleeps, so SDL's audio thread waits instead of mixing
// silence (a paused SDL 2 device still wakes every period to write it). A sound that ends
// on the audio thread posts an event that only wakes the loop, to rest again.
#include <SDL.h>

#include <atomic>
#include <functional>
#include <utility>

namespace engine {

// SDL's event type for "a sound ended", 0 until registered.
inline std::atomic<Uint32> gSoundEndedEvent{0};

inline void RegisterSoundEnded() {
    if (gSoundEndedEvent.load() != 0) return;
    const Uint32 type = SDL_RegisterEvents(1);
    if (type != static_cast<Uint32>(-1)) gSoundEndedEvent.store(type);
}

// Safe from any thread.
inline void PostSoundEnded() {
    const Uint32 type = gSoundEndedEvent.load();
    if (type == 0) return;
    SDL_Event ev{};
    ev.type = type;
    SDL_PushEvent(&ev);
}

class AudioRest {
  public:
    // Holds `device` still; the observer hears each change (true: at rest).
    void Rest(SDL_AudioDeviceID device) {
        if (resting_ != 0 || device == 0) return;
        SDL_LockAudioDevice(device);
        resting_ = device;
        if (observer_) observer_(true);
    }
    // Before anything that sounds, and before the device closes.
    void Wake() {
        if (resting_ == 0) return;
        SDL_UnlockAudioDevice(resting_);
        resting_ = 0;
        if (observer_) observer_(false);
    }
    bool resting() const { return resting_ != 0; }
    void SetObserver(std::function<void(bool)> observer) { observer_ = std::move(observer); }

  private:
    SDL_AudioDeviceID resting_ = 0;
    std::function<void(bool)> observer_;
};

}  // namespace engine
