#pragma once
// Platform services behind interfaces: each backend (SDL2 window, headless) provides
// its own implementation. Game code reaches them only through `engine::Platform`.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Log;
class Store;
class LocalClock;

// Native sound-effect pool and music player. Paths are relative to the asset folder
// ("sounds/C3.wav"). Identifiers start at 1; 0 is never handed out and plays nothing.
class AudioService {
  public:
    virtual ~AudioService() = default;
    virtual void CreatePool(int maxStreams) = 0;
    virtual int32_t LoadEffect(const std::string& assetPath) = 0;
    // Returns a stream id (ignored by the game), 0 when nothing was played.
    virtual int32_t PlayEffect(int32_t soundId, float leftVolume, float rightVolume, int priority,
                               int loop, float rate) = 0;
    virtual void UnloadEffect(int32_t soundId) = 0;
    virtual void ReleasePool() = 0;

    virtual int32_t LoadMusic(const std::string& assetPath) = 0;
    virtual void SetLooping(int32_t musicId, bool looping) = 0;
    virtual void PlayMusic(int32_t musicId) = 0;
    virtual void PauseMusic(int32_t musicId) = 0;
    virtual void ReleaseMusic(int32_t musicId) = 0;

    // The app lost or regained focus: music holds while unfocused.
    virtual void SetFocused(bool focused) { (void)focused; }
};

class VibrationService {
  public:
    virtual ~VibrationService() = default;
    virtual void Vibrate(int milliseconds) = 0;
};

// Hands a web address to the system (the store app on a phone). Callers go through
// `Platform::OpenUrl`, which refuses anything but http and https.
class UrlService {
  public:
    virtual ~UrlService() = default;
    virtual void Open(const std::string& url) = 0;
};

// Hands a line of text to the system to pass on: the clipboard on a desktop, the share
// sheet where a browser has one. False when nothing took it.
class ShareService {
  public:
    virtual ~ShareService() = default;
    virtual bool Share(const std::string& text) = 0;
};

enum class AnalyticsStatus { Available, Unavailable, NetworkError, Timeout };
const char* ToString(AnalyticsStatus status);

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    // Completes later, possibly on another thread. Never called twice per run.
    virtual void CheckReadiness(std::function<void(AnalyticsStatus)> onComplete) = 0;
    virtual void SendEvent(const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& params) = 0;
};

// One interstitial advert slot of an advertising service, for one ad unit id. The owner
// sets the five event handlers before loading; the service calls them on the main thread.
class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;

    std::function<void()> onAdLoaded;
    std::function<void(const std::string& message)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void()> onAdClosed;  // after every shown advert: the only way back
    std::function<void()> onAdLeavingApplication;

    // Loads an advert with a default request (no keywords, no targeting).
    virtual void LoadAd() = 0;
    virtual bool IsLoaded() const = 0;
    // Shows the loaded advert full screen; nothing beneath takes a touch until it closes.
    virtual void Show() = 0;
};

enum class BannerPosition { TopCenter, BottomCenter };

// A mediation advertising service: interstitials and banners of several networks behind
// one interface, addressed by ad unit id. Events arrive on the main thread.
class MediationAdService {
  public:
    virtual ~MediationAdService() = default;

    struct InterstitialEvents {
        std::function<void(const std::string& unit)> loaded;
        std::function<void(const std::string& unit, const std::string& errorCode)> failed;
        std::function<void(const std::string& unit)> dismissed;
        std::function<void(const std::string& unit)> expired;
        std::function<void(const std::string& unit)> shown;
        std::function<void(const std::string& unit)> clicked;
    };
    struct BannerEvents {
        std::function<void(const std::string& unit, float height)> loaded;
        std::function<void(const std::string& unit, const std::string& error)> failed;
    };
    InterstitialEvents interstitialEvents;
    BannerEvents bannerEvents;

    virtual void LoadInterstitialPlugins(const std::vector<std::string>& units) = 0;
    virtual void RequestInterstitial(const std::string& unit, const std::string& keywords,
                                     const std::string& userDataKeywords) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) const = 0;
    virtual void ShowInterstitial(const std::string& unit) = 0;

    virtual void LoadBannerPlugins(const std::vector<std::string>& units) = 0;
    // `maxHeight` in design units; the banner is at most the screen's width.
    virtual void RequestBanner(const std::string& unit, BannerPosition position,
                               float maxHeight) = 0;
    virtual void SetBannerVisible(const std::string& unit, bool visible) = 0;
};

// An interstitial advertising service. Start-up initialises it once with a completion
// action and never waits for it; the advert manager asks for its adverts on its own.
class AdService {
  public:
    virtual ~AdService() = default;
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    // The mediation side of the same provider, if it has one.
    virtual MediationAdService* mediation() { return nullptr; }
};

}  // namespace engine
