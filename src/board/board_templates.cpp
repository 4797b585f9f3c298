#include "board/board_templates.h"

#include <memory>
#include <string>

#include "board/board_item.h"
#include "engine/animator.h"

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
    n->position = position;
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

std::shared_ptr<const engine::Clip> FinishClip() {
    // The whole board hops once while each dot swells and settles.
    auto clip = std::make_shared<engine::Clip>();
    clip->duration = look::kFinishSeconds;
    clip->resetAtEnd = true;
    clip->tracks.push_back({"",
                            engine::Property::Offset,
                            {
                                {0.0f, {0, 0, 0}, engine::Ease::Linear},
                                {0.11f, {0, 0.14f, 0}, engine::Ease::OutCubic},
                                {look::kFinishSeconds, {0, 0, 0}, engine::Ease::OutBack},
                            }});
    clip->tracks.push_back({"BoardColor",
                            engine::Property::Scale,
                            {
                                {0.0f, {1, 1, 1}, engine::Ease::Linear},
                                {0.11f, {1.24f, 1.24f, 1}, engine::Ease::OutCubic},
                                {0.21f, {0.94f, 0.94f, 1}, engine::Ease::InOutCubic},
                                {look::kFinishSeconds, {1, 1, 1}, engine::Ease::OutCubic},
                            }});
    return clip;
}

}  // namespace

engine::PictureRef MakeNumberPicture(int32_t count) {
    return Picture::MakeText(std::to_string(count), engine::FontStyle::Bold);
}

Node* MakeBoardItem(Node& parent) {
    static const auto circle = Picture::MakeCircle();
    static const auto shadow = Picture::MakeSoftShadow(0.55f);
    static const auto bar = Picture::MakeRoundRect(0.5f);
    // Square ends: the bars of two linked cells overlap past the shared edge, and round
    // caps there would pinch the band into a visible waist.
    static const auto linkBar = Picture::MakeRoundRect(0.0f);
    static const auto shine = ShineClip();
    static const auto finish = FinishClip();

    Node* cell = parent.NewChild("BoardItem");
    cell->hitSize = Vec2{1, 1};
    auto* item = cell->AddBehaviour<BoardItem>();
    cell->touch = item;

    const Color free{226, 226, 226, 255};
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
    item->BoardColor->scale = Vec3{0.44f, 0.44f, 1};
    item->BoardShadow = Part(
        *item->BoardColor, "BoardShadow", shadow, {look::kDotSize * 1.3f, look::kDotSize * 1.3f},
        Color{120, 120, 120, look::kShadowAlpha}, look::kShadowOrder, {0, -0.09f, 0});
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
    return cell;
}

Node* MakeFingerLineObject(Node& parent) {
    Node* line = parent.NewChild("FingerLine");
    line->AddSprite(Picture::MakeRoundRect(0.5f), Vec2{2, 1}, Color{226, 226, 226, 255},
                    look::kFingerLineOrder);
    line->SetActive(false);
    return line;
}

}  // namespace game
