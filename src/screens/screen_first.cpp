// The first screen: title, score and the way into the game.
#include <string>
#include <vector>

#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;

void BuildFirstScreen(UiManager* ui, Node* root, std::vector<Node*>& panels) {
    ui->FirstBg = Member(FullScreen(root, "FirstBg", kBackground, panels), "FirstBg");
    Text(ui->FirstBg, "FTitle", {0.5f, 0.4f}, {0, 0}, {320, 60}, "Tessadot", 44,
         engine::FontStyle::Bold, kText);
    for (int i = 0; i < 5; ++i) {
        Node* dot = Child(ui->FirstBg, "FLogoDot" + std::to_string(i), {0.5f, 0.4f},
                          {(static_cast<float>(i) - 2.0f) * 24, 44}, {14, 14});
        dot->AddSprite(Picture::MakeCircle(), {1, 1}, UiManager::kInterfaceColors[i], 0);
    }
    ui->FScoreTxt = Member(Text(ui->FirstBg, "FScoreTxt", {0.5f, 0.4f}, {0, 84}, {300, 22}, "", 16,
                                engine::FontStyle::Bold, kCaption),
                           "FScoreTxt");
    Pill(ui->FirstBg, "FContinueBtn", {0.5f, 0.72f}, {0, 0}, "Continue", kChromePill, kOnChrome,
         "FClickContinueBtn", [ui] { ui->FClickContinueBtn(); });
    ui->FirstBg->AddAnimator().AddState("FirstBgShow",
                                        Clip(0.3f, {Fade(0, 1, 0.3f, engine::Ease::OutCubic)}));
    // The board controller decides at its start whether the first screen shows.
    ui->FirstBg->SetActive(false);
}

}  // namespace game
