#pragma once
// A second advert manager, against a mediation service with interstitials and a top
// banner. No game flow drives it: it only claims its single instance when created, and
// its operations are there for a scene event or a later caller.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/services.h"

namespace game {

class MediationAdsManager : public engine::Behaviour {
  public:
    static inline MediationAdsManager* instance = nullptr;

    static constexpr float kShowDelay = 0.66f;
    static constexpr float kBannerMaxHeight = 250;

    static inline std::string InterstitialUnitId;
    static inline std::vector<std::string> _interstitialAdUnits;
    static inline std::string BannerUnitId;
    static inline std::vector<std::string> _bannerAdUnits;

    bool HasLoadInterstitialPlugins = false;
    int32_t InterstitialNotLoadedTimes = 0;
    std::string CloseItstAction;

    MediationAdsManager();
    ~MediationAdsManager() override;
    const char* TypeName() const override { return "MediationAdsManager"; }
    void Awake() override;
    void OnDestroy() override;

    void InitAllAds();
    void InitInterstitial();
    void RequestInterstitial();
    bool IsInterstitialLoaded() const;
    bool TryToShowInterstitial();
    void InitBanner();
    void RequestBanner();
    void SetBannerActive(bool isActive);
    void LogLevelEvent(const std::string& eventName, const std::string& moreStr);
    // Where a level event goes: the board's log of it (the scene that builds this manager
    // connects it), so the adverts need not know the board.
    std::function<void(const std::string& eventName, const std::string& moreStr)> levelEvent;

  private:
    void ShowInterstitial();
    void HandleCloseInterstitial();
    engine::MediationAdService* Service() const;
    engine::MediationAdService* subscribed_ = nullptr;  // whose events hold our handlers
};

engine::Node* CreateMediationAdsManager(engine::Engine& engine);

}  // namespace game
