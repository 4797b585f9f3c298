/*
 * Plays the game's sound effects and music through SDL_mixer, both as chunks loaded into memory.
 * The constructor opens the device, falling back to the dummy driver; if that fails too, loads
 * return nothing. Channel 0 belongs to music, and CreatePool adds the channels above it, which
 * effects need before they can play. Per-channel tables remember which stream a channel last
 * started and whether it was panned. Music calls record what is wanted, and ApplyMusicState alone
 * starts, resumes or pauses the channel to match.
 */
#include "engine/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/mp3_gapless.h"

namespace engine {

namespace {

constexpr int kMusicChannel = 0;
constexpr int kEffectGroup = 1;
constexpr int kDeviceRate = 22050;
constexpr int kDeviceChunk = 512;  // frames per mix: about 23 ms at 22.05 kHz

// Scales 0..1 to the mixer's 0..128, so 0.5 gives 64; values outside the range are clamped first.
int ToMixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

SdlAudio::SdlAudio(std::string assetRoot, Diagnostic diagnostic)
    : assetRoot_(std::move(assetRoot)), diagnostic_(std::move(diagnostic)) {
    if (!diagnostic_) diagnostic_ = [](std::string_view) {};
    open_ = OpenDevice();
    if (!open_) {
        diagnostic_(std::string("audio: no sound device (") + SDL_GetError() +
                    "), continuing silently on the dummy driver");
        // SDL picks its audio driver when the subsystem starts, so it has to go down before the
        // hint below can matter. Clearing the flag lets OpenDevice record ownership afresh.
        if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
        // Music has its channel from the start and needs no pool. The two tables are indexed by
        // channel number, so their size follows the channel count.
        Mix_AllocateChannels(1);
        Mix_ReserveChannels(1);  // the music channel never serves an effect
        channelStream_.assign(1, 0);
        channelPanned_.assign(1, false);
        mixInitFlags_ = Mix_Init(MIX_INIT_MP3);
        if ((mixInitFlags_ & MIX_INIT_MP3) == 0) {
            diagnostic_(std::string("audio: no mp3 decoder (") + Mix_GetError() + ")");
        }
    }
}

bool SdlAudio::OpenDevice() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // Set only when this object started the subsystem, so the destructor leaves one started
        // elsewhere running.
        ownsSubsystem_ = true;
    }
    // No allowed changes: the mixer works at the assets' rate and SDL converts on output.
    return Mix_OpenAudioDevice(kDeviceRate, AUDIO_S16SYS, 2, kDeviceChunk, nullptr, 0) == 0;
}

