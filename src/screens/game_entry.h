#pragma once
// What the app asks of the game: the one header of screens/ and board/ it includes. Keys
// go to `HandleKey` (screens/key_input.h).
#include <string>

#include "screens/key_input.h"

namespace engine {
class Engine;
}

namespace game {

class HouseAdService;

// The game's scenes on `engine`: 0 start-up, 1 the game.
void RegisterScenes(engine::Engine& engine);
// The house adverts show the screens' pictures.
void DressHouseAds(HouseAdService& service);
// Opens the board the store names ("mapNum", "levelNum") as after the first screen's
// continue button, minus the player's analytics event: the menus step aside and the level
// is built; with `boardCode` (a board's code) that board instead, or, if the code fails,
// nothing more (`why` says why). Only in the game scene once it has started: before it,
// nothing is done.
enum class BoardOpened { NotYet, Opened, Refused };
BoardOpened OpenStoredBoard(engine::Engine& engine, const std::string& boardCode, std::string& why);

}  // namespace game
