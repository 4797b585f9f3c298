/*
 * Mixes decoded effects and one music stream in an SDL device callback, while the main thread
 * loads, starts and stops them. Loaded sounds are kept by id; playing an effect copies a reference
 * into a voice, playing music hands its stream to the music channel, and Mix pulls frames from
 * both until they run out. The two threads share voices_ and sounding_, so the main thread changes
 * them between Lock and Unlock. Wake must come before a sound starts, because Rest may have
 * stilled the device while nothing sounded.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

namespace engine {

namespace {

constexpr int kDeviceRate = 22050;
constexpr int kDeviceChunk = 512;  // frames per mix: about 23 ms at 22.05 kHz
constexpr int kUnity = 256;        // a gain of 1

int Gain(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * kUnity));
}

}  // namespace

void SdlAudio::Callback(void* self, uint8_t* out, int len) {
    static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<int16_t*>(out), len / 4);
}

// On SDL's audio thread, under the device's lock.
void SdlAudio::Mix(int16_t* out, int frames) {
    // The sums stay at 256 times sample scale and are clipped just once, at the end. Two samples
    // of 20000 at full gain add up to 10240000, which divides down to 40000 and is clamped to
    // 32767.
    acc_.assign(static_cast<size_t>(frames) * 2, 0);
    bool ended = false;
    if (MusicStream* s = sounding_; s && s->sounding()) {
        ended =
            !s->Play(static_cast<size_t>(frames), [this](size_t f, int16_t left, int16_t right) {
                acc_[2 * f] += left * kUnity;
                acc_[2 * f + 1] += right * kUnity;
            });
    }
    for (Voice& v : voices_) {
        if (!v.sound) continue;
        const Pcm& p = *v.sound;
        const size_t ch = static_cast<size_t>(p.channels), total = p.frames();
        for (size_t f = 0; f < static_cast<size_t>(frames); ++f) {
            // The end is tested before a frame is read, so a sound that finishes exactly with the
            // buffer keeps its channel until the next mix. With repeats at 2 it plays three
            // passes: 2 drops to 1, then to 0, and the third end frees the channel.
            if (v.at >= total) {
                if (v.repeats == 0) {
                    v.sound = nullptr;
                    ended = true;
                    break;
                }
                if (v.repeats > 0) --v.repeats;
                v.at = 0;
            }
            const int16_t* frame = &p.samples[v.at * ch];
            acc_[2 * f] += frame[0] * v.left;
            // A mono frame has ch 1, so this picks the same sample as the left side did.
            acc_[2 * f + 1] += frame[ch - 1] * v.right;
            ++v.at;
        }
    }
    for (size_t i = 0; i < acc_.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(acc_[i] / kUnity, -32768, 32767));
    if (ended) PostSoundEnded();
}

void SdlAudio::Lock() const {
    if (device_ != 0) SDL_LockAudioDevice(device_);  // recursive: fine while at rest
}

void SdlAudio::Unlock() const {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

SdlAudio::SdlAudio(std::string assetRoot, Diagnostic diagnostic)
    : assetRoot_(std::move(assetRoot)), diagnostic_(std::move(diagnostic)) {
    if (!diagnostic_) diagnostic_ = [](std::string_view) {};
    if (OpenDevice()) return;
    diagnostic_(std::string("audio: no sound device (") + SDL_GetError() +
                "), continuing silently on the dummy driver");
    // SDL chooses its driver when the audio subsystem starts, so one left running by the first try
    // must go down before the hint can act on the second.
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    // An SDL_AUDIODRIVER in the environment outranks ordinary hints.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!OpenDevice()) {
        diagnostic_(std::string("audio: even the dummy driver failed (") + SDL_GetError() +
                    "); sounds will not load");
    }
}

bool SdlAudio::OpenDevice() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        ownsSubsystem_ = true;
    }
    // No allowed changes: we mix at the assets' rate and SDL converts on output.
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceChunk;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    // Done before the device is unpaused, because Mix may post this event as soon as the callback
    // runs.
    RegisterSoundEnded();
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

SdlAudio::~SdlAudio() {
    rest_.SetObserver(nullptr);  // it may not outlive us: going away is no change to hear
    rest_.Wake();                // closing waits for the device's thread, which must not be held
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudio::DriverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

bool SdlAudio::Decode(const std::string& assetPath, const char* what, Pcm& out) const {
    if (device_ == 0) return false;
    const std::string full = (std::filesystem::path(assetRoot_) / assetPath).string();
    std::string why;
    if (DecodeSoundFile(full, kDeviceRate, out, why)) return true;
    diagnostic_(std::string("audio: cannot load ") + what + " " + assetPath + ": " + why);
    return false;
}

void SdlAudio::CreatePool(int maxStreams) {
    if (device_ == 0) return;
    if (maxStreams < 1) {
        diagnostic_("audio: effect pool of " + std::to_string(maxStreams) +
                    " streams requested, using 1");
        maxStreams = 1;
    }
    Lock();
    // Replaces the whole pool, so effects still playing are cut off. The lock keeps Mix from
    // walking the vector while its storage changes.
    voices_.assign(static_cast<size_t>(maxStreams), Voice{});
    Unlock();
}

int32_t SdlAudio::LoadEffect(const std::string& assetPath) {
    auto sound = std::make_shared<Pcm>();
    if (!Decode(assetPath, "effect", *sound)) return 0;
    const int32_t id = nextEffectId_++;
    effects_[id] = std::move(sound);
    return id;
}

int32_t SdlAudio::PlayEffect(int32_t soundId, float leftVolume, float rightVolume, int priority,
                             int loop, float rate) {
    (void)priority;  // no priorities: the oldest stream gives way
    (void)rate;      // nor playback rate; nothing in the game plays at another rate
    const auto it = effects_.find(soundId);
    if (it == effects_.end()) return 0;
    if (voices_.empty()) {
        if (!warnedNoPool_) diagnostic_("audio: effect played before the pool was created");
        warnedNoPool_ = true;
        return 0;
    }
    // The device's thread may be held still, and a voice set up then would not be heard.
    Wake();
    const float left = std::clamp(leftVolume, 0.0f, 1.0f);
    const float right = rightVolume < 0 ? left : std::clamp(rightVolume, 0.0f, 1.0f);
    Lock();
    // The lowest free channel is taken first. With none free, the smallest started is the oldest
    // sound: of 7, 5 and 9, the 5 gives way and ChannelOf no longer finds its stream.
    auto slot =
        std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.sound; });
    if (slot == voices_.end())
        slot = std::min_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) {
            return a.started < b.started;
        });
    const int32_t stream = nextStreamId_++;
    *slot = Voice{it->second, 0, loop < 0 ? -1 : loop, Gain(left), Gain(right), ++starts_, stream};
    Unlock();
    return stream;
}

int SdlAudio::ChannelOf(int32_t streamId) const {
    Lock();
    int channel = -1;
    // Mix clears sound but leaves the stream id behind, so both are checked. Index 0 is channel 1,
    // since channel 0 is the music's.
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].sound && voices_[i].stream == streamId) channel = static_cast<int>(i) + 1;
    Unlock();
    return channel;
}

void SdlAudio::UnloadEffect(int32_t soundId) {
    const auto it = effects_.find(soundId);
    if (it == effects_.end()) return;
    Lock();
    // The voices let go of the samples before the map does. Mix therefore never drops the last
    // reference, and the memory is freed on the main thread.
    for (Voice& v : voices_)
        if (v.sound == it->second) v.sound = nullptr;
    Unlock();
    effects_.erase(it);
}

void SdlAudio::ReleasePool() {
    if (device_ == 0) return;
    Lock();
    voices_.clear();  // stops the effects; music plays on
    Unlock();
    effects_.clear();
}

// Tries the file as ADPCM first, then decodes it whole. The text in why counts only with a null
// result, since the first try may fail before the second succeeds.
std::unique_ptr<MusicStream> SdlAudio::ReadStream(const std::string& path, std::string& why) const {
    const std::filesystem::path full = std::filesystem::path(assetRoot_) / path;
    if (auto stream = MusicStream::ReadAdpcm(full, kDeviceRate, why)) return stream;
    // Any other file: decoded whole, the one block it plays from.
    Pcm pcm;
    if (!DecodeSoundFile(full.string(), kDeviceRate, pcm, why)) return nullptr;
    return MusicStream::Whole(std::move(pcm.samples), pcm.channels);
}

int32_t SdlAudio::LoadMusic(const std::string& assetPath) {
    if (device_ == 0) return 0;
    // Checked now, held in memory only once the music is wanted: it is off by default.
    std::string why;
    // The stream is dropped once the check is done; ApplyMusicState reads the file again when the
    // track is first wanted.
    if (!ReadStream(assetPath, why)) {
        diagnostic_("audio: cannot load music " + assetPath + ": " + why);
        return 0;
    }
    const int32_t id = nextMusicId_++;
    tracks_[id] = Track{nullptr, assetPath, false};
    return id;
}

void SdlAudio::SetLooping(int32_t musicId, bool looping) {
    const auto it = tracks_.find(musicId);
    if (it != tracks_.end()) it->second.looping = looping;
}

void SdlAudio::PlayMusic(int32_t musicId) {
    if (tracks_.find(musicId) == tracks_.end()) return;
    if (currentTrack_ != musicId) {
        Lock();
        if (sounding_) sounding_->Stop();
        sounding_ = nullptr;
        Unlock();
        currentTrack_ = musicId;
    }
    musicWanted_ = true;
    ApplyMusicState();
}

void SdlAudio::PauseMusic(int32_t musicId) {
    if (musicId == 0 || musicId != currentTrack_) return;
    musicWanted_ = false;
    ApplyMusicState();
}

void SdlAudio::ReleaseMusic(int32_t musicId) {
    const auto it = tracks_.find(musicId);
    if (it == tracks_.end()) return;
    if (currentTrack_ == musicId) {
        currentTrack_ = 0;
        musicWanted_ = false;
    }
    // sounding_ is a bare pointer to a stream the track owns, so it is cleared under the lock
    // before erase destroys that stream. Otherwise Mix could read freed memory.
    Lock();
    if (sounding_ == it->second.stream.get()) sounding_ = nullptr;
    Unlock();
    tracks_.erase(it);
}

void SdlAudio::SetFocused(bool focused) {
    focused_ = focused;
    // musicWanted_ is left alone, so music the game paused stays paused when focus returns.
    ApplyMusicState();
}

bool SdlAudio::MusicSounding() const {
    const auto it = tracks_.find(currentTrack_);
    // Past this check the track's stream is not null, so a sounding_ equal to it can be followed.
    if (it == tracks_.end() || !it->second.stream) return false;
    Lock();
    const bool sounding = sounding_ == it->second.stream.get() && sounding_->sounding();
    Unlock();
    return sounding;
}

// Brings the music channel in line with what was asked for: sounding when the game
// wants music and the app has focus, held (paused, never stopped) otherwise.
void SdlAudio::ApplyMusicState() {
    const auto it = tracks_.find(currentTrack_);
    if (it == tracks_.end()) return;
    Track& track = it->second;
    const bool play = musicWanted_ && focused_;
    if (play && !track.stream) {
        // Not yet on the mixer's thread: no lock needed to put it in place.
        std::string why;
        track.stream = ReadStream(track.path, why);
        // A failed read leaves musicWanted_ set, so the next play or focus call tries the file
        // again.
        if (!track.stream) {
            diagnostic_("audio: cannot read music " + track.path + ": " + why);
            return;
        }
    }
    if (!track.stream) return;  // never wanted yet
    if (play) Wake();
    Lock();
    track.stream->Hold(play, track.looping, sounding_);
    Unlock();
}

bool SdlAudio::Silent() const {
    Lock();
    const bool effects =
        std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sound; });
    const bool music = sounding_ && sounding_->sounding();
    Unlock();
    return !effects && !music;
}

void SdlAudio::Rest() {
    // Sounds are started on the main thread, as is this call, so none can begin between the check
    // and the rest.
    if (!rest_.resting() && Silent()) rest_.Rest(device_);
}

void SdlAudio::Wake() {
    rest_.Wake();
}

}  // namespace engine
