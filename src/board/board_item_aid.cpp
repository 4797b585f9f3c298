// The colour-blind aid on a cell: a small symbol per path colour, white over a dark halo
// so that it reads on every path colour, on a free cell and on either theme's background.
#include <string>

#include "board/board_item.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "engine/picture.h"

namespace game {

namespace {

constexpr int kSymbolOrder = 10;     // over the dot, the number, the links and the error marks
constexpr float kOnDotSize = 0.36f;  // centred on a small dot
constexpr float kBadgeSize = 0.34f;  // in the upper left corner, beside a number
constexpr engine::Vec3 kBadgeAt{-0.29f, 0.29f, 0};
constexpr engine::Color kInk{255, 255, 255, 255};
constexpr engine::Color kHalo{30, 32, 36, 200};
// Over a hinted free cell the symbol tells the hint's colour, a little quieter.
constexpr uint8_t kHintAlpha = 210;

}  // namespace

void BoardItem::RefreshColorAid() {
    const GameManager* gm = GameManager::instance;
    const bool on = gm && gm->IsColorAidOn;
    const bool onPath = mColorType >= 1 && mColorType <= 5;
    const bool onHint = mColorType == 0 && HintColorType >= 1 && HintColorType <= 5;
    if (!on || (!onPath && !onHint) || !node) {
        if (BoardSymbol && BoardSymbol->active()) {
            BoardSymbol->SetActive(false);
            MarkChanged();
        }
        return;
    }
    const int32_t type = onPath ? mColorType : HintColorType;
    if (!BoardSymbol) {
        BoardSymbol = node->NewChild("BoardSymbol");
        BoardSymbol->AddSprite(nullptr, {kOnDotSize, kOnDotSize}, kInk, kSymbolOrder);
        BoardSymbol->NewChild("BoardSymbolHalo")
            ->AddSprite(nullptr, {kOnDotSize, kOnDotSize}, kHalo, kSymbolOrder - 1);
    }
    engine::Node* halo = BoardSymbol->children().front().get();
    const std::string name = "sym" + std::to_string(type);
    if (!BoardSymbol->sprite()->picture || BoardSymbol->sprite()->picture->text != name) {
        BoardSymbol->EditSprite()->picture = engine::Picture::MakeIcon(name);
        halo->EditSprite()->picture = engine::Picture::MakeIcon(name + "_halo");
    }
    // A number or a root marker fills the dot: the symbol moves to the corner.
    const bool badge = onPath && (mNum > 1 || IsRoot);
    const float size = badge ? kBadgeSize : kOnDotSize;
    BoardSymbol->SetPosition(badge ? kBadgeAt : engine::Vec3{0, 0, 0});
    BoardSymbol->EditSprite()->size = halo->EditSprite()->size = {size, size};
    const uint8_t alpha = onPath ? 255 : kHintAlpha;
    BoardSymbol->EditSprite()->color = engine::Color{kInk.r, kInk.g, kInk.b, alpha};
    halo->EditSprite()->color =
        engine::Color{kHalo.r, kHalo.g, kHalo.b, static_cast<uint8_t>(kHalo.a * alpha / 255)};
    BoardSymbol->SetActive(true);
    MarkChanged();
}

}  // namespace game
