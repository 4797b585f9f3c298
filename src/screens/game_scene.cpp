#include "screens/game_scene.h"

#include <vector>

#include "board/board_scene.h"
#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/theme.h"
#include "screens/ui_manager.h"
#include "sound/sound_manager.h"

namespace game {

using namespace scene;

void BuildGameScene(engine::Engine& engine) {
    engine.clearColor = kBackground;
    theme::Reset();  // built light; the board controller applies the stored theme at its start
    std::vector<Node*> panels;
    const Vec2 canvas = engine.CanvasSize();

    Node* root = Child(&engine.canvasRoot(), "GameCanvas", {0.5f, 0.5f}, {0, 0}, canvas);
    panels.push_back(root);
    // The screen controller first, so that it starts before the board controller.
    UiManager* ui = root->AddBehaviour<UiManager>();

    // Drawing order: the game screen, its prompt and panel, then the full-screen panels
    // that cover it, the advert cover last.
    BuildGameScreen(ui, root);
    BuildTutorialPrompt(ui, root);
    BuildGameSettingPanel(ui, root);
    BuildMapsScreen(ui, root, panels);
    BuildRulesScreen(ui, root, panels);
    BuildFirstScreen(ui, root, panels);
    BuildDailyScreen(ui, root, panels);
    BuildRateDialog(ui, root, panels);

    ui->LoadingView = Member(FullScreen(root, "LoadingView", kDim, panels), "LoadingView");
    ui->LoadingView->SetActive(false);

    ui->FullScreenPanels = panels;

    BuildTutorialFinger(ui, engine);
    BuildTutorialMask(ui, engine);
    BuildBoardObjects(engine);

    // Sound outlives this scene; a second one (a later load of this scene) removes itself.
    Node* sound = engine.CreateWorld("SoundManager", {0, 0, 0});
    sound->AddBehaviour<SoundManager>();
    BuildAdManagers(engine);

    engine.AwakePending();
}

}  // namespace game
