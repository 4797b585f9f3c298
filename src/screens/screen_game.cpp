// The game screen around the board: top bar, score, error message, bottom bar with the
// way on, and the settings panel.
#include <string>
#include <vector>

#include "screens/access_switches.h"
#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/ui_helpers.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;

namespace {

constexpr float kBottomPitch = 96;  // undo, restart, hint, evenly spaced
constexpr float kLevelTxtRise = -9;
constexpr float kMapTxtDrop = 13;
constexpr float kMapTxtSize = 15;
constexpr float kErrorTxtWidth = 328;
constexpr float kErrorTxtHeight = 44;
constexpr float kErrorTxtSize = 15;
// Map and Next after a solve: one group centred in the bar.
constexpr float kWayOnGap = 12;
constexpr float kWayOnWidth = kBarTouch + kWayOnGap + kPill.x;
constexpr float kMapBtnX = -kWayOnWidth * 0.5f + kBarTouch * 0.5f;
constexpr float kNextBtnX = kWayOnWidth * 0.5f - kPill.x * 0.5f;
constexpr Vec2 kTryHardCard{304, kMessageRowHeight};
constexpr float kSettingPanelGap = 8;
// Arrivals, in seconds: short ease-outs that leave every touch live.
constexpr float kBoardArrival = 0.24f;
constexpr float kLabelArrival = 0.2f;
constexpr float kLabelStagger = 0.04f;
constexpr float kBarArrival = 0.22f;
constexpr float kBarLeave = 0.2f;
constexpr float kBarLeaveDrop = 10;

}  // namespace

