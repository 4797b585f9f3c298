// The tutorial's prompt card over the board and the finger that shows each drag.
#include <string>
#include <vector>

#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/tutorial_mask.h"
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

// The mask veils what a step keeps closed with the background colour, so the open cells
// stand out in full colour while the rest of the board stays faintly readable. It draws
// over every part of a cell and under the finger.
constexpr Color kMaskVeil{kBackground.r, kBackground.g, kBackground.b, 200};
constexpr int kMaskOrder = 20;
constexpr float kMaskFar = 40;  // the outer covers reach well past any window's edge

}  // namespace

void BuildTutorialPrompt(UiManager* ui, Node* root) {
    // ---- game screen: tutorial prompt ---------------------------------------------------------
    ui->TutorialTxtBg =
        Member(Card(root, "TutorialTxtBg", {0.5f, 0.0f}, {0, kTutorialBoxY}, kTutorialBox),
               "TutorialTxtBg");
    ui->TutorialTxt =
        Member(Text(ui->TutorialTxtBg, "TutorialTxt", {0.5f, 0.5f}, {0, -2}, kTutorialBox,
                    UiManager::kTutorialPrompt, 16, engine::FontStyle::Bold, engine::Role::Title),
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
    // The node is the fingertip: a hollow ring marks the press, so that it never reads as
    // one of the board's dots, and a hand points at it from below.
    finger->AddSprite(Picture::MakeRing(0.28f), {0.5f, 0.5f}, {60, 62, 66, 150}, 40);
    constexpr float kHand = 1.0f;  // the hand icon's square, in cells
    const Vec3 handAt{kHand / 24.0f, -kHand * 10.5f / 24.0f, 0};  // tip at the node
    Node* hand = finger->NewChild("FingerHand");
    hand->SetPosition(handAt);
    hand->AddSprite(Picture::MakeIcon("hand_fill"), {kHand, kHand}, {255, 255, 255, 235}, 41);
    Node* line = finger->NewChild("FingerHandLine");
    line->SetPosition(handAt);
    line->AddSprite(Picture::MakeIcon("hand_line"), {kHand, kHand}, {84, 86, 90, 255}, 42);
    engine::Animator& fingerAnim = finger->AddAnimator();
    fingerAnim.AddState("FingerMove0", FingerPath({{-1, 0}, {-1, -1}}));
    fingerAnim.AddState("FingerMove1", FingerPath({{-1, 1}, {0, 1}, {0, 0}}));
    fingerAnim.AddState("FingerMove2", FingerPath({{1, 1}, {1, 0}, {1, -1}, {0, -1}}));
    fingerAnim.Play("FingerMove0");
    finger->SetActive(false);
    ui->FingerSprite = finger;
}

void BuildTutorialMask(UiManager* ui, engine::Engine& engine) {
    // The tutorial board is 3 x 3 and centred on the origin: cell (x, y) sits at
    // (x - 1, y - 1), and the board's edges at -1.5 and 1.5.
    Node* maskNode = engine.CreateWorld("TutorialMask", {0, 0, 0});
    maskNode->member = "mTutorialMask";
    auto* mask = maskNode->AddBehaviour<TutorialMask>();
    static const auto square = Picture::MakeRoundRect(0);
    auto cover = [&](const std::string& name, Vec3 at, Vec2 size) {
        Node* c = maskNode->NewChild(name);
        c->member = name;
        c->SetPosition(at);
        c->AddSprite(square, size, kMaskVeil, kMaskOrder);
        Styled(c, engine::Role::Overlay, engine::Token::Fill);
        c->SetHitSize(size);
        c->AddTouchReceiver(mask);
        c->SetActive(false);
        return c;
    };
    constexpr float kEdge = 1.5f;
    constexpr float kMid = kEdge + kMaskFar * 0.5f;
    constexpr float kAcross = 2 * (kEdge + kMaskFar);
    mask->MaskUp = cover("MaskUp", {0, kMid, 0}, {kAcross, kMaskFar});
    mask->MaskDown = cover("MaskDown", {0, -kMid, 0}, {kAcross, kMaskFar});
    mask->MaskLeft = cover("MaskLeft", {-kMid, 0, 0}, {kMaskFar, 2 * kEdge});
    mask->MaskRight = cover("MaskRight", {kMid, 0, 0}, {kMaskFar, 2 * kEdge});
    Node** cells[3][3] = {{&mask->Mask00, &mask->Mask01, &mask->Mask02},
                          {&mask->Mask10, &mask->Mask11, &mask->Mask12},
                          {&mask->Mask20, &mask->Mask21, &mask->Mask22}};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            *cells[x][y] = cover("Mask" + std::to_string(x) + std::to_string(y),
                                 {static_cast<float>(x - 1), static_cast<float>(y - 1), 0}, {1, 1});

    engine::Animator& anim = maskNode->AddAnimator();
    // Leaves softly once the board is solved; "Empty" brings it back for the next run.
    anim.AddState("MaskHide", Clip(0.3f, {Fade(1, 0, 0.3f, engine::Ease::InCubic)}));
    anim.AddState("Empty", Clip(0.01f, {Fade(1, 1, 0.01f, engine::Ease::Linear)}));
    ui->mTutorialMask = mask;
}

}  // namespace game
