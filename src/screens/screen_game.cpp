// The game screen around the board: top bar, score, error message, bottom bar with the
// way on, and the settings panel.
#include <string>
#include <vector>

#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;

namespace {

constexpr float kBottomPitch = 96;  // undo, restart, hint, evenly spaced
constexpr float kLevelTxtRise = -9;
constexpr float kMapTxtDrop = 13;
constexpr float kScoreY = 96;
constexpr float kErrorTxtWidth = 328;
constexpr float kErrorTxtHeight = 44;
constexpr float kErrorTxtSize = 15;
constexpr float kMapBtnX = -124;
constexpr Vec2 kTryHardCard{288, 64};
constexpr Vec2 kSettingPanel{64, 124};
constexpr float kSettingPanelGap = 8;

}  // namespace

void BuildGameScreen(UiManager* ui, Node* root) {
    // ---- game screen: top bar -----------------------------------------------------------------
    Node* top = Child(root, "TopBar", {0.5f, 0.0f}, {0, kTopBarY}, {kColumn, kBarHeight});
    ui->BackBtn = BarButton(top, "BackBtn", {0, 0.5f}, {kBarEdge, 0}, "back", "ClickBackBtn",
                            [ui] { ui->ClickBackBtn(); });
    ui->GameLevelNumTxt = Member(Text(top, "GameLevelNumTxt", {0.5f, 0.5f}, {0, kLevelTxtRise},
                                      {200, 24}, "", 18, engine::FontStyle::Bold, kText),
                                 "GameLevelNumTxt");
    ui->GameMapNameTxt = Member(Text(top, "GameMapNameTxt", {0.5f, 0.5f}, {0, kMapTxtDrop},
                                     {200, 18}, "", 13, engine::FontStyle::Bold, kCaption),
                                "GameMapNameTxt");
    ui->SettingBtn = BarButton(top, "SettingBtn", {1, 0.5f}, {-kBarEdge, 0}, "settings",
                               "ClickSettingBtn", [ui] { ui->ClickSettingBtn(); });

    ui->GameScoreTxt = Member(Text(root, "GameScoreTxt", {0.5f, 0.0f}, {0, kScoreY}, {240, 30}, "",
                                   22, engine::FontStyle::Bold, kText),
                              "GameScoreTxt");
    // The score arrives with the board's finish and swells once when the total lands.
    engine::Animator& scoreAnim = ui->GameScoreTxt->AddAnimator();
    scoreAnim.AddState("GameScoreTxtShow", Clip(0.25f, {Fade(0, 1, 0.25f, engine::Ease::OutCubic),
                                                        Rise(8, 0.25f, engine::Ease::OutCubic)}));
    auto pop = Clip(0.3f, {{"",
                            engine::Property::Scale,
                            {{0, {1, 1, 1}, engine::Ease::Linear},
                             {0.1f, {1.18f, 1.18f, 1}, engine::Ease::OutCubic},
                             {0.3f, {1, 1, 1}, engine::Ease::InOutCubic}}}});
    pop->resetAtEnd = true;
    scoreAnim.AddState("GameScoreTxtPop", pop);
    ui->GameScoreTxt->SetActive(false);

    // ---- game screen: the error message, kept between the board and the bottom bar ---------
    ui->ErrorTxt = Member(Text(root, "ErrorTxt", {0.5f, 1.0f},
                               {0, -(kBottomBarY + kBarHeight * 0.5f + kErrorTxtHeight * 0.5f + 8)},
                               {kErrorTxtWidth, kErrorTxtHeight}, UiManager::kErrorText,
                               kErrorTxtSize, engine::FontStyle::Bold, kErrorRed),
                          "ErrorTxt");
    ui->ErrorTxt->SetActive(false);

    // ---- game screen: bottom bar --------------------------------------------------------------
    Node* bottom = Child(root, "BottomBar", {0.5f, 1.0f}, {0, -kBottomBarY}, {kColumn, kBarHeight});
    ui->BottomBar = bottom;
    ui->UndoBtn = BarButton(
        bottom, "UndoBtn", {0.5f, 0.5f}, {-kBottomPitch, 0}, "undo", "ClickUndoBtn",
        [ui] { ui->ClickUndoBtn(); }, &ui->UndoBtnIcon);
    ui->RestartBtn = BarButton(
        bottom, "RestartBtn", {0.5f, 0.5f}, {0, 0}, "restart", "ClickRestartBtn",
        [ui] { ui->ClickRestartBtn(); }, &ui->RestartBtnIcon);
    ui->HintBtn = BarButton(
        bottom, "HintBtn", {0.5f, 0.5f}, {kBottomPitch, 0}, "hint_off", "ClickHintBtn",
        [ui] { ui->ClickHintBtn(); }, &ui->HintBtnIcon);
    ui->HintOn = Picture::MakeIcon("hint_on");
    ui->HintOff = Picture::MakeIcon("hint_off");
    // Off until the first move: nothing to undo or restart yet.
    for (Node* icon : {ui->UndoBtnIcon, ui->RestartBtnIcon})
        icon->sprite->color = UiManager::kIconNotWorking;
    ui->UndoBtn->button->interactable = false;
    ui->RestartBtn->button->interactable = false;

    // The way on after a solved board, where the bottom bar was.
    ui->NextBtn = Pill(
        bottom, "NextBtn", {0.5f, 0.5f}, {0, 0}, "Next", UiManager::kInterfaceColors[0], kText,
        "ClickNextBtn", [ui] { ui->ClickNextBtn(); }, &ui->NextBtnTxt);
    ui->NextBtn->SetActive(false);
    ui->MapBtn = BarButton(bottom, "MapBtn", {0.5f, 0.5f}, {kMapBtnX, 0}, "map", "ClickMapBtn",
                           [ui] { ui->ClickMapBtn(); });
    ui->MapBtn->SetActive(false);
    ui->TutorialNextBtn =
        Pill(bottom, "TutorialNextBtn", {0.5f, 0.5f}, {0, 0}, "Next", kChromePill, kOnChrome,
             "ClickTutorialNextBtn", [ui] { ui->ClickTutorialNextBtn(); });
    ui->TutorialNextBtn->SetActive(false);

    // ---- game screen: the note before a level that asks more ---------------------------------
    // It takes the error message's place between the board and the bottom bar: a solved
    // board shows no error.
    ui->TryHardView = Member(
        Card(root, "TryHardView", {0.5f, 1.0f}, {0, -(kBottomBarY + kBarHeight)}, kTryHardCard),
        "TryHardView");
    Node* tryHard = ui->TryHardView->children().front().get();
    // Three rising bars: a step up, in the first map's colour.
    for (int i = 0; i < 3; ++i) {
        const float h = 10.0f + 8.0f * static_cast<float>(i);
        Child(tryHard, "TryHardStep" + std::to_string(i), {0.0f, 0.5f},
              {28.0f + 10.0f * static_cast<float>(i), 13 - h * 0.5f}, {7, h})
            ->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1}, UiManager::kInterfaceColors[0], 0);
    }
    Node* title = Text(tryHard, "TryHardTitle", {0.0f, 0.5f}, {68 + 104, -10}, {208, 22},
                       "A step up", 16, engine::FontStyle::Bold, kText);
    title->label->align = engine::Align::Left;
    Node* note =
        Text(tryHard, "TryHardTxt", {0.0f, 0.5f}, {68 + 104, 11}, {208, 18},
             "The next level asks a little more.", 13, engine::FontStyle::Regular, kCaption);
    note->label->align = engine::Align::Left;
    ui->TryHardView->AddAnimator().AddState("TryHardViewShow",
                                            Clip(0.25f, {Fade(0, 1, 0.25f, engine::Ease::OutCubic),
                                                         Rise(10, 0.25f, engine::Ease::OutCubic)}));
    ui->TryHardView->SetActive(false);
}