void BuildGameScreen(UiManager* ui, Node* root) {
    // ---- game screen: the board's arrival ----------------------------------------------------
    // Drawn first, so over the board (the world is drawn before the canvas) and under the
    // bars: a new board eases in from the background instead of cutting in.
    // It fills the screen at any shape and leaves the drawing once its fade has run, so a
    // resting screen draws nothing over the board.
    ui->BoardVeil = Filling(root, "BoardVeil");
    ui->BoardVeil->AddSprite(Picture::MakeRoundRect(0), {1, 1}, kBackground, 0);
    Styled(ui->BoardVeil, engine::Role::Overlay, engine::Token::Fill);
    auto veilFade = Clip(kBoardArrival, {Fade(1, 0, kBoardArrival, engine::Ease::OutCubic)});
    veilFade->hideAtEnd = true;
    ui->BoardVeil->AddAnimator().AddState("BoardVeilFade", veilFade);
    ui->BoardVeil->SetActive(false);

    // ---- game screen: top bar -----------------------------------------------------------------
    Node* top = Child(root, "TopBar", {0.5f, 0.0f}, {0, kTopBarY}, {kColumn, kBarHeight});
    ui->TopBar = top;
    auto labelIn = [](const std::string& target, float delay) {
        return std::vector<engine::Track>{
            {target,
             engine::Property::Alpha,
             {{0, {0, 0, 0}, engine::Ease::Linear},
              {delay, {0, 0, 0}, engine::Ease::Linear},
              {kLabelArrival + delay, {1, 0, 0}, engine::Ease::OutCubic}}},
            {target,
             engine::Property::Offset,
             {{0, {0, 6, 0}, engine::Ease::Linear},
              {delay, {0, 6, 0}, engine::Ease::Linear},
              {kLabelArrival + delay, {0, 0, 0}, engine::Ease::OutCubic}}}};
    };
    std::vector<engine::Track> labelTracks = labelIn("GameLevelNumTxt", 0);
    for (auto& t : labelIn("GameMapNameTxt", kLabelStagger)) labelTracks.push_back(std::move(t));
    top->AddAnimator().AddState("TopBarShow",
                                Clip(kLabelArrival + kLabelStagger, std::move(labelTracks)));
    ui->BackBtn = BarButton(top, "BackBtn", {0, 0.5f}, {kBarEdge, 0}, "back", "ClickBackBtn",
                            [ui] { ui->ClickBackBtn(); });
    ui->GameLevelNumTxt =
        Member(Text(top, "GameLevelNumTxt", {0.5f, 0.5f}, {0, kLevelTxtRise}, {200, 24}, "", 18,
                    engine::FontStyle::Bold, engine::Role::Title),
               "GameLevelNumTxt");
    // Map names are text in the theme's colours: the map's colour is on its shapes (the
    // button's border, the map's picture, the way on), where it needs no outline to read.
    ui->GameMapNameTxt =
        Member(Text(top, "GameMapNameTxt", {0.5f, 0.5f}, {0, kMapTxtDrop}, {200, 20}, "",
                    kMapTxtSize, engine::FontStyle::Bold, engine::Role::Caption),
               "GameMapNameTxt");
    ui->GameLevelPosDot = Text(top, "GameLevelPosDot", {0.5f, 0.5f}, {0, kMapTxtDrop}, {12, 18},
                               "\u00b7", 13, engine::FontStyle::Bold, engine::Role::Caption);
    ui->GameLevelPosTxt =
        Member(Text(top, "GameLevelPosTxt", {0.5f, 0.5f}, {0, kMapTxtDrop}, {80, 18}, "", 13,
                    engine::FontStyle::Bold, engine::Role::Caption),
               "GameLevelPosTxt");
    ui->GameLevelPosDot->SetActive(false);
    ui->SettingBtn = BarButton(top, "SettingBtn", {1, 0.5f}, {-kBarEdge, 0}, "settings",
                               "ClickSettingBtn", [ui] { ui->ClickSettingBtn(); });

    ui->GameScoreTxt =
        Member(Text(root, "GameScoreTxt", {0.5f, 0.0f}, {0, kScoreY}, {240, kScoreHeight}, "", 22,
                    engine::FontStyle::Bold, engine::Role::Title),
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

    // ---- game screen: the error message, in the message row -------------------------------
    ui->ErrorTxt = Member(
        Text(root, "ErrorTxt", {0.5f, 1.0f}, {0, -kMessageRowY}, {kErrorTxtWidth, kErrorTxtHeight},
             UiManager::kErrorText, kErrorTxtSize, engine::FontStyle::Bold, engine::Role::Error),
        "ErrorTxt");
    ui->ErrorTxt->SetActive(false);

    // ---- game screen: bottom bar --------------------------------------------------------------
    Node* bottom = Child(root, "BottomBar", {0.5f, 1.0f}, {0, -kBottomBarY}, {kColumn, kBarHeight});
    ui->BottomBar = bottom;
    bottom->AddAnimator().AddState(
        "BottomBarShow", Clip(kBarArrival, {Fade(0, 1, kBarArrival, engine::Ease::OutCubic),
                                            Rise(8, kBarArrival, engine::Ease::OutCubic)}));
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
    for (Node* icon : {ui->UndoBtnIcon, ui->RestartBtnIcon}) game::ui::SetWorking(icon, false);
    ui->UndoBtn->EditButton()->interactable = false;
    ui->RestartBtn->EditButton()->interactable = false;

    // The bar's buttons go at once at a finish, as nothing on the bar may take a touch after
    // the solving move; this likeness of them, which takes none, eases out in their place.
    ui->BottomBarLeave =
        Child(root, "BottomBarLeave", {0.5f, 1.0f}, {0, -kBottomBarY}, {kColumn, kBarHeight});
    for (Node* btn : {ui->UndoBtn, ui->RestartBtn, ui->HintBtn}) {
        Node* disc = Child(ui->BottomBarLeave, btn->name + "Leave", {0.5f, 0.5f},
                           btn->rect().offset, btn->rect().size);
        disc->AddSprite(Picture::MakeCircle(), btn->sprite()->size, kPanel, 0);
        Styled(disc, engine::Role::RoundButton, engine::Token::Fill);
        DiscEdge(disc, kBarButton);
        Node* icon =
            Child(disc, btn->name + "LeaveIcon", {0.5f, 0.5f}, {0, 0}, {kBarIcon, kBarIcon});
        icon->AddSprite(nullptr, {1, 1}, UiManager::kIconWorking, 0);
        Styled(icon, engine::Role::RoundButton, engine::Token::Text);
    }
    ui->BottomBarLeave->AddAnimator().AddState(
        "BottomBarLeave",
        Clip(kBarLeave, {Fade(1, 0, kBarLeave, engine::Ease::InCubic),
                         {"",
                          engine::Property::Offset,
                          {{0, {0, 0, 0}, engine::Ease::Linear},
                           {kBarLeave, {0, kBarLeaveDrop, 0}, engine::Ease::InCubic}}}}));
    ui->BottomBarLeave->SetActive(false);

    // The way on after a solved board, where the bottom bar was.
    // One leading-button style on every screen: the theme's primary.
    ui->NextBtn = Pill(
        bottom, "NextBtn", {0.5f, 0.5f}, {kNextBtnX, 0}, "Next", engine::Role::Primary,
        "ClickNextBtn", [ui] { ui->ClickNextBtn(); }, &ui->NextBtnTxt);
    ui->NextBtn->SetActive(false);
    ui->MapBtn = BarButton(bottom, "MapBtn", {0.5f, 0.5f}, {kMapBtnX, 0}, "map", "ClickMapBtn",
                           [ui] { ui->ClickMapBtn(); });
    ui->MapBtn->SetActive(false);
    ui->TutorialNextBtn =
        Pill(bottom, "TutorialNextBtn", {0.5f, 0.5f}, {0, 0}, "Next", engine::Role::Primary,
             "ClickTutorialNextBtn", [ui] { ui->ClickTutorialNextBtn(); });
    ui->TutorialNextBtn->SetActive(false);

    // ---- game screen: the badge of a solved level --------------------------------------------
    // It pops up with the board's finish wave in the message row (a solved board shows no
    // error), and stays until the next board.
    ui->SolvedView = Member(
        Card(root, "SolvedView", {0.5f, 1.0f}, {0, -kMessageRowY}, kSolvedBadge), "SolvedView");
    Node* solved = ui->SolvedView->children().front().get();
    ui->SolvedCheck = Child(solved, "SolvedCheck", {0.0f, 0.5f}, {8 + kSolvedDisc * 0.5f, 0},
                            {kSolvedDisc, kSolvedDisc});
    ui->SolvedCheck->AddSprite(Picture::MakeCircle(), {1, 1}, UiManager::kInterfaceColors[0], 0);
    ui->SolvedCheckIcon = Child(ui->SolvedCheck, "SolvedCheckIcon", {0.5f, 0.5f}, {0, 0}, {18, 18});
    ui->SolvedCheckIcon->AddSprite(Picture::MakeIcon("check"), {1, 1}, kPanel, 1);
    Node* solvedTxt = Text(solved, "SolvedTxt", {0.0f, 0.5f}, {kSolvedTxtLeft + 40, 0}, {80, 26},
                           "Solved!", 18, engine::FontStyle::Bold, engine::Role::Title);
    solvedTxt->EditLabel()->align = engine::Align::Left;
    // What a first pass earns, beside the word; the badge widens for it (ShowSolvedBadge).
    ui->SolvedGainTxt = Member(Text(solved, "SolvedGainTxt", {0.0f, 0.5f}, {0, 0}, {0, 26}, "", 18,
                                    engine::FontStyle::Bold, engine::Role::Caption),
                               "SolvedGainTxt");
    ui->SolvedGainTxt->EditLabel()->align = engine::Align::Left;
    ui->SolvedGainTxt->SetActive(false);
    auto solvedShow = Clip(
        0.3f,
        {Fade(0, 1, 0.16f, engine::Ease::OutCubic),
         Rise(10, 0.22f, engine::Ease::OutCubic),
         {"",
          engine::Property::Scale,
          {{0, {0.7f, 0.7f, 1}, engine::Ease::Linear}, {0.3f, {1, 1, 1}, engine::Ease::OutBack}}}});
    ui->SolvedView->AddAnimator().AddState("SolvedViewShow", solvedShow);
    ui->SolvedView->SetActive(false);

    // ---- game screen: the note before a level that asks more ---------------------------------
    // It takes the badge's place in the message row.
    ui->TryHardView = Member(
        Card(root, "TryHardView", {0.5f, 1.0f}, {0, -kMessageRowY}, kTryHardCard), "TryHardView");
    Node* tryHard = ui->TryHardView->children().front().get();
    // Three rising bars: a step up, in the first map's colour.
    for (int i = 0; i < 3; ++i) {
        const float h = 8.0f + 7.0f * static_cast<float>(i);
        Child(tryHard, "TryHardStep" + std::to_string(i), {0.0f, 0.5f},
              {28.0f + 10.0f * static_cast<float>(i), 11 - h * 0.5f}, {7, h})
            ->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1}, UiManager::kInterfaceColors[0], 0);
    }
    Node* title = Text(tryHard, "TryHardTitle", {0.0f, 0.5f}, {64 + 112, -9}, {224, 20},
                       "A step up", 16, engine::FontStyle::Bold, engine::Role::Title);
    title->EditLabel()->align = engine::Align::Left;
    Node* note = Text(tryHard, "TryHardTxt", {0.0f, 0.5f}, {64 + 112, 10}, {224, 16},
                      "The next level asks a little more.", 13, engine::FontStyle::Regular,
                      engine::Role::Caption);
    note->EditLabel()->align = engine::Align::Left;
    ui->TryHardView->AddAnimator().AddState("TryHardViewShow",
                                            Clip(0.25f, {Fade(0, 1, 0.25f, engine::Ease::OutCubic),
                                                         Rise(10, 0.25f, engine::Ease::OutCubic)}));
    ui->TryHardView->SetActive(false);
}

