// The colour-blind aid on a cell: a symbol per path colour inside the dot, white over a dark
// halo so that it reads on every path colour and on a hinted free cell, or a darker shade of
// the dot under a number.
#include <string>

#include "board/board_item.h"
#include "board/board_templates.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "engine/picture.h"

namespace game {

namespace {

constexpr int kSymbolOrder = 10;  // over the dot, the number, the links and the error marks
// Under a number or a root's ring (over the dot and the number's shadow, under the number).
constexpr int kUnderOrder = 4;
constexpr engine::Color kInk{255, 255, 255, 255};
constexpr engine::Color kHalo{30, 32, 36, 200};
// A symbol under a number: the dot's colour taken darker in the symbol's shape.
constexpr engine::Color kUnderInk{0, 0, 0, 140};
// Over a hinted free cell the symbol tells the hint's colour, a little quieter.
constexpr uint8_t kHintAlpha = 210;

}  // namespace

float BoardItem::DotScale() const {
    if (mNum > 1) return kBigDot;
    const GameManager* gm = GameManager::instance;
    const bool symbol = gm && gm->IsColorAidOn &&
                        ((mColorType >= 1 && mColorType <= 5) ||
                         (mColorType == 0 && HintColorType >= 1 && HintColorType <= 5));
    return symbol ? kAidDot : kSmallDot;
}

void BoardItem::RefreshColorAid() {
    const GameManager* gm = GameManager::instance;
    const bool on = gm && gm->IsColorAidOn;
    const bool onPath = mColorType >= 1 && mColorType <= 5;
    const bool onHint = mColorType == 0 && HintColorType >= 1 && HintColorType <= 5;
    const float scale = DotScale();
    if (BoardColor) BoardColor->SetScale(engine::Vec3{scale, scale, 1});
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
        BoardSymbol->AddSprite(nullptr, {1, 1}, kInk, kSymbolOrder);
        BoardSymbol->NewChild("BoardSymbolHalo")
            ->AddSprite(nullptr, {1, 1}, kHalo, kSymbolOrder - 1);
    }
    engine::Node* halo = BoardSymbol->children().front().get();
    const std::string name = "sym" + std::to_string(type);
    if (!BoardSymbol->sprite()->picture || BoardSymbol->sprite()->picture->text != name) {
        BoardSymbol->EditSprite()->picture = engine::Picture::MakeIcon(name);
        halo->EditSprite()->picture = engine::Picture::MakeIcon(name + "_halo");
    }
    // The symbol is as large as the dot and stays inside it (its halo too): on a plain dot
    // it is white over a dark halo; a number or a root's ring keeps the middle, so there the
    // symbol lies under it, a darker shade of the dot in its shape.
    const bool under = onPath && (mNum > 1 || IsRoot);
    const float size = look::kDotSize * scale;
    BoardSymbol->SetPosition(engine::Vec3{0, 0, 0});
    BoardSymbol->EditSprite()->size = halo->EditSprite()->size = {size, size};
    BoardSymbol->EditSprite()->order = under ? kUnderOrder : kSymbolOrder;
    const uint8_t alpha = onPath ? 255 : kHintAlpha;
    BoardSymbol->EditSprite()->color =
        under ? kUnderInk : engine::Color{kInk.r, kInk.g, kInk.b, alpha};
    halo->EditSprite()->color =
        engine::Color{kHalo.r, kHalo.g, kHalo.b, static_cast<uint8_t>(kHalo.a * alpha / 255)};
    halo->SetActive(!under);
    BoardSymbol->SetActive(true);
    MarkChanged();
}

}  // namespace game
