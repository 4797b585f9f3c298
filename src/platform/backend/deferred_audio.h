#pragma once
// The window's audio, started once the first frame is on screen. Opening the sound device
// and decoding the effects would otherwise hold up the first frame, and the first frame
// plays no sound. Until then the calls are noted
// and replayed in their order when the backend starts; the ids handed out meanwhile are
// this wrapper's own, mapped to the backend's. A sound asked to play starts it at once.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/services.h"

namespace engine {

class DeferredAudio : public engine::AudioService {
  public:
    using Factory = std::function<std::unique_ptr<engine::AudioService>()>;
    DeferredAudio(Factory make, std::filesystem::path assetRoot)
        : make_(std::move(make)), assetRoot_(std::move(assetRoot)) {}

    // Creates the backend and replays what was asked of it so far. Once.
    void Start() {
        if (inner_) return;
        inner_ = make_();
        auto pending = std::exchange(pending_, {});
        for (auto& call : pending) call(*inner_);
    }
    bool started() const { return inner_ != nullptr; }
    // The backend, once started (tests).
    engine::AudioService* backend() { return inner_.get(); }

    void CreatePool(int maxStreams) override {
        Do([=](engine::AudioService& a) { a.CreatePool(maxStreams); });
    }
    int32_t LoadEffect(const std::string& assetPath) override {
        return Load(assetPath, effects_, &engine::AudioService::LoadEffect);
    }
    int32_t PlayEffect(int32_t soundId, float leftVolume, float rightVolume, int priority, int loop,
                       float rate) override {
        Start();
        return inner_->PlayEffect(Id(effects_, soundId), leftVolume, rightVolume, priority, loop,
                                  rate);
    }
    void UnloadEffect(int32_t soundId) override {
        Do([=, this](engine::AudioService& a) { a.UnloadEffect(Id(effects_, soundId)); });
    }
    void ReleasePool() override {
        Do([](engine::AudioService& a) { a.ReleasePool(); });
    }

    int32_t LoadMusic(const std::string& assetPath) override {
        return Load(assetPath, music_, &engine::AudioService::LoadMusic);
    }
    void SetLooping(int32_t musicId, bool looping) override {
        Do([=, this](engine::AudioService& a) { a.SetLooping(Id(music_, musicId), looping); });
    }
    void PlayMusic(int32_t musicId) override {
        Do([=, this](engine::AudioService& a) { a.PlayMusic(Id(music_, musicId)); });
    }
    void PauseMusic(int32_t musicId) override {
        Do([=, this](engine::AudioService& a) { a.PauseMusic(Id(music_, musicId)); });
    }
    void ReleaseMusic(int32_t musicId) override {
        Do([=, this](engine::AudioService& a) { a.ReleaseMusic(Id(music_, musicId)); });
    }
    void SetFocused(bool focused) override {
        Do([=](engine::AudioService& a) { a.SetFocused(focused); });
    }

  private:
    using Ids = std::map<int32_t, int32_t>;  // ours -> the backend's (0: did not load)
    using LoadFn = int32_t (engine::AudioService::*)(const std::string&);

    void Do(std::function<void(engine::AudioService&)> call) {
        if (inner_)
            call(*inner_);
        else
            pending_.push_back(std::move(call));
    }
    int32_t Id(const Ids& ids, int32_t ours) const {
        auto it = ids.find(ours);
        return it == ids.end() ? 0 : it->second;  // never handed out: plays nothing
    }
    int32_t Load(const std::string& assetPath, Ids& ids, LoadFn load) {
        std::error_code ec;
        if (!inner_ && !std::filesystem::is_regular_file(assetRoot_ / assetPath, ec)) {
            Start();  // a missing file: the backend says so, as it would have at once
        }
        const int32_t ours = next_++;
        if (inner_) {
            const int32_t theirs = ((*inner_).*load)(assetPath);
            if (theirs == 0) return 0;
            ids[ours] = theirs;
            return ours;
        }
        ids[ours] = 0;
        pending_.push_back([ours, assetPath, load, &ids](engine::AudioService& a) {
            ids[ours] = (a.*load)(assetPath);
        });
        return ours;
    }

    Factory make_;
    std::filesystem::path assetRoot_;
    std::unique_ptr<engine::AudioService> inner_;
    std::vector<std::function<void(engine::AudioService&)>> pending_;
    Ids effects_, music_;
    int32_t next_ = 1;
};

}  // namespace engine
