#pragma once
// Style roles and the table a theme is: every drawn part of a screen says what it is (a
// role, in a state) and which of the role's tokens it wears; the engine a screen belongs
// to holds the table in use and paints each tagged part from it. A second theme is a
// second table, so nothing is ever recoloured by guessing from a part's colour.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/math.h"

namespace engine {

class Node;

enum class Role : uint8_t {
    None,         // not styled: the part keeps the colour it was given
    Surface,      // behind a screen (and around the portrait column)
    Card,         // a raised panel: its fill, its hairline, its soft shadow
    Primary,      // the one leading button: its fill and its text
    Secondary,    // a plain button beside it
    RoundButton,  // an icon button's disc, its hairline and its icon (the text token)
    Tile,         // a level button's face
    Title,        // text: titles and labels on a surface
    Body,         // text: running text
    Caption,      // text: secondary, smaller
    Error,        // text: the invalid-move message
    EmptyDot,     // a free cell of the board
    Overlay,      // a veil the surface's colour, at the part's own alpha (a board arriving)
    Scrim,        // the dim over what lies beneath a prompt or a poster
    Track,        // the empty part of a progress bar
    Switch,       // a settings switch: its icon (text token) and its on-state plate (fill)
    kCount
};

enum class State : uint8_t { Normal, Pressed, Disabled, Selected, kCount };

// Which token of the role a part wears.
enum class Token : uint8_t { Fill, Rim, Shadow, Text };

struct Swatch {
    Color fill{255, 255, 255, 255};
    Color rim{0, 0, 0, 0};
    Color shadow{0, 0, 0, 0};
    Color text{0, 0, 0, 255};

    Color Get(Token t) const {
        return t == Token::Fill ? fill : t == Token::Rim ? rim : t == Token::Shadow ? shadow : text;
    }
};

// A part's tag: its role, its state, the token it wears.
struct Style {
    Role role = Role::None;
    State state = State::Normal;
    Token token = Token::Fill;
};

class StyleTable {
  public:
    explicit StyleTable(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool dark = false;  // for what reads the theme as a switch (the board's own look)

    // Sets a role's swatch for every state; states set after it override theirs.
    StyleTable& Set(Role role, const Swatch& s);
    StyleTable& Set(Role role, State state, const Swatch& s);
    // A state without a swatch of its own wears the normal one.
    const Swatch& At(Role role, State state = State::Normal) const;
    Color Get(const Style& s) const { return At(s.role, s.state).Get(s.token); }

  private:
    static constexpr size_t kRoles = static_cast<size_t>(Role::kCount);
    static constexpr size_t kStates = static_cast<size_t>(State::kCount);
    std::string name_;
    std::array<std::array<Swatch, kStates>, kRoles> swatches_{};
    std::array<std::array<bool, kStates>, kRoles> set_{};
};

// Paints a tagged part from `table`: a sprite wears the token as its colour, else a label
// as its text colour. Fades are the node's own alpha and are left alone.
void Paint(Node& n, const StyleTable& table);

}  // namespace engine
