/*
 * Decorates the audio, vibration, URL and advert services: a wrapper owns the real service,
 * forwards to it and adds what happened to the matching channel of a shared Recorder. The recorder
 * and the recording flag are held by reference, so both must outlive the wrappers, and a change of
 * the flag takes effect at the next call. Audio calls carry only ids, so that wrapper remembers
 * which ids loaded in order to name what is played. Adverts also report back, so their wrapper
 * occupies the real service's callback slots, notes the event and then calls whatever the game set
 * on the wrapper.
 */
#pragma once
// A script can drive the real window too; its dump must then report what the window's
// own services did. These wrappers pass every call through to the real service and, while
// a script is recording, note it the way the headless services do.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services.h"
#include "platform/backend/recorder.h"

namespace engine {

// Ids are the inner service's own, passed through unchanged; the two maps only tell which of them
// are loaded now. The maps are kept up even while recording is off, because the flag is looked at
// only when something is played or paused.
class RecordingAudio : public engine::AudioService {
  public:
    // `inner` must not be null: calls go straight through it without a test.
    RecordingAudio(std::unique_ptr<engine::AudioService> inner, engine::Recorder& recorder,
                   const bool& recording)
        : inner_(std::move(inner)), recorder_(recorder), recording_(recording) {}

    engine::AudioService& inner() { return *inner_; }

    void CreatePool(int maxStreams) override { inner_->CreatePool(maxStreams); }
    int32_t LoadEffect(const std::string& assetPath) override {
        int32_t id = inner_->LoadEffect(assetPath);
        // Id 0 means the load failed, so it gets no entry and a later play of it notes nothing.
        // The name kept is the file name without folder or extension: "sounds/C3.ogg" becomes
        // "C3".
        if (id != 0) effects_[id] = std::filesystem::path(assetPath).stem().string();
        return id;
    }
    int32_t PlayEffect(int32_t soundId, float left, float right, int priority, int loop,
                       float rate) override {
        int32_t stream = inner_->PlayEffect(soundId, left, right, priority, loop, rate);
        auto it = effects_.find(soundId);
        // The lookup uses the sound's id, not the stream number returned by the play, which is a
        // separate numbering.
        if (recording_ && it != effects_.end()) recorder_.sounds.Add(it->second);
        return stream;
    }
    void UnloadEffect(int32_t soundId) override {
        effects_.erase(soundId);
        inner_->UnloadEffect(soundId);
    }
    void ReleasePool() override {
        // Effects go with their pool, so an old id played afterwards is no longer noted. Music is
        // not part of the pool and its tracks stay.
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
        // Ids that never loaded or were already released are forwarded but not noted, the same
        // filter the headless audio applies. Only the presence of the id matters here; the note
        // does not say which track it was.
        if (recording_ && tracks_.count(musicId)) recorder_.music.Add("start");
    }
    void PauseMusic(int32_t musicId) override {
        inner_->PauseMusic(musicId);
        if (recording_ && tracks_.count(musicId)) recorder_.music.Add("pause");
    }
    void ReleaseMusic(int32_t musicId) override {
        // From here on a start or pause of this id leaves no note, though it still reaches the
        // inner service.
        tracks_.erase(musicId);
        inner_->ReleaseMusic(musicId);
    }
    void SetFocused(bool focused) override { inner_->SetFocused(focused); }