SdlAudio::~SdlAudio() {
    if (open_) {
        // Everything stops before its samples are freed, and the chunks go before the mixer
        // closes.
        Mix_HaltChannel(-1);
        for (auto& [id, chunk] : effects_) Mix_FreeChunk(chunk);
        for (auto& [id, track] : tracks_) Mix_FreeChunk(track.chunk);
        Mix_CloseAudio();
        if (mixInitFlags_ != 0) Mix_Quit();
    }
    // Outside the check above because the subsystem may have started even though no device opened.
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudio::DriverName() const {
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
    head.resize(static_cast<size_t>(f.gcount()));
    const Mp3Gapless tag = ReadMp3Gapless(head);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The tag counts samples at the file's own rate. If the mixer runs at another rate, the
    // decoded chunk has a different number of frames and the cut would fall in the wrong place.
    if (!tag.found || Mix_QuerySpec(&rate, &format, &channels) == 0 || rate != tag.rate) return;
    // For 16-bit stereo this is 2 * (16 / 8) = 4 bytes, so skipping 1000 frames skips 4000 bytes.
    const size_t frameBytes = static_cast<size_t>(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
    if (frameBytes == 0) return;
    size_t first = 0, count = 0;
    if (!GaplessSpan(tag, chunk->alen / frameBytes, first, count) || first == 0) return;
    // The ranges can overlap, hence memmove. The samples move down and abuf stays put, because
    // Mix_FreeChunk later frees that same pointer.
    std::memmove(chunk->abuf, chunk->abuf + first * frameBytes, count * frameBytes);
    chunk->alen = static_cast<Uint32>(count * frameBytes);
}

}  // namespace

Mix_Chunk* SdlAudio::Load(const std::string& assetPath, const char* what) {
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

void SdlAudio::CreatePool(int maxStreams) {
    if (!open_) return;
    if (maxStreams < 1) {
        diagnostic_("audio: effect pool of " + std::to_string(maxStreams) +
                    " streams requested, using 1");
        maxStreams = 1;
    }
    poolSize_ = maxStreams;
    // With a pool of 4 there are 5 channels: 0 for music and 1 to 4 in the effect group. Clearing
    // the table below makes ChannelOf forget earlier stream ids.
    const int total = Mix_AllocateChannels(1 + poolSize_);
    Mix_ReserveChannels(1);
    Mix_GroupChannels(1, total - 1, kEffectGroup);
    channelStream_.assign(static_cast<size_t>(total), 0);
    channelPanned_.assign(static_cast<size_t>(total), false);
}

int32_t SdlAudio::LoadEffect(const std::string& assetPath) {
    Mix_Chunk* chunk = Load(assetPath, "effect");
    if (!chunk) return 0;
    // Ids come from a running counter and are not reused after an unload, so a stale id finds
    // nothing instead of another sound.
    const int32_t id = nextEffectId_++;
    effects_[id] = chunk;
    return id;
}

int32_t SdlAudio::PlayEffect(int32_t soundId, float leftVolume, float rightVolume, int priority,
                             int loop, float rate) {
    (void)priority;  // the mixer has no priorities: the oldest stream gives way
    (void)rate;      // nor playback rate; nothing in the game plays at another rate
    const auto it = effects_.find(soundId);
    if (it == effects_.end()) return 0;
    if (poolSize_ == 0) {
        if (!warnedNoPool_) diagnostic_("audio: effect played before the pool was created");
        warnedNoPool_ = true;
        return 0;
    }
    int channel = Mix_GroupAvailable(kEffectGroup);
    // Every effect channel is busy, so the one that started longest ago is cut off to make room.
    if (channel < 0) {
        channel = Mix_GroupOldest(kEffectGroup);
        if (channel < 0) return 0;
        Mix_HaltChannel(channel);
    }
    const float left = std::clamp(leftVolume, 0.0f, 1.0f);
    // A negative right volume means "same as left".
    const float right = rightVolume < 0 ? left : std::clamp(rightVolume, 0.0f, 1.0f);
    // The channel volume carries the louder side and panning the ratio: left 0.5 and right 0.25
    // give volume 64 and panning 255 and 128. When the sides differ, the louder is above zero, so
    // the division in share is defined.
    const float loudest = std::max(left, right);
    Mix_Volume(channel, ToMixVolume(loudest));
    const size_t slot = static_cast<size_t>(channel);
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
    // The count is of extra repeats: 0 plays once, 2 plays three times, and any negative value
    // repeats until stopped.
    if (Mix_PlayChannel(channel, it->second, loop < 0 ? -1 : loop) < 0) {
        diagnostic_(std::string("audio: cannot play effect: ") + Mix_GetError());
        return 0;
    }
    const int32_t stream = nextStreamId_++;
    channelStream_[slot] = stream;
    return stream;
}

int SdlAudio::ChannelOf(int32_t streamId) const {
    for (size_t ch = 1; ch < channelStream_.size(); ++ch) {
        // A table entry outlives its sound, so the id counts only while the channel is still
        // playing.
        if (channelStream_[ch] == streamId && Mix_Playing(static_cast<int>(ch))) {
            return static_cast<int>(ch);
        }
    }
    return -1;
}

void SdlAudio::UnloadEffect(int32_t soundId) {
    const auto it = effects_.find(soundId);
    if (it == effects_.end()) return;
    Mix_FreeChunk(it->second);  // stops any channel still playing it
    effects_.erase(it);
}

// Drops the loaded effects along with their channels, so effects must be loaded again as well as
// the pool created again.
void SdlAudio::ReleasePool() {
    if (!open_) return;
    for (auto& [id, chunk] : effects_) Mix_FreeChunk(chunk);
    effects_.clear();
    Mix_AllocateChannels(1);  // stops and drops the effect channels; music plays on
    Mix_ReserveChannels(1);
    channelStream_.assign(1, 0);
    channelPanned_.assign(1, false);
    poolSize_ = 0;
}

int32_t SdlAudio::LoadMusic(const std::string& assetPath) {
    Mix_Chunk* chunk = Load(assetPath, "music");
    if (!chunk) return 0;
    const int32_t id = nextMusicId_++;
    tracks_[id] = Track{chunk, false};
    return id;
}

void SdlAudio::SetLooping(int32_t musicId, bool looping) {
    const auto it = tracks_.find(musicId);
    // The flag is read when ApplyMusicState starts the track, so a change made during playback
    // waits for the next start.
    if (it != tracks_.end()) it->second.looping = looping;
}

void SdlAudio::PlayMusic(int32_t musicId) {
    if (tracks_.find(musicId) == tracks_.end()) return;
    if (currentTrack_ != musicId) {
        // Without this halt ApplyMusicState would find the channel occupied and carry on with the
        // old track. Asking for the current track skips it, so a paused track resumes where it was
        // held.
        Mix_HaltChannel(kMusicChannel);
        currentTrack_ = musicId;
    }
    musicWanted_ = true;
    ApplyMusicState();
}

void SdlAudio::PauseMusic(int32_t musicId) {
    // Zero is also the value of currentTrack_ when no track is chosen, so it is ruled out first.
    if (musicId == 0 || musicId != currentTrack_) return;
    musicWanted_ = false;
    ApplyMusicState();
}

void SdlAudio::ReleaseMusic(int32_t musicId) {
    const auto it = tracks_.find(musicId);
    if (it == tracks_.end()) return;
    if (currentTrack_ == musicId) {
        // The channel must let go of the chunk before it is freed below.
        Mix_HaltChannel(kMusicChannel);
        currentTrack_ = 0;
        musicWanted_ = false;
    }
    Mix_FreeChunk(it->second.chunk);
    tracks_.erase(it);
}

void SdlAudio::SetFocused(bool focused) {
    // What the game wants is left untouched, so music paused by the game stays paused when focus
    // returns.
    focused_ = focused;
    ApplyMusicState();
}

bool SdlAudio::MusicSounding() const {
    return currentTrack_ != 0 && Mix_Playing(kMusicChannel) && !Mix_Paused(kMusicChannel);
}

// Brings the music channel in line with what was asked for: sounding when the game
// wants music and the app has focus, held (paused, never stopped) otherwise.
void SdlAudio::ApplyMusicState() {
    const auto it = tracks_.find(currentTrack_);
    if (it == tracks_.end()) return;
    const bool onChannel = Mix_Playing(kMusicChannel) != 0;  // paused counts as playing
    if (musicWanted_ && focused_) {
        // Nothing is on the channel, so the track starts from its beginning; a held one is resumed
        // in the other branch.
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

}  // namespace engine
