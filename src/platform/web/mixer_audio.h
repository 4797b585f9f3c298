#pragma once
// The browser's sound-effect pool and music player, on the SDL_mixer linked into it.
//
// Mixer channels: channel 0 is kept for the music, channels 1..N form the effect pool
// (N from CreatePool). SDL_mixer's music decoder refuses IMA ADPCM WAV, the encoding that
// keeps the track small, and as a chunk the track would be held decoded whole (a 30 s
// track: 2.8 MB). So an IMA ADPCM track at the device's rate is streamed instead: kept
// compressed and decoded a block at a time in the mixer's music hook, looping straight
// from its last block to its first. Any other music file plays as a chunk on channel 0.
//
// The device runs at 22.05 kHz stereo, the rate of every packaged sound, and SDL converts
// the mixed stream to whatever the hardware wants. Converting each chunk at load time
// instead would filter the ends of the music against silence and put a faint tick at
// its loop point.
//
// With no usable sound device (a headless machine, a bad SDL_AUDIODRIVER) the backend
// writes one diagnostic line and carries on with SDL's silent dummy driver, so every
// call still behaves as if sound played.
//
// All calls on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services.h"
#include "platform/sdl/audio_rest.h"
#include "platform/sdl/music_stream.h"

struct Mix_Chunk;

namespace engine {

class MixerAudio : public AudioService {
  public:
    using Diagnostic = std::function<void(std::string_view)>;

    // `assetRoot` is the folder that holds the packaged assets ("sounds/C3.wav" is
    // looked up under it). Initialises SDL's audio subsystem if nobody has yet.
    MixerAudio(std::string assetRoot, Diagnostic diagnostic);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Allocates `maxStreams` effect channels. When every one is busy, a new effect stops
    // the one that has been playing longest and takes its channel.
    void CreatePool(int maxStreams) override;
    // Any format SDL_mixer decodes as a chunk (WAV incl. ADPCM, MP3). 0 when the file
    // cannot be loaded (with a diagnostic line). The file is decoded to check it, but kept
    // decoded only from its first play on: an effect that never sounds holds no memory.
    int32_t LoadEffect(const std::string& assetPath) override;
    // Volumes 0..1 (right -1 = same as left); unequal volumes pan. `loop` counts extra
    // repeats, -1 forever. Priority and rate are not supported by the mixer and are
    // ignored. Unknown ids, or no pool, play nothing and return 0.
    int32_t PlayEffect(int32_t soundId, float leftVolume, float rightVolume, int priority, int loop,
                       float rate) override;
    void UnloadEffect(int32_t soundId) override;
    void ReleasePool() override;

    int32_t LoadMusic(const std::string& assetPath) override;
    // A change while the track is sounding applies from its next start: the mixer
    // cannot alter the loop count of a playing chunk.
    void SetLooping(int32_t musicId, bool looping) override;
    // Starts the track (from the beginning if it never played or ran out), or resumes
    // it if paused. Another track on the music channel is stopped first.
    void PlayMusic(int32_t musicId) override;
    void PauseMusic(int32_t musicId) override;
    void ReleaseMusic(int32_t musicId) override;
    // Music holds while unfocused and picks up again on focus if it was meant to play.
    void SetFocused(bool focused) override;

    bool DeviceOpen() const { return open_; }
    // The SDL audio driver in use ("pulseaudio", "disk", "dummy", ...), empty if none.
    std::string DriverName() const;
    // The mixer channel of a stream id, -1 when that stream no longer plays there.
    int ChannelOf(int32_t streamId) const;
    bool MusicSounding() const;  // playing and not paused
    // Effects held decoded (played at least once, not unloaded since).
    int DecodedEffects() const;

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
    struct Track {
        Mix_Chunk* chunk = nullptr;           // a track played as a chunk on the music channel
        std::unique_ptr<MusicStream> stream;  // or one streamed through the music hook,
        std::string streamPath;               // read from this file when it is first wanted
        bool looping = false;
    };
    // The IMA ADPCM track in `path` at the device's rate, or null.
    std::unique_ptr<MusicStream> ReadStream(const std::string& path) const;
    // The mixer's music hook (its audio thread): the sounding stream's next frames.
    static void MixStream(void* self, uint8_t* out, int len);
    void StopStream();

    bool OpenDevice();
    Mix_Chunk* Load(const std::string& assetPath, const char* what);
    void ApplyMusicState();
    bool Silent() const;
    void Wake();  // before anything that sounds

    std::string assetRoot_;
    Diagnostic diagnostic_;
    bool ownsSubsystem_ = false;
    bool open_ = false;
    int mixInitFlags_ = 0;

    int poolSize_ = 0;
    int32_t nextEffectId_ = 1;
    int32_t nextStreamId_ = 1;
    struct Effect {
        std::string path;
        Mix_Chunk* chunk = nullptr;  // decoded at the first play
    };
    std::map<int32_t, Effect> effects_;
    std::vector<int32_t> channelStream_;  // stream id last started on each channel
    std::vector<bool> channelPanned_;
    bool warnedNoPool_ = false;

    int32_t nextMusicId_ = 1;
    std::map<int32_t, Track> tracks_;
    int32_t currentTrack_ = 0;  // the track on the music channel, 0 for none
    bool musicWanted_ = false;
    bool focused_ = true;
    bool hooked_ = false;
    uint32_t device_ = 0;  // SDL's id of the mixer's device, 0 if unknown
    AudioRest rest_;
    // Guards the streams against the mixer's thread; `sounding_` is the one it plays.
    mutable std::mutex streamLock_;
    MusicStream* sounding_ = nullptr;
};

}  // namespace engine
