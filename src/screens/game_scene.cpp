#include "screens/game_scene.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/board_scene.h"
#include "engine/animator.h"
#include "engine/picture.h"
#include "screens/level_btn.h"
#include "screens/ui_manager.h"
#include "sound/sound_manager.h"

namespace game {

namespace {

using engine::Color;
using engine::Node;
using engine::Picture;
using engine::Vec2;
using engine::Vec3;

// ---- layout, in design units (360 wide; the height follows the window) --------------------
constexpr float kColumn = 360;     // the bars and panels keep to a phone-wide column
constexpr float kTopBarY = 44;     // centre of the top bar, from the top edge
constexpr float kBottomBarY = 56;  // centre of the bottom bar, from the bottom edge
constexpr float kBarHeight = 64;
constexpr float kBarButton = 52;  // the visible disc; the touch rect is larger
constexpr float kBarTouch = 56;
constexpr float kBarIcon = 28;
constexpr float kBarEdge = 16 + kBarTouch / 2;  // side buttons' centres from the column edge
constexpr float kBottomPitch = 96;              // undo, restart, hint, evenly spaced
constexpr float kLevelTxtRise = -9;
constexpr float kMapTxtDrop = 13;
constexpr float kScoreY = 96;
constexpr float kErrorTxtWidth = 328;
constexpr float kErrorTxtHeight = 44;
constexpr float kErrorTxtSize = 15;
constexpr Vec2 kPill{176, 56};
constexpr float kMapBtnX = -124;
constexpr float kTutorialBoxY = 124;
constexpr Vec2 kTutorialBox{312, 68};
constexpr Vec2 kSettingPanel{64, 124};
constexpr float kSettingPanelGap = 8;
constexpr float kLevelPitch = 76;
constexpr float kLevelBtn = 64;
constexpr int kLevelColumns = 4;
constexpr Vec2 kRuleCard{312, 340};

// ---- colours ----------------------------------------------------------------------------------
constexpr Color kBackground{246, 246, 244, 255};
constexpr Color kPanel{255, 255, 255, 255};
constexpr Color kShadow{0, 0, 0, 30};
constexpr Color kText{52, 54, 58, 255};
constexpr Color kCaption{96, 98, 102, 255};
constexpr Color kErrorRed{190, 58, 58, 255};  // 5:1 on the background
constexpr Color kDim{0, 0, 0, 128};
constexpr Color kChromePill{52, 54, 58, 255};
constexpr Color kOnChrome{255, 255, 255, 255};

Node* Child(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size) {
    Node* n = parent->NewChild(name);
    n->rect.anchor = anchor;
    n->rect.offset = offset;
    n->rect.size = size;
    return n;
}

Node* Member(Node* n, const std::string& member) {
    n->member = member;
    return n;
}

Node* Text(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
           const std::string& text, float textSize, engine::FontStyle font, Color color) {
    Node* n = Child(parent, name, anchor, offset, size);
    n->AddLabel(text, textSize, font, color);
    return n;
}

// A full-screen panel; UiManager keeps it at the canvas size.
Node* FullScreen(Node* parent, const std::string& name, Color fill, std::vector<Node*>& panels) {
    Node* n = Child(parent, name, {0.5f, 0.5f}, {0, 0}, engine::Get().CanvasSize());
    n->AddSprite(Picture::MakeRoundRect(0), {1, 1}, fill, 0);
    n->blocksTouches = true;
    panels.push_back(n);
    return n;
}

std::shared_ptr<engine::Clip> Clip(float duration, std::vector<engine::Track> tracks) {
    auto clip = std::make_shared<engine::Clip>();
    clip->duration = duration;
    clip->resetAtEnd = false;
    clip->tracks = std::move(tracks);
    return clip;
}

engine::Track Fade(float from, float to, float seconds, engine::Ease ease) {
    return {"", engine::Property::Alpha, {{0, {from, 0, 0}, ease}, {seconds, {to, 0, 0}, ease}}};
}

engine::Track Rise(float fromY, float seconds, engine::Ease ease) {
    return {"", engine::Property::Offset, {{0, {0, fromY, 0}, ease}, {seconds, {0, 0, 0}, ease}}};
}

engine::Track Grow(float from, float seconds, engine::Ease ease) {
    return {"", engine::Property::Scale, {{0, {from, from, 1}, ease}, {seconds, {1, 1, 1}, ease}}};
}

// A pressable control: a drawn face (disc or pill) and a click handler by name.
Node* ButtonNode(Node* parent, const std::string& member, Vec2 anchor, Vec2 offset, Vec2 size,
                 engine::PictureRef face, Color faceColor, const std::string& handler,
                 std::function<void()> onClick) {
    Node* n = Member(Child(parent, member, anchor, offset, size), member);
    n->AddSprite(std::move(face), {1, 1}, faceColor, 0);
    n->AddButton(handler, std::move(onClick));
    return n;
}

Node* Icon(Node* button, const std::string& member, const std::string& icon, Color tint) {
    Node* n = Member(Child(button, member, {0.5f, 0.5f}, {0, 0}, {kBarIcon, kBarIcon}), member);
    n->AddSprite(Picture::MakeIcon(icon), {1, 1}, tint, 0);
    return n;
}

// A bar button: a white disc with its icon, in a touch rect a little larger than the disc.
Node* BarButton(Node* parent, const std::string& member, Vec2 anchor, Vec2 offset,
                const std::string& icon, const std::string& handler, std::function<void()> fn,
                Node** iconOut = nullptr) {
    Node* n = ButtonNode(parent, member, anchor, offset, {kBarTouch, kBarTouch},
                         Picture::MakeCircle(), kPanel, handler, std::move(fn));
    // The disc is the drawn face; the node's rect is the touch target.
    n->sprite->size = {kBarButton / kBarTouch, kBarButton / kBarTouch};
    Node* i = Icon(n, member + "Icon", icon, UiManager::kIconWorking);
    if (iconOut) *iconOut = i;
    return n;
}

Node* Pill(Node* parent, const std::string& member, Vec2 anchor, Vec2 offset,
           const std::string& text, Color fill, Color textColor, const std::string& handler,
           std::function<void()> fn, Node** textOut = nullptr) {
    Node* n = ButtonNode(parent, member, anchor, offset, kPill, Picture::MakeRoundRect(0.5f), fill,
                         handler, std::move(fn));
    Node* t = Text(n, member + "Txt", {0.5f, 0.5f}, {0, 0}, kPill, text, 18,
                   engine::FontStyle::Bold, textColor);
    if (textOut) *textOut = t;
    // Arrives with a short ease-out: a little rise and growth.
    n->AddAnimator().AddState("NextBtnShow",
                              Clip(0.22f, {Fade(0, 1, 0.22f, engine::Ease::OutCubic),
                                           Rise(14, 0.22f, engine::Ease::OutCubic),
                                           Grow(0.9f, 0.22f, engine::Ease::OutCubic)}));
    return n;
}

// A white card with a soft shadow just below it; corners of a fixed radius at any size.
Node* Card(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size) {
    constexpr float kCorner = 16, kSpread = 12;
    const Vec2 shadowSize{size.x + kSpread, size.y + kSpread};
    Node* shadow = Child(parent, name + "Shadow", anchor, {offset.x, offset.y + 2}, shadowSize);
    const float shorter = std::min(shadowSize.x, shadowSize.y);
    shadow->AddSprite(
        Picture::MakeSoftRect((kCorner + kSpread * 0.5f) / shorter, 2.0f * kSpread / shorter),
        {1, 1}, kShadow, 0);
    Node* card = Child(shadow, name, {0.5f, 0.5f}, {0, -2}, size);
    card->AddSprite(Picture::MakeRoundRect(kCorner / std::min(size.x, size.y)), {1, 1}, kPanel, 0);
    return shadow;
}

// ---- the level button template --------------------------------------------------------------

Node* MakeLevelBtn(Node& content) {
    const int index = static_cast<int>(content.children().size());
    const int col = index % kLevelColumns, row = index / kLevelColumns;
    Node* n = Child(&content, "LevelBtn" + std::to_string(index), {0.5f, 0.0f},
                    {(static_cast<float>(col) - (kLevelColumns - 1) * 0.5f) * kLevelPitch,
                     kLevelPitch * 0.5f + static_cast<float>(row) * kLevelPitch},
                    {kLevelBtn, kLevelBtn});
    n->member = "LevelBtnList:" + std::to_string(index);
    n->memberScope = true;
    auto* btn = n->AddBehaviour<LevelBtn>();
    n->AddSprite(Picture::MakeRoundRect(0.28f), {1, 1}, UiManager::kInterfaceColors[0], 0);
    btn->LevelBtnBorder = n;
    Node* fill = Member(Child(n, "BtnColor", {0.5f, 0.5f}, {0, 0}, {kLevelBtn - 6, kLevelBtn - 6}),
                        "BtnColor");
    fill->AddSprite(Picture::MakeRoundRect(0.26f), {1, 1}, LevelBtn::kWhite, 0);
    btn->BtnColor = fill;
    btn->NumTxt = Member(Text(n, "NumTxt", {0.5f, 0.5f}, {0, -6}, {kLevelBtn, 28}, "", 22,
                              engine::FontStyle::Bold, LevelBtn::kDarkGrey),
                         "NumTxt");
    btn->DescTxt = Member(Text(n, "DescTxt", {0.5f, 0.5f}, {0, 17}, {kLevelBtn, 14}, "", 10,
                               engine::FontStyle::Bold, LevelBtn::kDarkGrey),
                          "DescTxt");
    n->AddButton("ClickLevelBtn", [btn] { btn->ClickLevelBtn(); });
    return n;
}

// ---- the tutorial finger -----------------------------------------------------------------------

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

void BuildGameScene(engine::Engine& engine) {
    engine.clearColor = kBackground;
    std::vector<Node*> panels;
    const Vec2 canvas = engine.CanvasSize();

    Node* root = Child(&engine.canvasRoot(), "GameCanvas", {0.5f, 0.5f}, {0, 0}, canvas);
    panels.push_back(root);
    // The screen controller first, so that it starts before the board controller.
    UiManager* ui = root->AddBehaviour<UiManager>();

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

    // ---- maps screen: the level list of one map ------------------------------------------------
    ui->MapsBg = Member(FullScreen(root, "MapsBg", kBackground, panels), "MapsBg");
    ui->MapBgTitle = Member(Text(ui->MapsBg, "MapBgTitle", {0.5f, 0.0f}, {0, 48}, {300, 36},
                                 "Levels", 28, engine::FontStyle::Bold, kText),
                            "MapBgTitle");
    ui->MapNameTxt = Member(Text(ui->MapsBg, "MapNameTxt", {0.5f, 0.0f}, {0, 88}, {300, 24}, "", 18,
                                 engine::FontStyle::Bold, kText),
                            "MapNameTxt");
    ui->MapDotsNumTxt = Member(Text(ui->MapsBg, "MapDotsNumTxt", {0.5f, 0.0f}, {0, 110}, {300, 18},
                                    "", 13, engine::FontStyle::Regular, kCaption),
                               "MapDotsNumTxt");
    ui->MapScoreTxt = Member(Text(ui->MapsBg, "MapScoreTxt", {0.5f, 0.0f}, {0, 130}, {300, 18}, "",
                                  13, engine::FontStyle::Regular, kCaption),
                             "MapScoreTxt");
    constexpr float kListTop = 146;
    const float listHeight = kLevelPitch * 5 + 8;
    ui->LevelBtnsScrollView =
        Member(Child(ui->MapsBg, "LevelBtnsScrollView", {0.5f, 0.0f},
                     {0, kListTop + listHeight * 0.5f}, {kColumn - 32, listHeight}),
               "LevelBtnsScrollView");
    ui->LevelBtnsScrollView->scroll = std::make_unique<engine::ScrollList>();
    ui->LevelBtnsScrollView->scroll->node = ui->LevelBtnsScrollView;
    ui->LevelBtnsContent = ui->LevelBtnsScrollView->NewChild("LevelBtnsContent");
    ui->LevelBtnsScrollView->scroll->content = ui->LevelBtnsContent;
    ui->LevelBtnsScrollView->scroll->contentHeight = listHeight;
    ui->pLevelBtn = MakeLevelBtn;
    ui->ContinueBtn =
        Pill(ui->MapsBg, "ContinueBtn", {0.5f, 1.0f}, {0, -kBottomBarY}, "Continue", kChromePill,
             kOnChrome, "ClickContinueBtn", [ui] { ui->ClickContinueBtn(); });
    ui->MapsBg->SetActive(false);

    // ---- rules pages
    // ------------------------------------------------------------------------------
    ui->RuleBg = Member(FullScreen(root, "RuleBg", kDim, panels), "RuleBg");
    Node* ruleCard =
        Card(ui->RuleBg, "RuleCard", {0.5f, 0.5f}, {0, 0}, kRuleCard)->children().front().get();
    ui->RuleTitle = Member(Text(ruleCard, "RuleTitle", {0.5f, 0.0f}, {0, 40}, {280, 32},
                                "Rules (1 / 4)", 22, engine::FontStyle::Bold, kText),
                           "RuleTitle");
    const char* pages[4] = {
        "Press a numbered dot and pull.\nEach step lays one more dot,\nand the number counts "
        "down.",
        "A dot showing N fills exactly\nN cells, itself included.\nA diagonal pull fills the\n"
        "corner cell as well.",
        "Dots colored the same\nshould not touch, unless\nthey follow each other\non one path.",
        "Cover every cell to finish\nthe level. Undo takes back\nyour last move.",
    };
    for (int i = 0; i < 4; ++i) {
        std::string name = "RuleImg" + std::to_string(i);
        ui->RuleImgs.push_back(Member(Text(ruleCard, name, {0.5f, 0.5f}, {0, -6}, {280, 180},
                                           pages[i], 16, engine::FontStyle::Regular, kText),
                                      name));
    }
    ui->RuleOkBtn = Pill(ruleCard, "RuleOkBtn", {0.5f, 1.0f}, {0, -48}, "OK", kChromePill,
                         kOnChrome, "ClickRuleOkBtn", [ui] { ui->ClickRuleOkBtn(); });
    ui->RuleBg->SetActive(false);

    // ---- first screen
    // -------------------------------------------------------------------------------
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

    // ---- advert cover
    // -------------------------------------------------------------------------------
    ui->LoadingView = Member(FullScreen(root, "LoadingView", kDim, panels), "LoadingView");
    ui->LoadingView->SetActive(false);

    ui->FullScreenPanels = panels;

    // ---- the tutorial finger, over the board --------------------------------------------------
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

    BuildBoardObjects(engine);

    // Sound outlives this scene; a second one (a later load of this scene) removes itself.
    Node* sound = engine.CreateWorld("SoundManager", {0, 0, 0});
    sound->AddBehaviour<SoundManager>();

    engine.AwakePending();
}

}  // namespace game
