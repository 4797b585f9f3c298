// The advert pacing of the screen controller: when a finished board is followed by an
// advert, the first hint of a level with its advert, and the rating prompt's showing.
#include <string>

#include "board/game_manager.h"
#include "engine/clock.h"
#include "keys/keys.h"
#include "screens/ui_helpers.h"
#include "screens/ui_manager.h"
#include "services/interstitial_ads_manager.h"

namespace game {

using ui::Diagnostic;
using ui::SetPicture;
using ui::Show;

namespace {

int64_t LocalNowMillis(const engine::Engine* engine) {
    const engine::LocalClock* clock = engine ? engine->platform.clock : nullptr;
    static const engine::SystemClock system;
    return clock ? clock->NowMillis() : system.NowMillis();
}

}  // namespace

void UiManager::ResetLastInterstitialTime() {
    LastInterstitialTime = LocalNowMillis(engine());
}

bool UiManager::ShouldShowInterstitial() {
    if (LastInterstitialTime == kNeverTime) {
        // The first finished board of a run only starts the clock.
        ResetLastInterstitialTime();
        return false;
    }
    const double seconds =
        static_cast<double>(LocalNowMillis(engine()) - LastInterstitialTime) / 1000.0;
    Diagnostic(engine(), std::to_string(seconds));
    return seconds > kInterstitialGapSeconds;
}

void UiManager::CheckInterstitial() {
    if (!ShouldShowInterstitial()) {
        ShowNextBtn();
        return;
    }
    InterstitialAdsManager* ads = InterstitialAdsManager::instance;
    if (!ads) {
        // No advert manager in this scene: nothing to wait for.
        ShowNextBtn();
        return;
    }
    Show(LoadingView, true);
    ads->CloseItstAction = InterstitialAdsManager::kGameFinish;
    // The clock restarts at an attempt that found an advert, not when the advert closes.
    if (ads->TryToShowInterstitial()) ResetLastInterstitialTime();
}

void UiManager::ClickHintBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (gm->IsDaily) {
        // A daily board's hints come from its own solution, with no advert and no event.
        gm->ShowDailyHint();
        SetPicture(HintBtnIcon, gm->IsHintShow ? HintOn : HintOff);
        return;
    }
    const std::string key = keys::HintHasShow(gm->MapNum, gm->LevelNum);
    // One press, one write: the hint's key and, with no advert loaded, the miss count.
    keys::Batch batch(engine());
    if (keys::GetInt(engine(), key, 0) != 1) {
        keys::SetInt(engine(), key, 1);
        if (InterstitialAdsManager* ads = InterstitialAdsManager::instance) {
            Show(LoadingView, true);
            ads->CloseItstAction = InterstitialAdsManager::kHint;
            ads->TryToShowInterstitial();
        }
    }
    // The hint comes at once, while the cover and the advert may still be up.
    gm->SwitchHint();
    SetPicture(HintBtnIcon, gm->IsHintShow ? HintOn : HintOff);
    if (gm->IsHintShow) LogLevelEvent("ShowHint", "");
}

void UiManager::ShowRateDialogIfDue() {
    GameManager* gm = GameManager::instance;
    if (gm && !gm->IsDaily && gm->LevelNum == kRateLevelNum &&
        keys::GetInt(engine(), keys::kStarNum, -1) <= 3)
        Show(RateDialogCover, true);
}

}  // namespace game
