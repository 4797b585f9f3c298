/*
 * Drives interstitials and a banner through the mediation service, which is looked up from the
 * engine again at each use. InitInterstitial has to run before an interstitial can be shown: it
 * connects the events, loads the adapters, raises HasLoadInterstitialPlugins and requests the
 * first advert. An attempt then schedules the show or gives up, and a dismissal or a failed
 * attempt resumes the screen flow and requests another. The banner has its own path, from
 * InitBanner to RequestBanner and SetBannerActive. The unit ids are statics filled in Awake, so
 * that must come first.
 */
#include "services/mediation_ads_manager.h"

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

MediationAdsManager::MediationAdsManager() {
    RegisterMethod("ShowInterstitial", [this] { ShowInterstitial(); });
}

MediationAdsManager::~MediationAdsManager() {
    if (instance == this) instance = nullptr;
    // The service outlives us: leave it no handler of ours.
    if (subscribed_) {
        // The handlers capture this object, so one left behind would be called on a destroyed
        // manager. Replacing both whole sets removes what InitInterstitial and InitBanner put
        // there; a manager that ran neither has a null pointer and touches nothing.
        subscribed_->interstitialEvents = {};
        subscribed_->bannerEvents = {};
    }
}

void MediationAdsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MediationAdsManager::Awake() {
    if (engine::Engine* e = engine()) e->KeepAcrossScenes(node);
    InterstitialUnitId = settings::Get(engine(), settings::kMediationInterstitialId,
                                       settings::kMediationInterstitialIdDefault);
    // The list is static and outlives a single manager. Assigning it, rather than appending, keeps
    // it at one id when a second manager's Awake runs.
    _interstitialAdUnits = {InterstitialUnitId};
    BannerUnitId =
        settings::Get(engine(), settings::kMediationBannerId, settings::kMediationBannerIdDefault);
    _bannerAdUnits = {BannerUnitId};
    engine::ClaimInstance(instance, this, "MediationAdsManager");
}

// Gives null without an engine, without an advertising service, or when that service offers no
// mediation, so callers have to test the result.
engine::MediationAdService* MediationAdsManager::Service() const {
    engine::AdService* ads = engine() ? engine()->platform.ads : nullptr;
    return ads ? ads->mediation() : nullptr;
}

void MediationAdsManager::InitAllAds() {
    // Covers interstitials only; the banner needs its own call to InitBanner.
    InitInterstitial();
}

void MediationAdsManager::InitInterstitial() {
    engine::MediationAdService* s = Service();
    Say(engine(), "MediationAdsManager InitInterstitial");
    if (!s) {
        Say(engine(), "MediationAdsManager: no mediation service");
        return;
    }
    subscribed_ = s;
    // A reference, because the handlers must land in the service's own set and not in a copy. They
    // are placed before the adapters load and the request goes out, so no early event is missed.
    auto& ev = s->interstitialEvents;
    ev.loaded = [this](const std::string&) {
        Say(engine(), "HandleAdLoaded event received");
        LogLevelEvent("HandleOnAdLoaded", "");
    };
    ev.failed = [this](const std::string&, const std::string& code) {
        Say(engine(), "HandleFailedToReceiveAd event received with message: " + code);
        LogLevelEvent("HandleOnAdFailedToLoad", "");
    };
    // Of the six handlers only this one resumes the flow and requests the next advert; the others
    // just log.
    ev.dismissed = [this](const std::string&) {
        Say(engine(), "OnInterstitialDismissedEvent");
        HandleCloseInterstitial();
    };
    // Expiry starts no new request. The next attempt asks the service afresh, and when it finds
    // nothing ready, HandleCloseInterstitial requests another.
    ev.expired = [this](const std::string&) { Say(engine(), "OnInterstitialExpiredEvent"); };
    ev.shown = [this](const std::string&) { Say(engine(), "OnInterstitialShownEvent"); };
    ev.clicked = [this](const std::string&) { Say(engine(), "OnInterstitialClickedEvent"); };
    Say(engine(), "MediationAdsManager loading the interstitial adapters");
    s->LoadInterstitialPlugins(_interstitialAdUnits);
    HasLoadInterstitialPlugins = true;
    Say(engine(), "MediationAdsManager requesting an interstitial");
    RequestInterstitial();
}

