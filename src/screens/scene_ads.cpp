// The advert managers' objects: created with the game scene and kept across scenes.
#include <string>

#include "board/game_manager.h"
#include "screens/scene_screens.h"
#include "services/interstitial_ads_manager.h"
#include "services/mediation_ads_manager.h"

namespace game {

namespace {
void LogLevelEvent(const std::string& eventName, const std::string& moreStr) {
    if (GameManager::instance) GameManager::instance->LogLevelEvent(eventName, moreStr);
}
}  // namespace

void BuildAdManagers(engine::Engine& engine) {
    CreateInterstitialAdsManager(engine)->GetBehaviour<InterstitialAdsManager>()->levelEvent =
        LogLevelEvent;
    CreateMediationAdsManager(engine)->GetBehaviour<MediationAdsManager>()->levelEvent =
        LogLevelEvent;
}

}  // namespace game
