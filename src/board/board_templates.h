#pragma once
// Scene assets of the board: the cell template, the number pictures and the finger line.
#include <cstdint>

#include "engine/node.h"
#include "engine/picture.h"

namespace game {

// The cell template `pBoardItem`: one world unit square, with every part a cell shows.
engine::Node* MakeBoardItem(engine::Node& parent);

// The picture of a count on a dot ("2" .. "10").
engine::PictureRef MakeNumberPicture(int32_t count);

// The finger line object: a capsule two units long along x at scale 1, centred.
engine::Node* MakeFingerLineObject(engine::Node& parent);

// Looks shared by the template and its tests.
namespace look {
inline constexpr float kDotSize = 0.94f;  // at scale 0.7 a big dot, at 0.44 a small one
inline constexpr float kLinkWidth = 0.18f;
inline constexpr float kShineSeconds = 0.18f;
inline constexpr float kFinishSeconds = 0.3f;
inline constexpr engine::Color kErrorColor{224, 82, 74, 255};  // #E0524A, not a board colour
inline constexpr engine::Color kNumberColor{255, 255, 255, 255};
inline constexpr engine::Color kNumberShadow{0, 0, 0, 72};
inline constexpr uint8_t kShadowAlpha = 70;
// Drawing orders; the number's own are 5 (normal) and 7 (the head being drawn).
inline constexpr int kHintOrder = 0;
inline constexpr int kHintArrowOrder = 1;
inline constexpr float kHintArrowSize = 0.42f;
inline constexpr float kHintHalo = 0.86f;
inline constexpr int kShadowOrder = 1;
inline constexpr int kLinkOrder = 2;
inline constexpr int kFingerLineOrder = 2;
inline constexpr int kDotOrder = 3;
inline constexpr int kRootOrder = 4;
inline constexpr int kErrorOrder = 8;
}  // namespace look

}  // namespace game