void BuildGameSettingPanel(UiManager* ui, Node* root) {
    // ---- game screen: settings panel under the settings button -------------------------------
    ui->SettingView =
        Member(Card(root, "SettingView", {0.5f, 0.0f},
                    {0, kTopBarY + kBarTouch * 0.5f + kSettingPanelGap + kSwitchPanel.y * 0.5f},
                    kSwitchPanel),
               "SettingView");
    ui->SettingView->SetBlocksTouches(true);
    Node* settingCard = ui->SettingView->children().front().get();
    ButtonNode(settingCard, "SoundBtn", {0.5f, 0.5f}, SwitchAt(kSoundColumn),
               {kBarTouch, kBarTouch}, Picture::MakeCircle(), kPanel, "ClickSoundBtn",
               [ui] { ui->ClickSoundBtn(); });
    ButtonNode(settingCard, "MusicBtn", {0.5f, 0.5f}, SwitchAt(kMusicColumn),
               {kBarTouch, kBarTouch}, Picture::MakeCircle(), kPanel, "ClickMusicBtn",
               [ui] { ui->ClickMusicBtn(); });
    ui->SoundBtnIcon =
        Icon(settingCard->Find("SoundBtn"), "SoundBtnIcon", "sound_on", UiManager::kIconWorking);
    ui->MusicBtnIcon =
        Icon(settingCard->Find("MusicBtn"), "MusicBtnIcon", "music_off", UiManager::kIconWorking);
    StyleSwitch(settingCard->Find("SoundBtn"), ui->SoundBtnIcon);
    StyleSwitch(settingCard->Find("MusicBtn"), ui->MusicBtnIcon);
    AddAccessSwitches(ui, settingCard, false);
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
