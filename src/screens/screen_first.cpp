// The first screen: title, score, the way into the game, and its settings panel.
#include <string>
#include <vector>

#include "screens/access_switches.h"
#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;

namespace {

// The title block sits in the upper part, the choices in the lower part; both hang from
// fractions of the screen's height so tall and short windows keep the same balance.
constexpr float kTitleAnchor = 0.34f;
constexpr float kChoicesAnchor = 0.64f;
constexpr Vec2 kWidePill{240, 56};
constexpr float kPillPitch = 68;
constexpr float kRoundRowY = 150;  // the tutorial and more-games discs, below the pills
constexpr float kRoundPitch = 120;
// Where the start-up scene shows its title: this far above the middle of the screen.
constexpr float kStartupTitleRise = -28;
constexpr float kSettingPanelGap = 8;

// A wide pill: the dark one leads, the white one (with a hairline of shadow) follows.
Node* WidePill(Node* parent, const std::string& member, float y, const std::string& text,
               bool primary, const std::string& handler, std::function<void()> fn) {
    if (!primary) {
        Node* shadow = Child(parent, member + "Shadow", {0.5f, kChoicesAnchor}, {0, y + 2},
                             {kWidePill.x + 8, kWidePill.y + 8});
        shadow->AddSprite(Picture::MakeSoftRect(0.5f, 0.25f), {1, 1}, kShadow, 0);
        Styled(shadow, engine::Role::Secondary, engine::Token::Shadow);
    }
    const engine::Role role = primary ? engine::Role::Primary : engine::Role::Secondary;
    Node* n = ButtonNode(parent, member, {0.5f, kChoicesAnchor}, {0, y}, kWidePill,
                         Picture::MakeRoundRect(0.5f), primary ? kChromePill : kPanel, handler,
                         std::move(fn));
    Styled(n, role, engine::Token::Fill);
    Text(n, member + "Txt", {0.5f, 0.5f}, {0, 0}, kWidePill, text, 18, engine::FontStyle::Bold,
         kText)
        ->SetStyle({role, engine::State::Normal, engine::Token::Text});
    return n;
}

// A white disc with its icon (a bar button) and a caption under it.
void RoundChoice(Node* parent, const std::string& member, float x, const std::string& icon,
                 const std::string& caption, const std::string& handler, std::function<void()> fn) {
    Node* shadow = Child(parent, member + "Shadow", {0.5f, kChoicesAnchor}, {x, kRoundRowY + 2},
                         {kBarButton + 12, kBarButton + 12});
    shadow->AddSprite(Picture::MakeSoftShadow(0.35f), {1, 1}, kShadow, 0);
    Styled(shadow, engine::Role::RoundButton, engine::Token::Shadow);
    BarButton(parent, member, {0.5f, kChoicesAnchor}, {x, kRoundRowY}, icon, handler,
              std::move(fn));
    Text(parent, member + "Txt", {0.5f, kChoicesAnchor}, {x, kRoundRowY + 42}, {110, 18}, caption,
         13, engine::FontStyle::Bold, engine::Role::Caption);
}

}  // namespace