void BuildGameSettingPanel(UiManager* ui, Node* root) {
    // ---- game screen: settings panel under the settings button -------------------------------
    ui->SettingView =
        Member(Card(root, "SettingView", {0.5f, 0.0f},
                    {kColumn * 0.5f - kBarEdge,
                     kTopBarY + kBarTouch * 0.5f + kSettingPanelGap + kSettingPanel.y * 0.5f},
                    kSettingPanel),
               "SettingView");
    ui->SettingView->blocksTouches = true;
    Node* settingCard = ui->SettingView->children().front().get();
    ButtonNode(settingCard, "SoundBtn", {0.5f, 0.5f}, {0, -30}, {kBarTouch, kBarTouch},
               Picture::MakeCircle(), kPanel, "ClickSoundBtn", [ui] { ui->ClickSoundBtn(); });
    ButtonNode(settingCard, "MusicBtn", {0.5f, 0.5f}, {0, 30}, {kBarTouch, kBarTouch},
               Picture::MakeCircle(), kPanel, "ClickMusicBtn", [ui] { ui->ClickMusicBtn(); });
    ui->SoundBtnIcon =
        Icon(settingCard->Find("SoundBtn"), "SoundBtnIcon", "sound_on", UiManager::kIconWorking);
    ui->MusicBtnIcon =
        Icon(settingCard->Find("MusicBtn"), "MusicBtnIcon", "music_off", UiManager::kIconWorking);
    ui->spSoundOn = Picture::MakeIcon("sound_on");
    ui->spSoundOff = Picture::MakeIcon("sound_off");
    ui->spMusicOn = Picture::MakeIcon("music_on");
    ui->spMusicOff = Picture::MakeIcon("music_off");
    engine::Animator& settingAnim = ui->SettingView->AddAnimator();
    settingAnim.AddState("SettingViewShow",
                         Clip(0.18f, {Fade(0, 1, 0.18f, engine::Ease::OutCubic),
                                      Rise(-10, 0.18f, engine::Ease::OutCubic),
                                      Grow(0.92f, 0.18f, engine::Ease::OutCubic)}));
    // Leaves upward and ends at scale 0, so the closed panel takes no touches.
    settingAnim.AddState("SettingViewHide",
                         Clip(0.15f, {Fade(1, 0, 0.14f, engine::Ease::InCubic),
                                      {"",
                                       engine::Property::Scale,
                                       {{0, {1, 1, 1}, engine::Ease::InCubic},
                                        {0.14f, {0.92f, 0.92f, 1}, engine::Ease::InCubic},
                                        {0.15f, {0, 0, 1}, engine::Ease::Linear}}}}));
}

}  // namespace game