void MediationAdsManager::RequestInterstitial() {
    if (engine::MediationAdService* s = Service())
        s->RequestInterstitial(InterstitialUnitId, "", "");
}

bool MediationAdsManager::IsInterstitialLoaded() const {
    // Until the adapters have been asked to load, the service is not questioned at all, and an
    // attempt made that early is counted as not loaded.
    if (!HasLoadInterstitialPlugins) return false;
    engine::MediationAdService* s = Service();
    return s && s->IsInterstitialReady(InterstitialUnitId);
}

bool MediationAdsManager::TryToShowInterstitial() {
    Say(engine(), "interstitial try");
    if (IsInterstitialLoaded()) {
        Say(engine(), "interstitial try true");
        // A developer device gets the ending of an advert without the advert, and true is returned
        // in both cases. A caller that sees true must not take it that the advert is already on
        // screen, since the show is still kShowDelay seconds away.
        if (!CommonUsage::isDeveloper(engine()))
            Invoke("ShowInterstitial", kShowDelay);
        else
            HandleCloseInterstitial();
        return true;
    }
    Say(engine(), "interstitial try false");
    {
        keys::Batch batch(engine());  // the event line after the save
        LogLevelEvent("InterstitialNotLoaded", "");
        ++InterstitialNotLoadedTimes;
        keys::SetInt(engine(), keys::kInterstitialNotLoadedTimes, InterstitialNotLoadedTimes);
    }
    HandleCloseInterstitial();
    return false;
}

void MediationAdsManager::ShowInterstitial() {
    Say(engine(), "interstitial is loaded");
    // The loading view is hidden before the advert opens whatever CloseItstAction says, while
    // HandleCloseInterstitial hides it for "Hint" only.
    if (UiManager* ui = UiManager::instance)
        if (ui->LoadingView) ui->LoadingView->SetActive(false);
    if (engine::MediationAdService* s = Service()) s->ShowInterstitial(InterstitialUnitId);
    LogLevelEvent("InterstitialShow", "");
}

void MediationAdsManager::HandleCloseInterstitial() {
    if (UiManager* ui = UiManager::instance) {
        if (CloseItstAction == "GameFinish")
            ui->ShowNextBtn();
        else if (CloseItstAction == "Hint" && ui->LoadingView)
            ui->LoadingView->SetActive(false);
    }
    RequestInterstitial();
}

void MediationAdsManager::InitBanner() {
    engine::MediationAdService* s = Service();
    if (!s) {
        Say(engine(), "MediationAdsManager: no mediation service");
        return;
    }
    // Recorded here as well, so the destructor clears the banner handlers even when
    // InitInterstitial was never called.
    subscribed_ = s;
    s->bannerEvents.loaded = [this](const std::string&, float) {
        Say(engine(), "OnAdLoadedEvent");
    };
    s->bannerEvents.failed = [this](const std::string& unit, const std::string&) {
        Say(engine(), "OnAdFailedEvent" + unit);
    };
    s->LoadBannerPlugins(_bannerAdUnits);
}

void MediationAdsManager::RequestBanner() {
    Say(engine(), "RequestBanner");
    if (engine::MediationAdService* s = Service())
        s->RequestBanner(BannerUnitId, engine::BannerPosition::TopCenter, kBannerMaxHeight);
}

void MediationAdsManager::SetBannerActive(bool isActive) {
    Say(engine(), std::string("SetBannerActive ") + (isActive ? "True" : "False"));
    if (engine::MediationAdService* s = Service()) s->SetBannerVisible(BannerUnitId, isActive);
}

void MediationAdsManager::LogLevelEvent(const std::string& eventName, const std::string& moreStr) {
    // Calling an empty std::function throws, so events are dropped until levelEvent is connected.
    if (levelEvent) levelEvent(eventName, moreStr);
}

engine::Node* CreateMediationAdsManager(engine::Engine& engine) {
    engine::Node* n = engine.CreateWorld("MediationAdsManager", {0, 0, 0});
    n->AddBehaviour<MediationAdsManager>();
    return n;
}

}  // namespace game
