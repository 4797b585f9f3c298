#pragma once
// The game's settings (read from settings.txt in the data folder) with the defaults
// committed here. Values are text; a missing file or key yields the default.
#include <string>

namespace engine {
class Engine;
}

namespace game::settings {

// The maker's store page (the first screen's "more games", the rating prompt's Yes) and
// the game's own store page (a good rating). Only http and https addresses are opened.
inline constexpr const char* kMoreGamesUrl = "moreGamesUrl";
inline constexpr const char* kMoreGamesUrlDefault = "https://tessadot.example.org/games";
inline constexpr const char* kStorePageUrl = "storePageUrl";
inline constexpr const char* kStorePageUrlDefault = "https://tessadot.example.org/rate";

// Advert unit ids: the interstitial the game shows, and the mediation manager's
// interstitial and top banner.
inline constexpr const char* kAdInterstitialId = "adInterstitialId";
inline constexpr const char* kAdInterstitialIdDefault = "tessadot-house-interstitial";
inline constexpr const char* kMediationInterstitialId = "mediationInterstitialId";
inline constexpr const char* kMediationInterstitialIdDefault =
    "tessadot-house-mediation-interstitial";
inline constexpr const char* kMediationBannerId = "mediationBannerId";
inline constexpr const char* kMediationBannerIdDefault = "tessadot-house-banner";

// Our own house adverts: how often a request is filled ("always", "never" or a fraction
// from 0 to 1 drawn from a seeded source), the seed, and how long a load takes in
// seconds of game time.
inline constexpr const char* kHouseAdFill = "houseAdFill";
inline constexpr const char* kHouseAdFillDefault = "always";
inline constexpr const char* kHouseAdSeed = "houseAdSeed";
inline constexpr const char* kHouseAdSeedDefault = "1";
inline constexpr const char* kHouseAdLoadSeconds = "houseAdLoadSeconds";
inline constexpr const char* kHouseAdLoadSecondsDefault = "1";

// The setting under `key` in the settings of `engine`'s platform, or `def` when there is
// none (or no settings, or no engine, at all).
std::string Get(const engine::Engine* engine, const char* key, const char* def);

}  // namespace game::settings
