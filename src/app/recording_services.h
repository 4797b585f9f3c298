/*
 * Wraps the audio, vibration and URL services so that each call is forwarded to the real service
 * first and then, while the shared flag is true, noted in the engine::Recorder. Audio calls carry
 * only numeric ids, so that wrapper also keeps maps from id to name, filled on load and emptied on
 * release. Each wrapper owns its inner service but only refers to the recorder and the flag, so
 * both must outlive it.
 */
#pragma once
// A script can drive the real window too; its dump must then report what the window's
// own services did. These wrappers pass every call through to the real service and, while
// a script is recording, note it the way the headless services do.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/recorder.h"
#include "engine/services.h"

namespace app {

class RecordingAudio : public engine::AudioService {
  public:
    RecordingAudio(std::unique_ptr<engine::AudioService> inner, engine::Recorder& recorder,
                   const bool& recording)
        : inner_(std::move(inner)), recorder_(recorder), recording_(recording) {}

    // Gives the real service itself. Calls made through this reference skip the id maps and the
    // recorder, and it is valid only while the wrapper lives.
    engine::AudioService& inner() { return *inner_; }

    void CreatePool(int maxStreams) override { inner_->CreatePool(maxStreams); }
    int32_t LoadEffect(const std::string& assetPath) override {
        int32_t id = inner_->LoadEffect(assetPath);
        // Names are kept even while nothing is recording, so an effect loaded earlier can still be
        // named once a script starts. The stem drops folder and extension: "sfx/pop.ogg" is kept
        // as "pop". An id of 0 is not entered.
        if (id != 0) effects_[id] = std::filesystem::path(assetPath).stem().string();
        return id;
    }
    int32_t PlayEffect(int32_t soundId, float left, float right, int priority, int loop,
                       float rate) override {
        int32_t stream = inner_->PlayEffect(soundId, left, right, priority, loop, rate);
        auto it = effects_.find(soundId);
        // The returned stream is not consulted, so a play is noted whatever the real service
        // answered. An id missing from the map is still played but leaves no note.
        if (recording_ && it != effects_.end()) recorder_.sounds.Add(it->second);
        return stream;
    }
    void UnloadEffect(int32_t soundId) override {
        effects_.erase(soundId);
        inner_->UnloadEffect(soundId);
    }
    void ReleasePool() override {
        effects_.clear();
        inner_->ReleasePool();
    }
    int32_t LoadMusic(const std::string& assetPath) override {
        int32_t id = inner_->LoadMusic(assetPath);
        if (id != 0) tracks_[id] = assetPath;
        return id;
    }
    void SetLooping(int32_t musicId, bool looping) override {
        inner_->SetLooping(musicId, looping);
    }
    void PlayMusic(int32_t musicId) override {
        inner_->PlayMusic(musicId);
        // Only the presence of the id matters here: the note says "start" and not which track, and
        // the stored path is not read.
        if (recording_ && tracks_.count(musicId)) recorder_.music.Add("start");
    }
    void PauseMusic(int32_t musicId) override {
        inner_->PauseMusic(musicId);
        if (recording_ && tracks_.count(musicId)) recorder_.music.Add("pause");
    }
    void ReleaseMusic(int32_t musicId) override {
        tracks_.erase(musicId);
        inner_->ReleaseMusic(musicId);
    }
    void SetFocused(bool focused) override { inner_->SetFocused(focused); }

  private:
    std::unique_ptr<engine::AudioService> inner_;
    engine::Recorder& recorder_;
    // A reference and not a copy, so when the owner flips the flag the very next call sees it.
    const bool& recording_;
    std::map<int32_t, std::string> effects_;
    std::map<int32_t, std::string> tracks_;
};

class RecordingVibration : public engine::VibrationService {
  public:
    RecordingVibration(std::unique_ptr<engine::VibrationService> inner, engine::Recorder& recorder,
                       const bool& recording)
        : inner_(std::move(inner)), recorder_(recorder), recording_(recording) {}
    void Vibrate(int milliseconds) override {
        inner_->Vibrate(milliseconds);
        if (recording_) recorder_.vibrations.Add(milliseconds);
    }

  private:
    std::unique_ptr<engine::VibrationService> inner_;
    engine::Recorder& recorder_;
    const bool& recording_;
};

class RecordingUrl : public engine::UrlService {
  public:
    RecordingUrl(std::unique_ptr<engine::UrlService> inner, engine::Recorder& recorder,
                 const bool& recording)
        : inner_(std::move(inner)), recorder_(recorder), recording_(recording) {}
    void Open(const std::string& url) override {
        inner_->Open(url);
        if (recording_) recorder_.urls.Add(url);
    }

  private:
    std::unique_ptr<engine::UrlService> inner_;
    engine::Recorder& recorder_;
    const bool& recording_;
};

}  // namespace app
