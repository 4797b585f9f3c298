// The advert managers' objects: created with the game scene and kept across scenes.
#include "screens/scene_screens.h"
#include "services/interstitial_ads_manager.h"
#include "services/mediation_ads_manager.h"

namespace game {

void BuildAdManagers(engine::Engine& engine) {
    CreateInterstitialAdsManager(engine);
    CreateMediationAdsManager(engine);
}

}  // namespace game