  private:
    std::unique_ptr<engine::AudioService> inner_;
    engine::Recorder& recorder_;
    const bool& recording_;
    std::map<int32_t, std::string> effects_;
    std::map<int32_t, std::string> tracks_;
};

// Notes the requested length in milliseconds as it was passed, since the inner service returns
// nothing to tell whether the device really vibrated.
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

// Notes the address after handing it on; Open returns no result, so a note means the address was
// requested, not that a page appeared.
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

// Adverts: every call into the advertising services and every event they raise, in the
// order they happen ("LoadAd unit", "event loaded unit", ...).
class RecordingAds : public engine::AdService, public engine::MediationAdService {
  public:
    // Takes over the event slots of the inner mediation service, if it has one. The handlers
    // capture this object, so it must stay at the same address while the inner service can raise
    // events, and nobody else may assign those slots or the notes and the forwarding stop. The
    // game's own handlers go into this object's slots and are tested when an event arrives, so
    // they may be set after construction or left empty.
    RecordingAds(std::unique_ptr<engine::AdService> inner, engine::Recorder& recorder,
                 const bool& recording)
        : inner_(std::move(inner)), recorder_(recorder), recording_(recording) {
        innerMediation_ = inner_->mediation();
        if (!innerMediation_) return;
        auto& in = innerMediation_->interstitialEvents;
        in.loaded = [this](const std::string& u) {
            // Noting before forwarding keeps the list in order: if the game's handler reacts by
            // requesting the next advert, that request is listed after the event that caused it.
            Note("event interstitial loaded " + u);
            if (interstitialEvents.loaded) interstitialEvents.loaded(u);
        };
        in.failed = [this](const std::string& u, const std::string& code) {
            Note("event interstitial failed " + u + ": " + code);
            if (interstitialEvents.failed) interstitialEvents.failed(u, code);
        };
        in.dismissed = [this](const std::string& u) {
            Note("event interstitial dismissed " + u);
            if (interstitialEvents.dismissed) interstitialEvents.dismissed(u);
        };
        in.expired = [this](const std::string& u) {
            Note("event interstitial expired " + u);
            if (interstitialEvents.expired) interstitialEvents.expired(u);
        };
        in.shown = [this](const std::string& u) {
            Note("event interstitial shown " + u);
            if (interstitialEvents.shown) interstitialEvents.shown(u);
        };
        in.clicked = [this](const std::string& u) {
            Note("event interstitial clicked " + u);
            if (interstitialEvents.clicked) interstitialEvents.clicked(u);
        };
        auto& bn = innerMediation_->bannerEvents;
        bn.loaded = [this](const std::string& u, float h) {
            // The height is cut to whole units for the note only, so 50.7 is listed as 50 while
            // the game's handler still receives 50.7.
            Note("event banner loaded " + u + " " + std::to_string(static_cast<int>(h)));
            if (bannerEvents.loaded) bannerEvents.loaded(u, h);
        };
        bn.failed = [this](const std::string& u, const std::string& e) {
            Note("event banner failed " + u + ": " + e);
            if (bannerEvents.failed) bannerEvents.failed(u, e);
        };
    }

    engine::AdService& inner() { return *inner_; }

    void Initialize(std::function<void()> onComplete) override {
        Note("Initialize");
        // The completion is wrapped so that it is noted before the game's own runs; an empty
        // `onComplete` is allowed and the event is still noted.
        inner_->Initialize([this, done = std::move(onComplete)] {
            Note("event initialized");
            if (done) done();
        });
    }
    std::unique_ptr<engine::InterstitialAd> CreateInterstitial(const std::string& unit) override {
        Note("CreateInterstitial " + unit);
        auto ad = inner_->CreateInterstitial(unit);
        // The request is noted even when the inner service has no advert to give; null is passed
        // on because the wrapper below needs a real object to attach to.
        if (!ad) return nullptr;
        return std::make_unique<Interstitial>(*this, std::move(ad), unit);
    }
    // Answers with this wrapper rather than the inner service, so mediation calls are noted as
    // well. It is null when the inner service has no mediation, and callers must respect that: the
    // mediation methods below use innerMediation_ without testing it.
    engine::MediationAdService* mediation() override { return innerMediation_ ? this : nullptr; }

