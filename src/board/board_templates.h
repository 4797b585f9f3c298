#pragma once
// Scene assets of the board: the cell template, the number pictures and the finger line.
#include <cstdint>
#include <memory>

#include "engine/animator.h"
#include "engine/node.h"
#include "engine/picture.h"

namespace game {

// The cell template `pBoardItem`: one world unit square, with every part a cell shows.
engine::Node* MakeBoardItem(engine::Node& parent);

// The finish clip of a cell whose part of the wave starts `delay` seconds after the
// solving move (0 to 1 s).
std::shared_ptr<const engine::Clip> FinishClipFor(float delay);

// The picture of a count on a dot ("2" .. "10").
engine::PictureRef MakeNumberPicture(int32_t count);

// The finger line object: a capsule two units long along x at scale 1, centred.
engine::Node* MakeFingerLineObject(engine::Node& parent);

// Looks shared by the template and its tests.
namespace look {
inline constexpr float kDotSize = 0.94f;  // at scale 0.7 a big dot, at 0.44 a small one
inline constexpr float kLinkWidth = 0.18f;
inline constexpr float kShineSeconds = 0.18f;
// One cell's part of the finish; the wave along a path adds at most kFinishWaveSeconds, so
// the whole board has settled a little before 0.6 s, when the score or the way on arrives.
inline constexpr float kFinishSeconds = 0.42f;
inline constexpr float kFinishWaveSeconds = 0.14f;
inline constexpr float kFinishWaveStep = 0.04f;  // per cell along a path, at most
inline constexpr float kPressSeconds = 0.2f;
inline constexpr float kGlowScale = 2.0f;        // the glow's size against the dot's
inline constexpr float kPressRingScale = 1.42f;  // the press ring's, just outside the dot
inline constexpr uint8_t kGlowAlpha = 150;
inline constexpr uint8_t kPressRingAlpha = 210;
inline constexpr engine::Color kErrorColor{224, 82, 74, 255};  // #E0524A, not a board colour
inline constexpr engine::Color kNumberColor{255, 255, 255, 255};
inline constexpr engine::Color kNumberShadow{0, 0, 0, 72};
inline constexpr uint8_t kShadowAlpha = 70;
// A free dot's shadow: neutral, so that it says nothing of a path.
inline constexpr engine::Color kFreeShadowColor{120, 120, 120, kShadowAlpha};
// A free dot (#E2E2E2) is 1.2:1 on the background; while a cell is free its dot wears a rim
// that darkens whatever the dot shows (grey, or a hint's tint) to 3.6:1 against it.
inline constexpr engine::Color kFreeEdgeColor{0, 0, 0, 110};
inline constexpr float kFreeEdgeThickness = 0.1f;  // of the dot's radius
// Drawing orders; the number's own are 5 (normal) and 7 (the head being drawn).
inline constexpr int kHintOrder = 0;
inline constexpr int kHintArrowOrder = 1;
inline constexpr float kHintArrowSize = 0.56f;
inline constexpr float kHintHalo = 0.9f;
// Under the dot, a hair inside a small dot's edge even while the finish shrinks it a
// little, so an opaque (laid) dot always hides it and a free one shows it through its
// pale tint.
inline constexpr int kHintRingOrder = 2;
inline constexpr float kHintRingSize = 0.38f;
inline constexpr float kHintRingThickness = 0.24f;
inline constexpr int kShadowOrder = 1;
inline constexpr int kLinkOrder = 2;
inline constexpr int kFingerLineOrder = 2;
inline constexpr int kDotOrder = 3;
inline constexpr int kRootOrder = 5;  // over an aid symbol under it (a count never shows with it)
inline constexpr int kErrorOrder = 8;
}  // namespace look

}  // namespace game
