/*
 * Stands in for a sound device: it checks that asset files exist, hands out ids and records plays
 * in the Recorder, but decodes and sounds nothing. Loads fill the effect and track maps, and later
 * calls act only on ids found there. Music state is the current track, whether it is wanted and
 * whether the game has focus, from which MusicSounding derives its answer.
 */
#include "platform/headless/headless_audio.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/backend/recorder.h"

namespace engine {

HeadlessAudio::HeadlessAudio(Recorder& recorder, std::string assetRoot, Diagnostic diagnostic)
    : recorder_(recorder), assetRoot_(std::move(assetRoot)), diagnostic_(std::move(diagnostic)) {
    // Calling an empty std::function throws, so a missing diagnostic is replaced by one that does
    // nothing.
    if (!diagnostic_) diagnostic_ = [](std::string_view) {};
}

bool HeadlessAudio::Exists(const std::string& assetPath, const char* what) const {
    std::error_code ec;
    // With the error code overload an unreadable path counts as missing instead of throwing; a
    // folder fails too.
    if (std::filesystem::is_regular_file(std::filesystem::path(assetRoot_) / assetPath, ec)) {
        return true;
    }
    diagnostic_(std::string("audio: cannot load ") + what + " " + assetPath +
                ": no such file in the asset folder");
    return false;
}

void HeadlessAudio::CreatePool(int maxStreams) {
    if (maxStreams < 1) {
        diagnostic_("audio: effect pool of " + std::to_string(maxStreams) +
                    " streams requested, using 1");
    }
    // Only the existence of a pool is kept, not its size; a count below 1 is reported but still
    // creates it.
    poolCreated_ = true;
}

int32_t HeadlessAudio::LoadEffect(const std::string& assetPath) {
    if (!Exists(assetPath, "effect")) return 0;
    const int32_t id = nextEffectId_++;
    effects_[id] = std::filesystem::path(assetPath).stem().string();
    return id;
}

int32_t HeadlessAudio::PlayEffect(int32_t soundId, float leftVolume, float rightVolume,
                                  int priority, int loop, float rate) {
    (void)leftVolume;
    (void)rightVolume;
    (void)priority;
    (void)loop;
    (void)rate;
    const auto it = effects_.find(soundId);
    if (it == effects_.end()) return 0;
    // An unknown sound has already returned 0 silently, so this concerns loaded effects only. The
    // warning is given once per object, and ReleasePool does not re-arm it.
    if (!poolCreated_) {
        if (!warnedNoPool_) diagnostic_("audio: effect played before the pool was created");
        warnedNoPool_ = true;
        return 0;
    }
    recorder_.sounds.Add(it->second);
    return nextStreamId_++;
}

void HeadlessAudio::UnloadEffect(int32_t soundId) {
    effects_.erase(soundId);
}

void HeadlessAudio::ReleasePool() {
    // The id counter is not reset, so effects loaded later never reuse an id from before the
    // release.
    effects_.clear();
    poolCreated_ = false;
}

int32_t HeadlessAudio::LoadMusic(const std::string& assetPath) {
    if (!Exists(assetPath, "music")) return 0;
    const int32_t id = nextMusicId_++;
    // The value stored per track is its looping flag, off until SetLooping.
    tracks_[id] = false;
    return id;
}

void HeadlessAudio::SetLooping(int32_t musicId, bool looping) {
    const auto it = tracks_.find(musicId);
    if (it != tracks_.end()) it->second = looping;
}

void HeadlessAudio::PlayMusic(int32_t musicId) {
    if (tracks_.find(musicId) == tracks_.end()) return;
    currentTrack_ = musicId;
    musicWanted_ = true;
    recorder_.music.Add("start");
}

void HeadlessAudio::PauseMusic(int32_t musicId) {
    if (tracks_.find(musicId) == tracks_.end()) return;
    // Pausing a track other than the current one is recorded but leaves the current one wanted.
    if (musicId == currentTrack_) musicWanted_ = false;
    recorder_.music.Add("pause");
}

void HeadlessAudio::ReleaseMusic(int32_t musicId) {
    if (tracks_.erase(musicId) == 0) return;
    if (currentTrack_ == musicId) {
        currentTrack_ = 0;
        musicWanted_ = false;
    }
}

void HeadlessAudio::SetFocused(bool focused) {
    focused_ = focused;
}

bool HeadlessAudio::MusicSounding() const {
    // Losing focus does not touch musicWanted_, so music that was playing counts as sounding again
    // when focus returns, while paused music stays silent.
    return currentTrack_ != 0 && musicWanted_ && focused_;
}

bool HeadlessAudio::MusicLooping() const {
    // A paused track is still the current one and keeps answering here; with no current track the
    // lookup fails and the answer is false.
    const auto it = tracks_.find(currentTrack_);
    return it != tracks_.end() && it->second;
}

}  // namespace engine