void BuildFirstScreen(UiManager* ui, Node* root) {
    ui->FirstBg = Member(FullScreen(root, "FirstBg", engine::Role::Surface), "FirstBg");
    // The title block: the same title and dots as the start-up scene, so that the title
    // the player was looking at glides up into place as the first screen arrives.
    Node* block = Child(ui->FirstBg, "FTitleBlock", {0.5f, kTitleAnchor}, {0, 0}, {320, 120});
    Text(block, "FTitle", {0.5f, 0.5f}, {0, 0}, {320, 60}, "Tessadot", 44, engine::FontStyle::Bold,
         engine::Role::Title);
    for (int i = 0; i < 5; ++i) {
        Node* dot = Child(block, "FLogoDot" + std::to_string(i), {0.5f, 0.5f},
                          {(static_cast<float>(i) - 2.0f) * 24, 44}, {14, 14});
        dot->AddSprite(Picture::MakeCircle(), {1, 1}, UiManager::kInterfaceColors[i], 0);
    }
    ui->FScoreTxt = Member(Text(block, "FScoreTxt", {0.5f, 0.5f}, {0, 84}, {300, 22}, "", 16,
                                engine::FontStyle::Bold, engine::Role::Caption),
                           "FScoreTxt");
    // Everything the player can press, in a layer of its own that fades in after the title.
    Node* choices = FullScreen(ui->FirstBg, "FChoices", engine::Role::Surface);
    choices->RemoveSprite();
    choices->SetBlocksTouches(false);
    WidePill(choices, "FContinueBtn", 0, "Continue", true, "FClickContinueBtn",
             [ui] { ui->FClickContinueBtn(); });
    WidePill(choices, "FNewGameBtn", kPillPitch, "New game", false, "FClickNewGameBtn",
             [ui] { ui->FClickNewGameBtn(); });
    RoundChoice(choices, "FTutorialBtn", -kRoundPitch * 0.5f, "tutorial", "How to play",
                "FClickTutorialBtn", [ui] { ui->FClickTutorialBtn(); });
    RoundChoice(choices, "FMoreGameBtn", kRoundPitch * 0.5f, "more", "More games",
                "FClickMoreGameBtn", [ui] { ui->FClickMoreGameBtn(); });
    // The daily board: the top bar's other corner, clear of the choices at any shape.
    ui->FDailyBtn = BarButton(choices, "FDailyBtn", {0.0f, 0.0f}, {kBarEdge, kTopBarY}, "calendar",
                              "FClickDailyBtn", [ui] { ui->FClickDailyBtn(); });
    // Its caption beside it on the bar, where the settings panel never drops.
    Node* dailyTxt = Member(Text(choices, "FDailyBtnTxt", {0.0f, 0.0f},
                                 {kBarEdge + kBarTouch * 0.5f + 4 + 30, kTopBarY}, {60, 18},
                                 "Daily", 15, engine::FontStyle::Bold, engine::Role::Title),
                            "FDailyBtnTxt");
    dailyTxt->EditLabel()->align = engine::Align::Left;
    BarButton(choices, "FSettingBtn", {1.0f, 0.0f}, {-kBarEdge, kTopBarY}, "settings",
              "FClickSettingBtn", [ui] { ui->FClickSettingBtn(); });

    // The settings panel drops from the top bar, as on the game screen.
    // A strip of switches across the column, under the top bar.
    ui->FSettingView =
        Member(Card(ui->FirstBg, "FSettingView", {0.5f, 0.0f},
                    {0, kTopBarY + kBarTouch * 0.5f + kSettingPanelGap + kSwitchPanel.y * 0.5f},
                    kSwitchPanel),
               "FSettingView");
    ui->FSettingView->SetBlocksTouches(true);
    Node* card = ui->FSettingView->children().front().get();
    Node* sound =
        ButtonNode(card, "FSoundBtn", {0.5f, 0.5f}, SwitchAt(kSoundColumn), {kBarTouch, kBarTouch},
                   Picture::MakeCircle(), kPanel, "ClickSoundBtn", [ui] { ui->ClickSoundBtn(); });
    Node* music =
        ButtonNode(card, "FMusicBtn", {0.5f, 0.5f}, SwitchAt(kMusicColumn), {kBarTouch, kBarTouch},
                   Picture::MakeCircle(), kPanel, "ClickMusicBtn", [ui] { ui->ClickMusicBtn(); });
    ui->FSoundBtnIcon = Icon(sound, "FSoundBtnIcon", "sound_on", UiManager::kIconWorking);
    ui->FMusicBtnIcon = Icon(music, "FMusicBtnIcon", "music_off", UiManager::kIconWorking);
    StyleSwitch(sound, ui->FSoundBtnIcon);
    StyleSwitch(music, ui->FMusicBtnIcon);
    AddAccessSwitches(ui, card, true);
    ui->FSettingView->AddAnimator().AddState(
        "FSettingViewShow", Clip(0.18f, {Fade(0, 1, 0.18f, engine::Ease::OutCubic),
                                         Rise(-10, 0.18f, engine::Ease::OutCubic),
                                         Grow(0.92f, 0.18f, engine::Ease::OutCubic)}));
    ui->FSettingView->SetActive(false);

    // From the start-up title: the title glides from the middle of the screen, where the
    // start-up scene showed it, up into place; the score and the controls follow.
    const float canvasHeight = CanvasSizeOf(root).y;
    const float glide = canvasHeight * (0.5f - kTitleAnchor) + kStartupTitleRise;
    auto delayedFade = [](const std::string& target, float from, float to) {
        return engine::Track{target,
                             engine::Property::Alpha,
                             {{0, {0, 0, 0}, engine::Ease::Linear},
                              {from, {0, 0, 0}, engine::Ease::Linear},
                              {to, {1, 0, 0}, engine::Ease::OutCubic}}};
    };
    engine::Animator& anim = ui->FirstBg->AddAnimator();
    anim.AddState("FirstBgShow", Clip(0.5f, {{"FTitleBlock",
                                              engine::Property::Offset,
                                              {{0, {0, glide, 0}, engine::Ease::Linear},
                                               {0.45f, {0, 0, 0}, engine::Ease::InOutCubic}}},
                                             delayedFade("FTitleBlock/FScoreTxt", 0.2f, 0.45f),
                                             delayedFade("FChoices", 0.15f, 0.5f),
                                             {"FChoices",
                                              engine::Property::Offset,
                                              {{0, {0, 16, 0}, engine::Ease::Linear},
                                               {0.15f, {0, 16, 0}, engine::Ease::Linear},
                                               {0.5f, {0, 0, 0}, engine::Ease::OutCubic}}}}));
    // Coming back from another screen, which shares the background: the background is
    // there at once (a cross-fade would lay the title over that screen's contents) and the
    // title and the choices rise into it.
    auto riseIn = [](const std::string& target, float delay, float from) {
        constexpr float kTime = 0.2f;
        return std::vector<engine::Track>{{target,
                                           engine::Property::Alpha,
                                           {{0, {0, 0, 0}, engine::Ease::Linear},
                                            {delay, {0, 0, 0}, engine::Ease::Linear},
                                            {delay + kTime, {1, 0, 0}, engine::Ease::OutCubic}}},
                                          {target,
                                           engine::Property::Offset,
                                           {{0, {0, from, 0}, engine::Ease::Linear},
                                            {delay, {0, from, 0}, engine::Ease::Linear},
                                            {delay + kTime, {0, 0, 0}, engine::Ease::OutCubic}}}};
    };
    std::vector<engine::Track> back = riseIn("FTitleBlock", 0, 10);
    for (auto& t : riseIn("FChoices", 0.06f, 14)) back.push_back(std::move(t));
    anim.AddState("FirstBgBack", Clip(0.26f, std::move(back)));
    // The board controller decides at its start whether the first screen shows.
    ui->FirstBg->SetActive(false);
}

}  // namespace game
