#pragma once
// A key as the game gets it from a window or a script: which key, and whether Shift was
// held. The display turns device keys into these; the game decides what each one does.
namespace engine {

enum class KeyCode {
    Escape,  // Escape, a phone's back key
    Undo,    // Ctrl+Z, Cmd+Z
    Up,
    Down,
    Left,
    Right,
    Enter,
    Space,
    Tab,
};

struct KeyPress {
    KeyCode code = KeyCode::Escape;
    bool shift = false;
};

// Touches the keys make for the player (a key's press on a control, a held path) come
// from this finger, so the engine can tell them from a real finger's.
inline constexpr int kKeyFinger = 1000;

}  // namespace engine
