#pragma once
// One builder per screen of the game scene, each in its own file. Each sets the
// UiManager members of its screen; the game scene calls them in drawing order (later
// ones draw over earlier ones).
#include <vector>

#include "engine/engine.h"
#include "engine/node.h"

namespace game {

class UiManager;

void BuildGameScreen(UiManager* ui, engine::Node* root);        // screen_game.cpp
void BuildTutorialPrompt(UiManager* ui, engine::Node* root);    // screen_tutorial.cpp
void BuildGameSettingPanel(UiManager* ui, engine::Node* root);  // screen_game.cpp
void BuildMapsScreen(UiManager* ui, engine::Node* root);
// The maps screen's lists end above its continue button while it shows, else near the
// screen's bottom edge (screen_maps.cpp).
void KeepListsAbove(UiManager* ui, bool button);
// Lays the level grid out for the list's height now: on a tall screen its rows grow, so the
// twenty levels fill the list instead of leaving its lower part empty.
void FitLevelGrid(UiManager* ui);  // screen_maps.cpp
void BuildRulesScreen(UiManager* ui, engine::Node* root);
void BuildFirstScreen(UiManager* ui, engine::Node* root);
void BuildDailyScreen(UiManager* ui, engine::Node* root);         // screen_daily.cpp
void BuildTutorialFinger(UiManager* ui, engine::Engine& engine);  // screen_tutorial.cpp
void BuildTutorialMask(UiManager* ui, engine::Engine& engine);    // screen_tutorial.cpp
void BuildRateDialog(UiManager* ui, engine::Node* root);          // screen_rate.cpp
// The advert managers, kept across scenes (a later copy removes itself).
void BuildAdManagers(engine::Engine& engine);  // scene_ads.cpp

}  // namespace game
