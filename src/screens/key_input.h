#pragma once
// The game's one entry for keys, from the window and the script driver alike.
//
//   Tab, Shift+Tab      the focus ring through the top screen's controls (and the board)
//   Enter, Space        press the focused control; on the board take hold or let go
//   arrows              the board's cursor, or a held path's head; the rating prompt's
//                       stars; elsewhere the focus, as Tab and Shift+Tab
//   Shift + two arrows  a diagonal step (Shift+Up then Shift+Left: up and to the left)
//   Escape              lets go of a held path, else shuts a settings panel, else back
//   Ctrl+Z              undo
#include <string>

#include "engine/key_press.h"

namespace engine {
class Engine;
}

namespace game {

void HandleKey(engine::Engine& engine, const engine::KeyPress& key);

// Where the keys' focus is, as the dump gives it: {"cell":[x,y]} for the board's cursor,
// {"control":"NAME"} for the ring's control, or null.
std::string FocusJson(engine::Engine& engine);

// The top screen as a page's accessibility layer shows it:
// {"controls":["LABEL",...],"lines":["TEXT",...]}: the stops of the focus order, each
// with a spoken label ("Board" for the board), and what a sighted player sees now, one
// line a thing (the cursor's cell, the path being drawn, a conflict, the error text,
// "Solved!", the score, a rules page, the rating prompt, the tutorial's text).
std::string AccessJson(engine::Engine& engine);
// Presses the stop `index` of that list as Tab onto it and Enter would (the board: its
// cursor appears). False when there is no such stop.
bool PressStop(engine::Engine& engine, int index);

}  // namespace game
