#pragma once
// The house adverts' pictures, drawn with the screens' widgets in the maps' colours: the
// service (services/house_ads.h) is handed them and knows no screen.
#include <cstdint>
#include <functional>

#include "engine/node.h"

namespace game {

// The poster of a house advert for map `map`, full screen under `parent`, with its close
// button (`AdCloseBtn`, hidden) calling `onClose`. Returns the poster; `closeBtn` gets
// the button.
engine::Node* BuildHouseAdPoster(engine::Node& parent, int32_t map, std::function<void()> onClose,
                                 engine::Node** closeBtn);
// The top banner of the house adverts, hidden, under `parent`.
engine::Node* BuildHouseBanner(engine::Node& parent, int32_t map, float height);

}  // namespace game
