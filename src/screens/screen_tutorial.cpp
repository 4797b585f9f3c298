// The tutorial's prompt card over the board and the finger that shows each drag.
#include <string>
#include <vector>

#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;

namespace {

constexpr float kTutorialBoxY = 124;
constexpr Vec2 kTutorialBox{312, 68};

// The finger's demonstration: fade in on the root, pull cell by cell, fade out. Points are
// world positions on the 3 x 3 tutorial board, which is centred on the origin.
std::shared_ptr<engine::Clip> FingerPath(const std::vector<Vec2>& cells) {
    constexpr float kIn = 0.25f, kStep = 0.4f, kHold = 0.35f, kOut = 0.25f;
    engine::Track move{"", engine::Property::Offset, {}};
    float t = 0;
    move.keys.push_back({t, {cells[0].x, cells[0].y, 0}, engine::Ease::Linear});
    t += kIn;
    move.keys.push_back({t, {cells[0].x, cells[0].y, 0}, engine::Ease::Linear});
    for (size_t i = 1; i < cells.size(); ++i) {
        t += kStep;
        move.keys.push_back({t, {cells[i].x, cells[i].y, 0}, engine::Ease::InOutCubic});
    }
    const float arrive = t;
    t += kHold + kOut;
    move.keys.push_back({t, {cells.back().x, cells.back().y, 0}, engine::Ease::Linear});
    engine::Track fade{"",
                       engine::Property::Alpha,
                       {{0, {0, 0, 0}, engine::Ease::Linear},
                        {kIn, {1, 0, 0}, engine::Ease::OutCubic},
                        {arrive + kHold, {1, 0, 0}, engine::Ease::Linear},
                        {t, {0, 0, 0}, engine::Ease::InCubic}}};
    auto clip = Clip(t + 0.3f, {move, fade});  // a short rest before it shows again
    return clip;
}

}  // namespace

void BuildTutorialPrompt(UiManager* ui, Node* root) {
    // ---- game screen: tutorial prompt ---------------------------------------------------------
    ui->TutorialTxtBg =
        Member(Card(root, "TutorialTxtBg", {0.5f, 0.0f}, {0, kTutorialBoxY}, kTutorialBox),
               "TutorialTxtBg");
    ui->TutorialTxt =
        Member(Text(ui->TutorialTxtBg, "TutorialTxt", {0.5f, 0.5f}, {0, -2}, kTutorialBox,
                    "Try to press and pull the dot!", 16, engine::FontStyle::Bold, kText),
               "TutorialTxt");
    engine::Animator& txtAnim = ui->TutorialTxt->AddAnimator();
    txtAnim.AddState("TutorialTxtHide", Clip(0.15f, {Fade(1, 0, 0.15f, engine::Ease::InCubic)}));
    txtAnim.AddState("TutorialTxtShow", Clip(0.2f, {Fade(0, 1, 0.2f, engine::Ease::OutCubic),
                                                    Rise(6, 0.2f, engine::Ease::OutCubic)}));
    ui->TutorialTxtBg->SetActive(false);
}

void BuildTutorialFinger(UiManager* ui, engine::Engine& engine) {
    Node* finger = engine.CreateWorld("FingerSprite", {0, 0, 0});
    finger->member = "FingerSprite";
    // A hollow fingertip, so that at rest it never reads as one of the board's dots.
    finger->AddSprite(Picture::MakeRing(0.3f), {0.56f, 0.56f}, {60, 62, 66, 170}, 40);
    engine::Animator& fingerAnim = finger->AddAnimator();
    fingerAnim.AddState("FingerMove0", FingerPath({{-1, 0}, {-1, -1}}));
    fingerAnim.AddState("FingerMove1", FingerPath({{-1, 1}, {0, 1}, {0, 0}}));
    fingerAnim.AddState("FingerMove2", FingerPath({{1, 1}, {1, 0}, {1, -1}, {0, -1}}));
    fingerAnim.Play("FingerMove0");
    finger->SetActive(false);
    ui->FingerSprite = finger;
}

}  // namespace game
