#pragma once
// What a kind of run offers the app. The app asks for each of these and never for the
// kind of run, so a new kind is a new mix of them.

namespace engine {

struct RunOffers {
    // Stepped: each frame is the same length of game time, on a virtual clock that the
    // bundle advances as the game steps. Real: frame times come from the bundle's ticks.
    enum class Clock { Stepped, Real };
    Clock clock = Clock::Stepped;
    // A display that takes device events and shows each frame the game steps.
    bool presents = false;
    // It can sleep until the next device event: a frame that changes nothing lets it rest.
    bool idles = false;
    // The store may write on a thread of its own, so frames never wait for the disk.
    bool writerThread = false;
    // The developer reads the log as it is written (stderr, the browser's console).
    bool console = false;
};

}  // namespace engine
