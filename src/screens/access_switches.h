#pragma once
// The four extra switches of both settings panels (colour-blind aid, vibration, dark
// theme, reduced motion), laid out in the panels' two-column grid under sound and music.
#include <string>

#include "engine/node.h"

namespace game {

class UiManager;

namespace scene {

// The settings panels' card: one row of six round switches, each with a caption under it
// (sound, music, vibration, dark theme, symbols, motion). A strip across the column just
// below the top bar, 16 units in from its edges, so that the open panel leaves the board
// free to see and press. The two longest captions ("Vibration", "Symbols") are kept apart.
inline constexpr int kSwitchCount = 6;
inline constexpr float kSwitchPad = 4;  // the card's inner margin at either end
inline constexpr engine::Vec2 kSwitchPanel{328, 80};
inline constexpr float kSwitchPitch = (kSwitchPanel.x - 2 * kSwitchPad) / kSwitchCount;
inline constexpr float kSwitchRise = -9;         // the switch's centre above the card's
inline constexpr float kSwitchCaptionDrop = 33;  // caption centre below the switch's
// Where switch `column` (0..5) sits on the card, from its centre.
inline constexpr engine::Vec2 SwitchAt(int column) {
    return {(static_cast<float>(column) - 0.5f * (kSwitchCount - 1)) * kSwitchPitch, kSwitchRise};
}
inline constexpr int kSoundColumn = 0, kMusicColumn = 1, kVibrateColumn = 2, kDarkColumn = 3,
                     kColorAidColumn = 4, kReducedMotionColumn = 5;

// The drawn plate of a switch inside its touch rect; an on switch's plate is tinted. The
// touch rects stay 48 units or more and never overlap.
inline constexpr float kSwitchFace = 46;
inline constexpr float kSwitchTouch = 52;
static_assert(kSwitchTouch >= 48 && kSwitchTouch <= kSwitchPitch);
// Gives a switch (its face and its icon) the switch role's looks and size.
void StyleSwitch(engine::Node* face, engine::Node* icon);

// A caption under switch `column`.
engine::Node* SwitchCaption(engine::Node* card, const std::string& name, int column,
                            const std::string& text);

// Adds the four switches to `card`; `prefix` is "F" on the first screen's panel.
void AddAccessSwitches(UiManager* ui, engine::Node* card, bool firstScreen);

}  // namespace scene
}  // namespace game