    void LoadInterstitialPlugins(const std::vector<std::string>& units) override {
        Note("LoadInterstitialPlugins " + Join(units));
        innerMediation_->LoadInterstitialPlugins(units);
    }
    void RequestInterstitial(const std::string& unit, const std::string& keywords,
                             const std::string& userData) override {
        // The note is made before the call, so events raised from inside the request come after
        // it. Keywords and user data are forwarded but left out of the note.
        Note("RequestInterstitial " + unit);
        innerMediation_->RequestInterstitial(unit, keywords, userData);
    }
    bool IsInterstitialReady(const std::string& unit) const override {
        bool ready = innerMediation_->IsInterstitialReady(unit);
        // The query is const in the interface while noting changes the recorder, hence the cast.
        // It is noted after the call because the line includes the answer, for example
        // "IsInterstitialReady unit true".
        const_cast<RecordingAds*>(this)->Note("IsInterstitialReady " + unit + " " +
                                              (ready ? "true" : "false"));
        return ready;
    }
    void ShowInterstitial(const std::string& unit) override {
        Note("ShowInterstitial " + unit);
        innerMediation_->ShowInterstitial(unit);
    }
    void LoadBannerPlugins(const std::vector<std::string>& units) override {
        Note("LoadBannerPlugins " + Join(units));
        innerMediation_->LoadBannerPlugins(units);
    }
    void RequestBanner(const std::string& unit, engine::BannerPosition position,
                       float maxHeight) override {
        Note("RequestBanner " + unit + " " +
             (position == engine::BannerPosition::TopCenter ? "top" : "bottom") + " " +
             std::to_string(static_cast<int>(maxHeight)));
        innerMediation_->RequestBanner(unit, position, maxHeight);
    }
    void SetBannerVisible(const std::string& unit, bool visible) override {
        Note("SetBannerVisible " + unit + " " + (visible ? "true" : "false"));
        innerMediation_->SetBannerVisible(unit, visible);
    }

  private:
    // Wraps one advert made by CreateInterstitial, with the same chain of note first, then the
    // game's callback. It writes through its owner, so the RecordingAds must outlive the adverts
    // it handed out.
    class Interstitial : public engine::InterstitialAd {
      public:
        Interstitial(RecordingAds& owner, std::unique_ptr<engine::InterstitialAd> inner,
                     std::string unit)
            : owner_(owner), inner_(std::move(inner)), unit_(std::move(unit)) {
            // The inner advert's callbacks capture this wrapper, which owns that advert; the game
            // sets its callbacks on the wrapper, at any time before the event.
            inner_->onAdLoaded = [this] {
                owner_.Note("event loaded " + unit_);
                if (onAdLoaded) onAdLoaded();
            };
            inner_->onAdFailedToLoad = [this](const std::string& m) {
                owner_.Note("event failed " + unit_ + ": " + m);
                if (onAdFailedToLoad) onAdFailedToLoad(m);
            };
            inner_->onAdOpening = [this] {
                owner_.Note("event opening " + unit_);
                if (onAdOpening) onAdOpening();
            };
            inner_->onAdClosed = [this] {
                owner_.Note("event closed " + unit_);
                if (onAdClosed) onAdClosed();
            };
            inner_->onAdLeavingApplication = [this] {
                owner_.Note("event leaving " + unit_);
                if (onAdLeavingApplication) onAdLeavingApplication();
            };
        }
        void LoadAd() override {
            owner_.Note("LoadAd " + unit_);
            inner_->LoadAd();
        }
        bool IsLoaded() const override {
            bool loaded = inner_->IsLoaded();
            // The owner is held by a non-const reference, so this const method can note without a
            // cast.
            owner_.Note("IsLoaded " + unit_ + " " + (loaded ? "true" : "false"));
            return loaded;
        }
        void Show() override {
            owner_.Note("Show " + unit_);
            inner_->Show();
        }

      private:
        RecordingAds& owner_;
        std::unique_ptr<engine::InterstitialAd> inner_;
        std::string unit_;
    };

    static std::string Join(const std::vector<std::string>& v) {
        std::string out;
        // The comma goes in front of a unit once there is text before it: "a" and "b" give "a,b",
        // and an empty list gives an empty string.
        for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
        return out;
    }
    // The single gate for advert notes: the flag is tested for each line, so one call may be
    // dropped and a later one kept. The channel takes no lock, so adverts must call back on the
    // thread that reads the recorder.
    void Note(std::string line) {
        if (recording_) recorder_.ads.Add(std::move(line));
    }

    std::unique_ptr<engine::AdService> inner_;
    engine::MediationAdService* innerMediation_ = nullptr;
    engine::Recorder& recorder_;
    const bool& recording_;
};

}  // namespace engine
