#pragma once
// Small null-safe setters shared by the screen controller's files: the controller's
// members are set by the scene builder and any of them may be missing in a test scene.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/node.h"

namespace game::ui {

// A line in the developer log of `engine` (dropped when there is none).
void Diagnostic(const engine::Engine* engine, std::string_view line);
void Show(engine::Node* n, bool on);
void SetText(engine::Node* n, const std::string& text);
void Tint(engine::Node* n, engine::Color c);
// A round button's icon, working or not: its state in the theme, and the button's rim with
// it, so a button that does nothing fades as one.
void SetWorking(engine::Node* icon, bool working);
// A settings switch's icon shows its picture for on or off, and the switch its state: an
// on switch sits on a tinted plate, so on and off differ by more than a slash.
void ShowSwitch(engine::Node* icon, const engine::PictureRef& picture, bool on);
void SetPicture(engine::Node* n, const engine::PictureRef& picture);
void SetClickable(engine::Node* n, bool on);
void PlayAnim(engine::Node* n, const std::string& state);
std::string ScoreText(int32_t score);
// White or near-black, whichever reads better on `fill`.
engine::Color ReadableOn(engine::Color fill);

}  // namespace game::ui
