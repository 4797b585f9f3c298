#include "screens/game_scene.h"

#include <vector>

#include "board/board_scene.h"
#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/style_tables.h"
#include "screens/ui_manager.h"
#include "sound/sound_manager.h"

namespace game {

using namespace scene;

void BuildGameScene(engine::Engine& engine) {
    // Built light; the board controller applies the stored theme at its start.
    theme::Apply(&engine, false);
    Node* root = Filling(&engine.canvasRoot(), "GameCanvas");
    // The screen controller first, so that it starts before the board controller.
    UiManager* ui = root->AddBehaviour<UiManager>();

    // Drawing order: the game screen, its prompt and panel, then the full-screen panels
    // that cover it, the advert cover last.
    BuildGameScreen(ui, root);
    BuildTutorialPrompt(ui, root);
    BuildGameSettingPanel(ui, root);
    BuildMapsScreen(ui, root);
    BuildRulesScreen(ui, root);
    BuildFirstScreen(ui, root);
    BuildDailyScreen(ui, root);
    BuildRateDialog(ui, root);

    ui->LoadingView = Member(FullScreen(root, "LoadingView", engine::Role::Scrim), "LoadingView");
    // The wait for an advert takes about a second: a small pill whose dots light one after
    // another says something is coming, instead of an empty dim.
    ui->LoadingPill = Card(ui->LoadingView, "LoadingPill", {0.5f, 0.5f}, {0, 0}, {96, 40});
    Node* pill = ui->LoadingPill->children().front().get();
    std::vector<engine::Track> dots;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "LoadingDot" + std::to_string(i);
        Node* dot =
            Child(pill, name, {0.5f, 0.5f}, {(static_cast<float>(i) - 1) * 20, 0}, {10, 10});
        dot->AddSprite(Picture::MakeCircle(), {1, 1}, UiManager::kInterfaceColors[i], 0);
        const float at = 0.15f + 0.2f * static_cast<float>(i);
        dots.push_back({"LoadingPill/" + name,
                        engine::Property::Alpha,
                        {{0, {0.25f, 0, 0}, engine::Ease::Linear},
                         {at, {0.25f, 0, 0}, engine::Ease::Linear},
                         {at + 0.2f, {1, 0, 0}, engine::Ease::OutCubic}}});
    }
    dots.push_back(Fade(0, 1, 0.15f, engine::Ease::OutCubic));
    ui->LoadingPill->AddAnimator().AddState("LoadingPillShow", Clip(0.75f, std::move(dots)));
    ui->LoadingView->SetActive(false);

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
