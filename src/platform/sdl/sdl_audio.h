#pragma once
// The window's sound-effect pool and music player: our own small mixer in the callback of
// an SDL audio device, so that no decoder library stays loaded.
//
// Channel 0 is the music's, channels 1..N form the effect pool (N from CreatePool). Each
// effect is decoded whole when it is loaded (`sound_file`: SDL's WAV loader, libmpg123
// for an mp3, opened only for that), so that a first play never waits for a file. The
// music, an IMA ADPCM track at the device's rate, stays compressed and is decoded a block
// at a time in the callback, looping straight from its last block to its first; any other
// music file is decoded whole and plays the same way from memory.
//
// The device runs at 22.05 kHz stereo, the rate of every packaged sound, and SDL converts
// the mixed stream to whatever the hardware wants. Converting each sound to the hardware's
// rate instead would filter the ends of the music against silence and put a faint tick at
// its loop point.
//
// With no usable sound device (a headless machine, a bad SDL_AUDIODRIVER) the backend
// writes one diagnostic line and carries on with SDL's silent dummy driver, so every
// call still behaves as if sound played.
//
// All calls on the main thread; the callback runs on SDL's audio thread under the
// device's lock, which the main thread takes around every change.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services.h"
#include "platform/sdl/audio_rest.h"
#include "platform/sdl/music_stream.h"
#include "platform/sdl/sound_file.h"

namespace engine {

class SdlAudio : public AudioService {
  public:
    using Diagnostic = std::function<void(std::string_view)>;

    // `assetRoot` is the folder that holds the packaged assets ("sounds/C3.wav" is
    // looked up under it). Initialises SDL's audio subsystem if nobody has yet.
    SdlAudio(std::string assetRoot, Diagnostic diagnostic);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Allocates `maxStreams` effect channels. When every one is busy, a new effect stops
    // the one that has been playing longest and takes its channel.
    void CreatePool(int maxStreams) override;
    // WAV (PCM or ADPCM) or MP3, decoded now and held until unloaded. 0 when the file
    // cannot be loaded (with a diagnostic line).
    int32_t LoadEffect(const std::string& assetPath) override;
    // Volumes 0..1 (right -1 = same as left); unequal volumes pan. `loop` counts extra
    // repeats, -1 forever. Priority and rate are not supported and are ignored. Unknown
    // ids, or no pool, play nothing and return 0.
    int32_t PlayEffect(int32_t soundId, float leftVolume, float rightVolume, int priority, int loop,
                       float rate) override;
    // Stops any channel playing it.
    void UnloadEffect(int32_t soundId) override;
    void ReleasePool() override;

    int32_t LoadMusic(const std::string& assetPath) override;
    // A change while the track is sounding applies from its next start.
    void SetLooping(int32_t musicId, bool looping) override;
    // Starts the track (from the beginning if it never played or ran out), or resumes
    // it if paused. Another track on the music channel is stopped first.
    void PlayMusic(int32_t musicId) override;
    void PauseMusic(int32_t musicId) override;
    void ReleaseMusic(int32_t musicId) override;
    // Music holds while unfocused and picks up again on focus if it was meant to play.
    void SetFocused(bool focused) override;

    bool DeviceOpen() const { return device_ != 0; }
    // The SDL audio driver in use ("pulseaudio", "disk", "dummy", ...), empty if none.
    std::string DriverName() const;
    // The mixer channel of a stream id, -1 when that stream no longer plays there.
    int ChannelOf(int32_t streamId) const;
    bool MusicSounding() const;  // playing and not paused
    // Effects held decoded (loaded and not unloaded since).
    int DecodedEffects() const { return static_cast<int>(effects_.size()); }

    // While nothing sounds (no effect, music off or held), the device's thread is held
    // still until the next sound starts: the platform calls Rest when its loop is about to
    // sleep, and a sound that ends on the mixer's thread posts an event that wakes the
    // loop to do so. The observer hears each change (true: at rest), for a platform that
    // can also put its output to sleep. Main thread only.
    void Rest();
    bool resting() const { return rest_.resting(); }
    void SetRestObserver(std::function<void(bool resting)> observer) {
        rest_.SetObserver(std::move(observer));
    }

  private:
    struct Voice {
        std::shared_ptr<const Pcm> sound;  // null: the channel is free
        size_t at = 0;                     // next frame
        int repeats = 0;                   // left to play after this pass, -1 forever
        int left = 0, right = 0;           // gains, 0..256
        uint64_t started = 0;              // order of starting, for "oldest"
        int32_t stream = 0;
    };
    struct Track {
        std::unique_ptr<MusicStream> stream;  // null until the music is first wanted
        std::string path;                     // read from here then
        bool looping = false;
    };

    static void Callback(void* self, uint8_t* out, int len);
    void Mix(int16_t* out, int frames);

    bool OpenDevice();
    std::unique_ptr<MusicStream> ReadStream(const std::string& path, std::string& why) const;
    bool Decode(const std::string& assetPath, const char* what, Pcm& out) const;
    void ApplyMusicState();
    bool Silent() const;
    void Wake();  // before anything that sounds
    void Lock() const;
    void Unlock() const;

    std::string assetRoot_;
    Diagnostic diagnostic_;
    bool ownsSubsystem_ = false;
    uint32_t device_ = 0;  // SDL's id of our device, 0 if none opened

    int32_t nextEffectId_ = 1;
    int32_t nextStreamId_ = 1;
    uint64_t starts_ = 0;
    std::map<int32_t, std::shared_ptr<const Pcm>> effects_;
    std::vector<Voice> voices_;  // the effect channels 1..N at 0..N-1
    bool warnedNoPool_ = false;

    int32_t nextMusicId_ = 1;
    std::map<int32_t, Track> tracks_;
    int32_t currentTrack_ = 0;  // the track on the music channel, 0 for none
    bool musicWanted_ = false;
    bool focused_ = true;
    MusicStream* sounding_ = nullptr;  // the music the callback plays
    std::vector<int32_t> acc_;         // the callback's sums
    AudioRest rest_;
};

}  // namespace engine
