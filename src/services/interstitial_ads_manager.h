#pragma once
// The advert manager the game drives: keeps one interstitial loaded from the advertising
// service, shows it when an attempt finds one ready, and resumes the interrupted screen
// flow when the advert closes or when none could be shown. One instance, kept across
// scenes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/services.h"

namespace game {

class InterstitialAdsManager : public engine::Behaviour {
  public:
    static inline InterstitialAdsManager* instance = nullptr;

    // Seconds from an attempt that found an advert ready to the advert itself.
    static constexpr float kShowDelay = 0.66f;
    static constexpr const char* kGameFinish = "GameFinish";
    static constexpr const char* kHint = "Hint";

    std::string adInterstitialId;  // from the settings, at creation
    std::unique_ptr<engine::InterstitialAd> interstitial;
    int32_t InterstitialNotLoadedTimes = 0;
    std::string CloseItstAction;

    InterstitialAdsManager();
    ~InterstitialAdsManager() override;
    const char* TypeName() const override { return "InterstitialAdsManager"; }
    void Awake() override;  // kept across scenes; the single-instance rule
    void Start() override;  // InitInterstitial
    void OnDestroy() override;

    bool IsInterstitialLoaded() const;
    void RequestInterstitial();
    bool TryToShowInterstitial();
    void LogLevelEvent(const std::string& eventName, const std::string& moreStr);
    // Where a level event goes: the board's log of it (the scene that builds this manager
    // connects it), so the adverts need not know the board.
    std::function<void(const std::string& eventName, const std::string& moreStr)> levelEvent;

    // The service's five events.
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();

  private:
    void InitInterstitial();
    void ShowInterstitial();
    void HandleCloseInterstitial();
};

// The manager's node, kept across scenes (a second one removes itself).
engine::Node* CreateInterstitialAdsManager(engine::Engine& engine);

}  // namespace game
