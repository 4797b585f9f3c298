#include "screens/init_scene.h"

#include <memory>

#include "content/look.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "screens/access_prefs.h"
#include "screens/init.h"
#include "screens/style_tables.h"

namespace game {

namespace {

// Layout of the title, in design units from the screen's centre.
constexpr float kTitleSize = 44;
constexpr float kTitleRise = -28;  // the title sits a little above the middle
constexpr float kLogoGap = 44;     // from the title's centre down to the dots' centres
constexpr float kLogoDot = 14;
constexpr float kLogoPitch = 24;

constexpr engine::Color kBackground = content::theme::kBackground;
constexpr engine::Color kTitleColour{52, 54, 58, 255};

std::shared_ptr<engine::Clip> Fade(float from, float to, float rise, float seconds,
                                   engine::Ease ease) {
    auto clip = std::make_shared<engine::Clip>();
    clip->duration = seconds;
    clip->resetAtEnd = false;
    clip->tracks.push_back(engine::Track{
        "", engine::Property::Alpha, {{0, {from, 0, 0}, ease}, {seconds, {to, 0, 0}, ease}}});
    clip->tracks.push_back(engine::Track{
        "", engine::Property::Offset, {{0, {0, rise, 0}, ease}, {seconds, {0, 0, 0}, ease}}});
    return clip;
}

}  // namespace

void BuildInitScene(engine::Engine& engine) {
    theme::Apply(&engine, false);
    engine::Node* root = engine.canvasRoot().NewChild("Init");
    root->EditRect() = engine::RectLayout::Fill();

    engine::Node* title = root->NewChild("GameName");
    title->member = "GameName";
    title->EditRect().offset = {0, kTitleRise};
    title->EditRect().size = {320, kTitleSize * 1.4f};
    title->AddLabel("Tessadot", kTitleSize, engine::FontStyle::Bold, kTitleColour);

    // The five path colours of the board, as the game's small signature.
    for (int i = 0; i < 5; ++i) {
        engine::Node* dot = title->NewChild("LogoDot" + std::to_string(i));
        dot->EditRect().offset = {(static_cast<float>(i) - 2.0f) * kLogoPitch, kLogoGap};
        dot->EditRect().size = {kLogoDot, kLogoDot};
        dot->AddSprite(engine::Picture::MakeCircle(), {1, 1}, content::theme::kBoardColors[i + 1],
                       0);
    }

    // Arrives soft and quick; leaves a little slower, lifting as it fades.
    engine::Animator& anim = title->AddAnimator();
    anim.AddState("GameNameShow", Fade(0, 1, 10, 0.3f, engine::Ease::OutCubic));
    auto hide = std::make_shared<engine::Clip>();
    hide->duration = 0.4f;
    hide->resetAtEnd = false;
    hide->tracks.push_back(engine::Track{
        "",
        engine::Property::Alpha,
        {{0, {1, 0, 0}, engine::Ease::InCubic}, {0.4f, {0, 0, 0}, engine::Ease::InCubic}}});
    hide->tracks.push_back(engine::Track{
        "",
        engine::Property::Offset,
        {{0, {0, 0, 0}, engine::Ease::InCubic}, {0.4f, {0, -8, 0}, engine::Ease::InCubic}}});
    anim.AddState("GameNameHide", hide);

    Init* init = root->AddBehaviour<Init>();
    init->GameName = title;
    // A dark-theme player sees the title dark from the first frame.
    access::ApplyStoredLook(engine);
    engine.AwakePending();
}

}  // namespace game
