#pragma once
// The game's settings (read from settings.txt in the data folder) with the defaults
// committed here. Values are text; a missing file or key yields the default.
#include <string>

namespace game::settings {

// The maker's store page (the first screen's "more games", the rating prompt's Yes) and
// the game's own store page (a good rating). Only http and https addresses are opened.
inline constexpr const char* kMoreGamesUrl = "moreGamesUrl";
inline constexpr const char* kMoreGamesUrlDefault = "https://tessadot.example.org/games";
inline constexpr const char* kStorePageUrl = "storePageUrl";
inline constexpr const char* kStorePageUrlDefault = "https://tessadot.example.org/rate";

// The setting under `key`, or `def` when there is none (or no settings at all).
std::string Get(const char* key, const char* def);

}  // namespace game::settings
