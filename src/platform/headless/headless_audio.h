#pragma once
// The sound-effect pool and music player of the headless backend: nothing is heard,
// but what would have played is recorded for scripts and tests. Effects go into
// Recorder::sounds by file stem ("C3", "HasError"); music calls go into Recorder::music
// as "start" and "pause", one entry per PlayMusic / PauseMusic of a loaded track.
// Focus changes hold the music as on a device but record nothing: they are not the
// game's calls. Loads still check that the file is in the asset folder, so a missing
// asset shows up as a diagnostic line (and an id of 0) here too.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/services.h"

namespace engine {

class Recorder;

class HeadlessAudio : public AudioService {
  public:
    using Diagnostic = std::function<void(std::string_view)>;

    // `recorder` is not owned and must outlive this object.
    HeadlessAudio(Recorder& recorder, std::string assetRoot, Diagnostic diagnostic);

    void CreatePool(int maxStreams) override;
    int32_t LoadEffect(const std::string& assetPath) override;
    int32_t PlayEffect(int32_t soundId, float leftVolume, float rightVolume, int priority, int loop,
                       float rate) override;
    void UnloadEffect(int32_t soundId) override;
    void ReleasePool() override;

    int32_t LoadMusic(const std::string& assetPath) override;
    void SetLooping(int32_t musicId, bool looping) override;
    void PlayMusic(int32_t musicId) override;
    void PauseMusic(int32_t musicId) override;
    void ReleaseMusic(int32_t musicId) override;
    void SetFocused(bool focused) override;

    // Whether music would be heard now: started, not paused, app focused.
    bool MusicSounding() const;
    bool MusicLooping() const;

  private:
    bool Exists(const std::string& assetPath, const char* what) const;

    Recorder& recorder_;
    std::string assetRoot_;
    Diagnostic diagnostic_;
    bool poolCreated_ = false;
    bool warnedNoPool_ = false;
    int32_t nextEffectId_ = 1;
    int32_t nextStreamId_ = 1;
    std::map<int32_t, std::string> effects_;  // id -> file stem
    int32_t nextMusicId_ = 1;
    std::map<int32_t, bool> tracks_;  // id -> looping
    int32_t currentTrack_ = 0;
    bool musicWanted_ = false;
    bool focused_ = true;
};

}  // namespace engine
