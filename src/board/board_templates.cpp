#include "board/board_templates.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "board/board_item.h"
#include "content/look.h"
#include "engine/animator.h"
#include "engine/engine.h"

namespace game {

using engine::Color;
using engine::Node;
using engine::Picture;
using engine::Vec2;
using engine::Vec3;

namespace {

Node* Part(Node& parent, const std::string& name, engine::PictureRef picture, Vec2 size,
           Color color, int order, Vec3 position = {0, 0, 0}) {
    Node* n = parent.NewChild(name);
    n->SetPosition(position);
    n->AddSprite(std::move(picture), size, color, order);
    return n;
}

std::shared_ptr<const engine::Clip> ShineClip() {
    // A quick pop: out fast, settle back.
    auto clip = std::make_shared<engine::Clip>();
    clip->duration = look::kShineSeconds;
    clip->resetAtEnd = true;
    const std::vector<engine::Key> pop = {
        {0.0f, {1, 1, 1}, engine::Ease::Linear},
        {0.06f, {1.18f, 1.18f, 1}, engine::Ease::OutCubic},
        {look::kShineSeconds, {1, 1, 1}, engine::Ease::OutCubic},
    };
    clip->tracks.push_back({"BoardColor", engine::Property::Scale, pop});
    clip->tracks.push_back({"BoardNum", engine::Property::Scale, pop});
    return clip;
}

std::shared_ptr<const engine::Clip> PressClip() {
    // The pressed dot lifts at once and settles a little larger than at rest; its ring
    // stays on while the finger is down.
    auto clip = std::make_shared<engine::Clip>();
    clip->duration = look::kPressSeconds;
    clip->resetAtEnd = true;
    clip->tracks.push_back({"BoardColor",
                            engine::Property::Scale,
                            {
                                {0.0f, {1.12f, 1.12f, 1}, engine::Ease::Linear},
                                {0.07f, {1.2f, 1.2f, 1}, engine::Ease::OutCubic},
                                {look::kPressSeconds, {1, 1, 1}, engine::Ease::InOutCubic},
                            }});
    clip->tracks.push_back({"BoardColor/BoardPress",
                            engine::Property::Scale,
                            {
                                {0.0f, {0.8f, 0.8f, 1}, engine::Ease::Linear},
                                {0.1f, {1, 1, 1}, engine::Ease::OutCubic},
                            }});
    return clip;
}

// One cell's part of the finish wave, `delay` seconds after the solving move: its dot
// swells and settles while a glow in its own colour flares and fades. The clip holds its
// last pose (rest everywhere, the glow faded out), so the solved board stays calm.
std::shared_ptr<const engine::Clip> MakeFinishClip(float delay) {
    auto clip = std::make_shared<engine::Clip>();
    const float d = delay;
    clip->duration = d + look::kFinishSeconds;
    clip->resetAtEnd = false;
    clip->tracks.push_back({"BoardColor",
                            engine::Property::Scale,
                            {
                                {0.0f, {1, 1, 1}, engine::Ease::Linear},
                                {d, {1, 1, 1}, engine::Ease::Linear},
                                {d + 0.09f, {1.34f, 1.34f, 1}, engine::Ease::OutCubic},
                                {d + 0.2f, {0.95f, 0.95f, 1}, engine::Ease::InOutCubic},
                                {d + 0.3f, {1, 1, 1}, engine::Ease::OutCubic},
                            }});
    clip->tracks.push_back({"BoardNum",
                            engine::Property::Scale,
                            {
                                {0.0f, {1, 1, 1}, engine::Ease::Linear},
                                {d, {1, 1, 1}, engine::Ease::Linear},
                                {d + 0.09f, {1.2f, 1.2f, 1}, engine::Ease::OutCubic},
                                {d + 0.3f, {1, 1, 1}, engine::Ease::OutCubic},
                            }});
    clip->tracks.push_back({"BoardColor/BoardGlow",
                            engine::Property::Alpha,
                            {
                                {0.0f, {0, 0, 0}, engine::Ease::Linear},
                                {d, {0, 0, 0}, engine::Ease::Linear},
                                {d + 0.08f, {1, 0, 0}, engine::Ease::OutCubic},
                                {d + look::kFinishSeconds, {0, 0, 0}, engine::Ease::InOutCubic},
                            }});
    return clip;
}

}  // namespace

std::shared_ptr<const engine::Clip> FinishClipFor(float delay) {
    // Delays come in whole frames of a 120 Hz display, so a board shares a few clips.
    static std::map<int, std::shared_ptr<const engine::Clip>> clips;
    const int frames = std::clamp(static_cast<int>(std::lround(delay * 120.0f)), 0, 120);
    auto& clip = clips[frames];
    if (!clip) clip = MakeFinishClip(static_cast<float>(frames) / 120.0f);
    return clip;
}

engine::PictureRef MakeNumberPicture(int32_t count) {
    return Picture::MakeText(std::to_string(count), engine::FontStyle::Bold);
}

Node* MakeBoardItem(Node& parent) {
    static const auto circle = Picture::MakeCircle();
    static const auto freeRing = Picture::MakeRing(look::kFreeEdgeThickness);
    static const auto shadow = Picture::MakeSoftShadow(0.55f);
    static const auto bar = Picture::MakeRoundRect(0.5f);
    // Square ends: the bars of two linked cells overlap past the shared edge, and round
    // caps there would pinch the band into a visible waist.
    static const auto linkBar = Picture::MakeRoundRect(0.0f);
    static const auto ring = Picture::MakeRing(0.16f);
    static const auto shine = ShineClip();
    static const auto press = PressClip();
    static const auto finish = FinishClipFor(0);

    Node* cell = parent.NewChild("BoardItem");
    cell->SetHitSize(Vec2{1, 1});
    auto* item = cell->AddBehaviour<BoardItem>();
    cell->AddTouchReceiver(item);

    const Color free = content::theme::kBoardColors[0];
    // The hint overlay: a faint halo round the dot, with a chevron on the edge towards
    // the trail's next cell, so a trail reads as a way to go and never as a laid path
    // (solid dots joined by solid bars).
    item->BoardHint = Part(*cell, "BoardHint", circle, {look::kHintHalo, look::kHintHalo},
                           Color{226, 226, 226, 0}, look::kHintOrder);
    item->BoardHint->SetActive(false);
    // Drawn under the link bars: where a laid path follows the trail, the path covers it.
    static const auto chevron = Picture::MakeIcon("back");
    item->BoardHintArrow = Part(*item->BoardHint, "BoardHintArrow", chevron,
                                {look::kHintArrowSize, look::kHintArrowSize},
                                Color{226, 226, 226, 0}, look::kHintArrowOrder);
    item->BoardHintArrow->SetActive(false);
    static const auto hintRing = Picture::MakeRing(look::kHintRingThickness);
    item->BoardHintRing = Part(*item->BoardHint, "BoardHintRing", hintRing,
                               {look::kHintRingSize, look::kHintRingSize}, Color{226, 226, 226, 0},
                               look::kHintRingOrder);

    // Link bars run from the centre to a little past the edge, so that the bars of two
    // linked cells overlap into one unbroken band.
    const float len = 0.56f;
    const float mid = len * 0.5f;
    item->ConnectUp = Part(*cell, "ConnectUp", linkBar, {look::kLinkWidth, len}, free,
                           look::kLinkOrder, {0, mid, 0});
    item->ConnectDown = Part(*cell, "ConnectDown", linkBar, {look::kLinkWidth, len}, free,
                             look::kLinkOrder, {0, -mid, 0});
    item->ConnectLeft = Part(*cell, "ConnectLeft", linkBar, {len, look::kLinkWidth}, free,
                             look::kLinkOrder, {-mid, 0, 0});
    item->ConnectRight = Part(*cell, "ConnectRight", linkBar, {len, look::kLinkWidth}, free,
                              look::kLinkOrder, {mid, 0, 0});
    for (Node* link : {item->ConnectUp, item->ConnectDown, item->ConnectLeft, item->ConnectRight})
        link->SetActive(false);

    // The dot carries its shadow and the root marker, so both follow its size and its pop.
    item->BoardColor =
        Part(*cell, "BoardColor", circle, {look::kDotSize, look::kDotSize}, free, look::kDotOrder);
    item->BoardColor->SetScale(Vec3{0.44f, 0.44f, 1});
    item->BoardShadow = Part(*item->BoardColor, "BoardShadow", shadow,
                             {look::kDotSize * 1.3f, look::kDotSize * 1.3f}, look::kFreeShadowColor,
                             look::kShadowOrder, {0, -0.09f, 0});
    // The finish glow and the press ring sit under the dot and follow its size; both are
    // shown only when they are wanted.
    item->BoardGlow = Part(*item->BoardColor, "BoardGlow", shadow,
                           {look::kDotSize * look::kGlowScale, look::kDotSize * look::kGlowScale},
                           free, look::kShadowOrder);
    item->BoardGlow->SetActive(false);
    item->BoardPress =
        Part(*item->BoardColor, "BoardPress", ring,
             {look::kDotSize * look::kPressRingScale, look::kDotSize * look::kPressRingScale}, free,
             look::kShadowOrder);
    item->BoardPress->SetActive(false);
    item->BoardFreeEdge =
        Part(*item->BoardColor, "BoardFreeEdge", freeRing, {look::kDotSize, look::kDotSize},
             look::kFreeEdgeColor, look::kDotOrder);
    item->BoardRoot = Part(*item->BoardColor, "BoardRoot", circle, {0.3f, 0.3f},
                           Color{255, 255, 255, 240}, look::kRootOrder);
    item->BoardRoot->SetActive(false);

    item->BoardNum = Part(*cell, "BoardNum", nullptr, {0.62f, 0.34f}, look::kNumberColor,
                          BoardItem::kNumLayerLow);
    Part(*item->BoardNum, "BoardNumShadow", nullptr, {0.62f, 0.34f}, look::kNumberShadow,
         BoardItem::kNumLayerLow - 1, {0.012f, -0.022f, 0});
    item->BoardNum->SetActive(false);

    item->ErrorUp = Part(*cell, "ErrorUp", bar, {0.46f, 0.085f}, look::kErrorColor,
                         look::kErrorOrder, {0, 0.5f, 0});
    item->ErrorRight = Part(*cell, "ErrorRight", bar, {0.085f, 0.46f}, look::kErrorColor,
                            look::kErrorOrder, {0.5f, 0, 0});
    item->ErrorUp->SetActive(false);
    item->ErrorRight->SetActive(false);

    auto& animator = cell->AddAnimator();
    animator.AddState("BoardItemShine", shine);
    animator.AddState("BoardItemFinish", finish);
    animator.AddState("BoardItemPress", press);
    return cell;
}

Node* MakeFingerLineObject(Node& parent) {
    Node* line = parent.NewChild("FingerLine");
    line->AddSprite(Picture::MakeRoundRect(0.5f), Vec2{2, 1}, content::theme::kBoardColors[0],
                    look::kFingerLineOrder);
    line->SetActive(false);
    return line;
}

}  // namespace game
