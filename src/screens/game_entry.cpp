/*
 * Connects the app to the game: it hands the engine the two scene builders, gives the advert
 * service its pictures, and opens a board directly, without a press on the menus.
 */
#include "screens/game_entry.h"

#include "board/game_manager.h"
#include "engine/engine.h"
#include "screens/game_scene.h"
#include "screens/house_ad_pictures.h"
#include "screens/init_scene.h"
#include "screens/ui_manager.h"
#include "services/house_ads.h"

namespace game {

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene(0, BuildInitScene);
    // Init loads this scene through kGameSceneIndex and OpenStoredBoard tests for it, so all three
    // must use the same index.
    engine.RegisterScene(1, BuildGameScene);
}

void DressHouseAds(HouseAdService& service) {
    service.SetPictures({BuildHouseAdPoster, BuildHouseBanner});
}

BoardOpened OpenStoredBoard(engine::Engine& engine, const std::string& boardCode,
                            std::string& why) {
    if (engine.sceneIndex() != 1) return BoardOpened::NotYet;
    UiManager* ui = UiManager::instance;
    // The covers are hidden before the code is tried, so a refused code leaves them hidden as
    // well.
    if (ui) {
        for (engine::Node* cover : {ui->FirstBg, ui->MapsBg, ui->RuleBg})
            if (cover) cover->SetActive(false);
    }
    if (!boardCode.empty())
        return ui && ui->OpenBoardCode(boardCode, &why) ? BoardOpened::Opened
                                                        : BoardOpened::Refused;
    if (GameManager::instance) GameManager::instance->LoadTheGame(-1);
    return BoardOpened::Opened;
}

}  // namespace game
