/*
 * Plays effects and music through SDL_mixer. Channel 0 is kept for music and the channels above it
 * form the effect pool, which CreatePool must set up before PlayEffect can sound. Tracks that
 * ReadStream accepts bypass the channels: MixStream writes them from the audio thread, sharing
 * sounding_ with the other methods under streamLock_. Requests and focus changes only record what
 * is wanted, and ApplyMusicState then starts, resumes or holds the music. Rest lets the device
 * rest while nothing sounds, so anything that starts a sound calls Wake first.
 */
#include "platform/web/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/sdl/audio_rest.h"
#include "platform/sdl/mp3_gapless.h"

namespace engine {

namespace {

constexpr int kMusicChannel = 0;
constexpr int kEffectGroup = 1;
constexpr int kDeviceRate = 22050;
constexpr int kDeviceChunk = 512;  // frames per mix: about 23 ms at 22.05 kHz

// SDL_mixer forbids calling its functions from this callback, so it only passes on that a sound
// ended.
void SDLCALL OnChannelFinished(int) {
    PostSoundEnded();
}

// The id SDL gave the device the mixer opened: the one open now that was not before.
SDL_AudioDeviceID NewlyOpenDevice(const std::vector<bool>& before) {
    // Compares with the snapshot taken before opening: if 2 was open and now 2 and 3 are, the
    // answer is 3. SDL never gives out id 0, so 0 stands for not found.
    for (SDL_AudioDeviceID id = 1; id < before.size(); ++id)
        if (!before[id] && SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
    return 0;
}
// Indexed by device id; entry 0 stays false because no device has that id.
std::vector<bool> OpenDevices() {
    std::vector<bool> open(64, false);
    for (SDL_AudioDeviceID id = 1; id < open.size(); ++id)
        open[id] = SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED;
    return open;
}

// Maps 0..1 to the mixer's 0..128 and clamps what lies outside: 0.5 gives 64, 2.0 gives 128.
int ToMixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

// Runs on the audio thread. The lock is held for the whole mix, so a stream cannot be stopped or
// replaced halfway through.
void MixerAudio::MixStream(void* self, uint8_t* out, int len) {
    auto* audio = static_cast<MixerAudio*>(self);
    std::lock_guard<std::mutex> lock(audio->streamLock_);
    MusicStream* s = audio->sounding_;
    if (!s || !s->sounding()) return;  // the mixer has laid silence already
    auto* o = reinterpret_cast<int16_t*>(out);
    // A frame is two 16-bit samples, 4 bytes, so a buffer of 2048 bytes asks for 512 frames.
    const bool more =
        s->Play(static_cast<size_t>(len / 4), [o](size_t f, int16_t left, int16_t right) {
            o[2 * f] = left;  // the device: 16-bit stereo
            o[2 * f + 1] = right;
        });
    if (!more) PostSoundEnded();
}

// Once this returns, MixStream can no longer reach the stream, so its track may be destroyed.
void MixerAudio::StopStream() {
    std::lock_guard<std::mutex> lock(streamLock_);
    if (sounding_) sounding_->Stop();
    sounding_ = nullptr;
}

MixerAudio::MixerAudio(std::string assetRoot, Diagnostic diagnostic)
    : assetRoot_(std::move(assetRoot)), diagnostic_(std::move(diagnostic)) {
    if (!diagnostic_) diagnostic_ = [](std::string_view) {};
    open_ = OpenDevice();
    if (!open_) {
        diagnostic_(std::string("audio: no sound device (") + SDL_GetError() +
                    "), continuing silently on the dummy driver");
        // SDL chooses its driver when the audio subsystem starts, so it has to be shut down before
        // the dummy hint can count.
        if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The subsystem is gone; OpenDevice sets this again when it starts a new one.
        ownsSubsystem_ = false;
        // An SDL_AUDIODRIVER in the environment outranks ordinary hints.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        open_ = OpenDevice();
        if (!open_) {
            diagnostic_(std::string("audio: even the dummy driver failed (") + SDL_GetError() +
                        "); sounds will not load");
        }
    }
    if (open_) {
        // Before CreatePool there is only the music channel, and the two vectors, indexed by
        // channel, have just that entry.
        Mix_AllocateChannels(1);
        Mix_ReserveChannels(1);  // the music channel never serves an effect
        channelStream_.assign(1, 0);
        channelPanned_.assign(1, false);
        mixInitFlags_ = Mix_Init(MIX_INIT_MP3);
        // Only a diagnostic: other formats still load without the mp3 decoder.
        if ((mixInitFlags_ & MIX_INIT_MP3) == 0) {
            diagnostic_(std::string("audio: no mp3 decoder (") + Mix_GetError() + ")");
        }
    }
}

// If the mixer fails to open after the subsystem was started, ownsSubsystem_ stays true, so
// whoever cleans up later knows to close it.
bool MixerAudio::OpenDevice() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        ownsSubsystem_ = true;
    }
    // No allowed changes: the mixer works at the assets' rate and SDL converts on output.
    const std::vector<bool> before = OpenDevices();
    if (Mix_OpenAudioDevice(kDeviceRate, AUDIO_S16SYS, 2, kDeviceChunk, nullptr, 0) != 0)
        return false;
    device_ = NewlyOpenDevice(before);
    RegisterSoundEnded();
    Mix_ChannelFinished(&OnChannelFinished);
    return true;
}

MixerAudio::~MixerAudio() {
    rest_.SetObserver(nullptr);  // it may not outlive us: going away is no change to hear
    rest_.Wake();                // closing waits for the device's thread, which must not be held
    if (open_) {
        // Taken off first, so that halting the channels below reports no ended sounds.
        Mix_ChannelFinished(nullptr);
        // The hook carries a pointer to this object and must go before the members that MixStream
        // reads.
        if (hooked_) Mix_HookMusic(nullptr, nullptr);
        Mix_HaltChannel(-1);
        // Chunks are freed while the mixer is still open; effects not yet played and streamed
        // tracks have none.
        for (auto& [id, effect] : effects_)
            if (effect.chunk) Mix_FreeChunk(effect.chunk);
        for (auto& [id, track] : tracks_)
            if (track.chunk) Mix_FreeChunk(track.chunk);
        Mix_CloseAudio();
        if (mixInitFlags_ != 0) Mix_Quit();
    }
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudio::DriverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

namespace {

// An effect is heard from its first sample whichever mp3 decoder the mixer was built
// with: one that ignores lame's info tag leaves the encoder delay (some 50 to 80 ms) in
// front of the sound, and the tag says exactly how much to cut.
void TrimMp3Delay(Mix_Chunk* chunk, const std::string& path) {
    if (std::filesystem::path(path).extension() != ".mp3") return;
    std::ifstream f(path, std::ios::binary);
    std::string head(4096, '\0');
    f.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than 4096 bytes leaves only the bytes actually read.
    head.resize(static_cast<size_t>(f.gcount()));
    const Mp3Gapless tag = ReadMp3Gapless(head);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The mixer has already converted the chunk to the device's rate, while the tag counts frames
    // at the file's. The two agree only when the rates are equal; otherwise the chunk stays as it
    // is.
    if (!tag.found || Mix_QuerySpec(&rate, &format, &channels) == 0 || rate != tag.rate) return;
    // For 16-bit stereo this is 2 * (16 / 8) = 4 bytes.
    const size_t frameBytes = static_cast<size_t>(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
    if (frameBytes == 0) return;
    size_t first = 0, count = 0;
    if (!GaplessSpan(tag, chunk->alen / frameBytes, first, count) || first == 0) return;
    // The mixer later frees abuf, so the samples move to the front instead of the pointer moving
    // forward. The ranges may overlap, hence memmove. With first 1105 and 4-byte frames, the copy
    // starts at byte 4420.
    std::memmove(chunk->abuf, chunk->abuf + first * frameBytes, count * frameBytes);
    chunk->alen = static_cast<Uint32>(count * frameBytes);
}

}  // namespace

// Returns null when no device is open or the file does not load. Otherwise the caller owns the
// chunk and must free it with Mix_FreeChunk before the mixer closes.
Mix_Chunk* MixerAudio::Load(const std::string& assetPath, const char* what) {
    if (!open_) return nullptr;
    const std::string full = (std::filesystem::path(assetRoot_) / assetPath).string();
    Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
    if (!chunk) {
        diagnostic_(std::string("audio: cannot load ") + what + " " + assetPath + ": " +
                    Mix_GetError());
        return nullptr;
    }
    TrimMp3Delay(chunk, full);
    return chunk;
}

void MixerAudio::CreatePool(int maxStreams) {
    if (!open_) return;
    if (maxStreams < 1) {
        diagnostic_("audio: effect pool of " + std::to_string(maxStreams) +
                    " streams requested, using 1");
        maxStreams = 1;
    }
    poolSize_ = maxStreams;
    // One channel more than the pool, for music: a pool of 8 asks for 9, and the effect group is
    // channels 1 to 8.
    const int total = Mix_AllocateChannels(1 + poolSize_);
    Mix_ReserveChannels(1);
    Mix_GroupChannels(1, total - 1, kEffectGroup);
    channelStream_.assign(static_cast<size_t>(total), 0);
    channelPanned_.assign(static_cast<size_t>(total), false);
}

int32_t MixerAudio::LoadEffect(const std::string& assetPath) {
    Mix_Chunk* chunk = Load(assetPath, "effect");
    if (!chunk) return 0;
    // Decoded only to prove that the file loads. Just the path is kept, and PlayEffect decodes it
    // again when the effect is first wanted.
    Mix_FreeChunk(chunk);
    const int32_t id = nextEffectId_++;
    effects_[id] = Effect{assetPath, nullptr};
    return id;
}

int32_t MixerAudio::PlayEffect(int32_t soundId, float leftVolume, float rightVolume, int priority,
                               int loop, float rate) {
    (void)priority;  // the mixer has no priorities: the oldest stream gives way
    (void)rate;      // nor playback rate; nothing in the game plays at another rate
    const auto it = effects_.find(soundId);
    if (it == effects_.end()) return 0;
    // Without a pool there is no channel to play on; the diagnostic is written once, not at every
    // effect.
    if (poolSize_ == 0) {
        if (!warnedNoPool_) diagnostic_("audio: effect played before the pool was created");
        warnedNoPool_ = true;
        return 0;
    }
    Effect& effect = it->second;
    // The first play decodes the effect; the chunk then stays until UnloadEffect, ReleasePool or
    // the destructor frees it.
    if (!effect.chunk && !(effect.chunk = Load(effect.path, "effect"))) return 0;
    Wake();
    int channel = Mix_GroupAvailable(kEffectGroup);
    if (channel < 0) {
        // With every channel busy, the effect that started longest ago is cut off and its channel
        // reused.
        channel = Mix_GroupOldest(kEffectGroup);
        if (channel < 0) return 0;
        Mix_HaltChannel(channel);
    }
    const float left = std::clamp(leftVolume, 0.0f, 1.0f);
    // A negative right volume means the same as the left.
    const float right = rightVolume < 0 ? left : std::clamp(rightVolume, 0.0f, 1.0f);
    // The channel's volume carries the louder side and panning the proportion. Left 0.5 and right
    // 0.25 give volume 64 with panning 255 and 128.
    const float loudest = std::max(left, right);
    Mix_Volume(channel, ToMixVolume(loudest));
    const size_t slot = static_cast<size_t>(channel);
    // The two differ and neither is negative, so loudest is above 0 and share can divide by it.
    if (left != right) {
        const auto share = [loudest](float v) {
            return static_cast<Uint8>(std::lround(255.0f * v / loudest));
        };
        Mix_SetPanning(channel, share(left), share(right));
        channelPanned_[slot] = true;
    } else if (channelPanned_[slot]) {
        Mix_SetPanning(channel, 255, 255);  // removes the panning effect
        channelPanned_[slot] = false;
    }
    // The mixer counts extra repeats: 0 plays once, 2 plays three times, and any negative value
    // repeats forever.
    if (Mix_PlayChannel(channel, effect.chunk, loop < 0 ? -1 : loop) < 0) {
        diagnostic_(std::string("audio: cannot play effect: ") + Mix_GetError());
        return 0;
    }
    // Every play gets a new id, so the id of an effect that was cut off no longer finds the
    // channel it had.
    const int32_t stream = nextStreamId_++;
    channelStream_[slot] = stream;
    return stream;
}

int MixerAudio::ChannelOf(int32_t streamId) const {
    for (size_t ch = 1; ch < channelStream_.size(); ++ch) {
        // The id stays in its slot after the sound has ended, so a match counts only while the
        // channel is still playing.
        if (channelStream_[ch] == streamId && Mix_Playing(static_cast<int>(ch))) {
            return static_cast<int>(ch);
        }
    }
    return -1;
}

int MixerAudio::DecodedEffects() const {
    return static_cast<int>(std::count_if(effects_.begin(), effects_.end(),
                                          [](const auto& e) { return e.second.chunk != nullptr; }));
}

void MixerAudio::UnloadEffect(int32_t soundId) {
    const auto it = effects_.find(soundId);
    if (it == effects_.end()) return;
    if (it->second.chunk) Mix_FreeChunk(it->second.chunk);  // stops any channel playing it
    effects_.erase(it);
}

// Every effect id becomes invalid here. Effects have to be loaded again and CreatePool called
// again before the next PlayEffect can sound.
void MixerAudio::ReleasePool() {
    if (!open_) return;
    for (auto& [id, effect] : effects_)
        if (effect.chunk) Mix_FreeChunk(effect.chunk);
    effects_.clear();
    Mix_AllocateChannels(1);  // stops and drops the effect channels; music plays on
    Mix_ReserveChannels(1);
    channelStream_.assign(1, 0);
    channelPanned_.assign(1, false);
    poolSize_ = 0;
}

// The reason for a failure is dropped: LoadMusic takes null as the cue to try the mixer's own
// loader, and ApplyMusicState writes its own diagnostic.
std::unique_ptr<MusicStream> MixerAudio::ReadStream(const std::string& path) const {
    std::string why;
    return MusicStream::ReadAdpcm(std::filesystem::path(assetRoot_) / path, kDeviceRate, why);
}

int32_t MixerAudio::LoadMusic(const std::string& assetPath) {
    if (!open_) return 0;
    Track track;
    // Checked now, held in memory only once the music is wanted: it is off by default.
    if (ReadStream(assetPath)) {
        track.streamPath = assetPath;
        // Installed with the first streamed track and left in place until the destructor.
        if (!hooked_) Mix_HookMusic(&MixerAudio::MixStream, this);
        hooked_ = true;
    } else {
        track.chunk = Load(assetPath, "music");
        if (!track.chunk) return 0;
    }
    const int32_t id = nextMusicId_++;
    tracks_[id] = std::move(track);
    return id;
}

// Only recorded here; ApplyMusicState reads it the next time it runs.
void MixerAudio::SetLooping(int32_t musicId, bool looping) {
    const auto it = tracks_.find(musicId);
    if (it != tracks_.end()) it->second.looping = looping;
}

void MixerAudio::PlayMusic(int32_t musicId) {
    if (tracks_.find(musicId) == tracks_.end()) return;
    // Asking for the current track again leaves its position alone, so play after pause goes on
    // where it stopped. A different track first silences the old one, which may be on the channel
    // or in the stream.
    if (currentTrack_ != musicId) {
        Mix_HaltChannel(kMusicChannel);
        StopStream();
        currentTrack_ = musicId;
    }
    musicWanted_ = true;
    ApplyMusicState();
}

void MixerAudio::PauseMusic(int32_t musicId) {
    // Id 0 means no track, and it would otherwise match currentTrack_ when nothing is chosen.
    // Pausing a track that is not current does nothing.
    if (musicId == 0 || musicId != currentTrack_) return;
    musicWanted_ = false;
    ApplyMusicState();
}

void MixerAudio::ReleaseMusic(int32_t musicId) {
    const auto it = tracks_.find(musicId);
    if (it == tracks_.end()) return;
    // Silenced before it is erased, because the audio thread may be reading the stream that the
    // track owns.
    if (currentTrack_ == musicId) {
        Mix_HaltChannel(kMusicChannel);
        StopStream();
        currentTrack_ = 0;
        musicWanted_ = false;
    }
    if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
    tracks_.erase(it);
}

void MixerAudio::SetFocused(bool focused) {
    // musicWanted_ is left alone, so music that was wanted when focus was lost resumes when it
    // returns.
    focused_ = focused;
    ApplyMusicState();
}

bool MixerAudio::MusicSounding() const {
    const auto it = tracks_.find(currentTrack_);
    if (it == tracks_.end()) return false;
    if (!it->second.streamPath.empty()) {
        // A streamed track is never on the music channel, so the answer comes from the stream,
        // under the lock because the audio thread changes it.
        std::lock_guard<std::mutex> lock(streamLock_);
        return sounding_ && sounding_ == it->second.stream.get() && sounding_->sounding();
    }
    return Mix_Playing(kMusicChannel) && !Mix_Paused(kMusicChannel);
}

// Brings the music channel in line with what was asked for: sounding when the game
// wants music and the app has focus, held (paused, never stopped) otherwise.
void MixerAudio::ApplyMusicState() {
    const auto it = tracks_.find(currentTrack_);
    if (it == tracks_.end()) return;
    Track& track = it->second;
    if (musicWanted_ && focused_) {
        if (!track.streamPath.empty() && !track.stream) {
            // Not yet on the mixer's thread: no lock needed to put it in place.
            track.stream = ReadStream(track.streamPath);
            if (!track.stream) {
                diagnostic_("audio: cannot read music " + track.streamPath);
                return;
            }
        }
        Wake();
    }
    if (!track.streamPath.empty() && !track.stream) return;  // never wanted yet
    if (MusicStream* s = track.stream.get()) {
        // MixStream uses sounding_ and the stream on the audio thread, so both are changed only
        // under the lock.
        std::lock_guard<std::mutex> lock(streamLock_);
        s->Hold(musicWanted_ && focused_, track.looping, sounding_);
        return;
    }
    const bool onChannel = Mix_Playing(kMusicChannel) != 0;  // paused counts as playing
    if (musicWanted_ && focused_) {
        if (!onChannel) {
            if (Mix_PlayChannel(kMusicChannel, it->second.chunk, it->second.looping ? -1 : 0) < 0) {
                diagnostic_(std::string("audio: cannot play music: ") + Mix_GetError());
            }
        } else if (Mix_Paused(kMusicChannel)) {
            Mix_Resume(kMusicChannel);
        }
    } else if (onChannel && !Mix_Paused(kMusicChannel)) {
        Mix_Pause(kMusicChannel);
    }
}

// Paused music counts as silent, so the device can rest while the game is paused or out of focus.
bool MixerAudio::Silent() const {
    for (int ch = 1; ch <= poolSize_; ++ch)
        if (Mix_Playing(ch)) return false;
    return !MusicSounding();
}

void MixerAudio::Rest() {
    // The cheap check comes first: once resting, repeated calls ask the mixer nothing.
    if (!rest_.resting() && open_ && Silent()) rest_.Rest(device_);
}

void MixerAudio::Wake() {
    rest_.Wake();
}

}  // namespace engine
