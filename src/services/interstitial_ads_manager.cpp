/*
 * Takes one interstitial advert round a loop: Start creates it, connects its events and requests a
 * load, and a later attempt either schedules the show or gives up at once. Giving up and the
 * service's closing event both lead to HandleCloseInterstitial, which resumes the screen flow
 * chosen by CloseItstAction and requests the next load. CloseItstAction therefore has to hold the
 * right action before an attempt is made. Awake must come before Start, because it reads the
 * advert id and settles which manager is the instance.
 */
#include "services/interstitial_ads_manager.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/single_instance.h"
#include "keys/keys.h"
#include "screens/ui_manager.h"
#include "services/common_usage.h"
#include "services/game_settings.h"

namespace game {

namespace {

void Say(const engine::Engine* engine, std::string_view line) {
    if (auto* log = engine ? engine->platform.log : nullptr) log->Write(line);
}

}  // namespace

InterstitialAdsManager::InterstitialAdsManager() {
    // TryToShowInterstitial asks for the delayed call by this string, so the two spellings have to
    // stay the same.
    RegisterMethod("ShowInterstitial", [this] { ShowInterstitial(); });
}

InterstitialAdsManager::~InterstitialAdsManager() {
    // The test keeps a second manager from clearing the pointer to the first one when it goes
    // away.
    if (instance == this) instance = nullptr;
}

void InterstitialAdsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void InterstitialAdsManager::Awake() {
    if (engine::Engine* e = engine()) e->KeepAcrossScenes(node);
    adInterstitialId =
        settings::Get(engine(), settings::kAdInterstitialId, settings::kAdInterstitialIdDefault);
    engine::ClaimInstance(instance, this, "InterstitialAdsManager");
}

void InterstitialAdsManager::Start() {
    if (instance != this) return;  // a second manager that is going away
    Say(engine(), "InterstitialAdsManager start");
    InitInterstitial();
}

void InterstitialAdsManager::InitInterstitial() {
    engine::AdService* ads = engine() ? engine()->platform.ads : nullptr;
    if (!ads) {
        Say(engine(), "InterstitialAdsManager: no advertising service");
        return;
    }
    interstitial = ads->CreateInterstitial(adInterstitialId);
    // With no advert object the pointer stays null, IsInterstitialLoaded answers false, and
    // attempts take the not-loaded branch.
    if (!interstitial) return;
    // The handlers are set before the request below, so an answer that comes during LoadAd already
    // finds them.
    interstitial->onAdLoaded = [this] { HandleOnAdLoaded(); };
    interstitial->onAdFailedToLoad = [this](const std::string& m) { HandleOnAdFailedToLoad(m); };
    interstitial->onAdOpening = [this] { HandleOnAdOpened(); };
    interstitial->onAdClosed = [this] { HandleOnAdClosed(); };
    interstitial->onAdLeavingApplication = [this] { HandleOnAdLeavingApplication(); };
    RequestInterstitial();
}

void InterstitialAdsManager::RequestInterstitial() {
    if (interstitial) interstitial->LoadAd();
}

bool InterstitialAdsManager::IsInterstitialLoaded() const {
    return interstitial && interstitial->IsLoaded();
}

bool InterstitialAdsManager::TryToShowInterstitial() {
    Say(engine(), "interstitial try");
    if (IsInterstitialLoaded()) {
        // On a developer device a ready advert is skipped and the flow resumes at once. The result
        // is still true: it tells that an advert was ready, not that one was shown.
        if (!CommonUsage::isDeveloper(engine()))
            Invoke("ShowInterstitial", kShowDelay);
        else
            HandleCloseInterstitial();
        return true;
    }
    {
        keys::Batch batch(engine());  // the event line after the save
        LogLevelEvent("InterstitialNotLoaded", "");
        ++InterstitialNotLoadedTimes;
        keys::SetInt(engine(), keys::kInterstitialNotLoadedTimes, InterstitialNotLoadedTimes);
    }
    HandleCloseInterstitial();
    return false;
}

void InterstitialAdsManager::ShowInterstitial() {
    Say(engine(), "interstitial is loaded");
    if (interstitial) interstitial->Show();
    LogLevelEvent("InterstitialShow", "");
}

void InterstitialAdsManager::HandleCloseInterstitial() {
    if (UiManager* ui = UiManager::instance) {
        // Any other action, the empty one included, resumes nothing here, yet the request after
        // this block is still made.
        if (CloseItstAction == kGameFinish)
            ui->ShowNextBtn();
        else if (CloseItstAction == kHint && ui->LoadingView)
            ui->LoadingView->SetActive(false);
    }
    RequestInterstitial();
}

void InterstitialAdsManager::LogLevelEvent(const std::string& eventName,
                                           const std::string& moreStr) {
    if (levelEvent) levelEvent(eventName, moreStr);
}

void InterstitialAdsManager::HandleOnAdLoaded() {
    Say(engine(), "HandleAdLoaded event received");
    LogLevelEvent("HandleOnAdLoaded", "");
}

// A failed load is not retried here. The next request comes when an attempt finds nothing loaded
// and passes through HandleCloseInterstitial.
void InterstitialAdsManager::HandleOnAdFailedToLoad(const std::string& message) {
    Say(engine(), "HandleFailedToReceiveAd event received with message: " + message);
    LogLevelEvent("HandleOnAdFailedToLoad", "");
}

void InterstitialAdsManager::HandleOnAdOpened() {
    Say(engine(), "HandleAdOpened event received");
}

void InterstitialAdsManager::HandleOnAdClosed() {
    Say(engine(), "HandleAdClosed event received");
    HandleCloseInterstitial();
}

void InterstitialAdsManager::HandleOnAdLeavingApplication() {
    Say(engine(), "HandleAdLeavingApplication event received");
}

engine::Node* CreateInterstitialAdsManager(engine::Engine& engine) {
    engine::Node* n = engine.CreateWorld("InterstitialAdsManager", {0, 0, 0});
    n->AddBehaviour<InterstitialAdsManager>();
    return n;
}

}  // namespace game
