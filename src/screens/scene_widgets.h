#pragma once
// The building blocks of the game scene's screens: the shared layout numbers and house
// colours, and the widgets (text, cards, pills, bar buttons, full-screen panels, clips)
// every screen builder composes. Screen-specific numbers stay in that screen's file.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/look.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/picture.h"

namespace game::scene {

using engine::Color;
using engine::Node;
using engine::Picture;
using engine::Vec2;
using engine::Vec3;

// ---- layout, in design units (360 wide; the height follows the window) --------------------
inline constexpr float kColumn = 360;     // the bars and panels keep to a phone-wide column
inline constexpr float kTopBarY = 44;     // centre of the top bar, from the top edge
inline constexpr float kBottomBarY = 56;  // centre of the bottom bar, from the bottom edge
inline constexpr float kBarHeight = 64;
inline constexpr float kBarButton = 52;  // the visible disc; the touch rect is larger
inline constexpr float kBarTouch = 56;
inline constexpr float kBarIcon = 28;
inline constexpr float kBarEdge = 16 + kBarTouch / 2;  // side buttons' centres from the edge
inline constexpr Vec2 kPill{176, 56};
// The game screen's rows, top to bottom: top bar, score, board, message row, bottom bar.
// The board is fitted between the score and the message row, so the error text and the
// "Solved!" badge, which live in the message row, never touch the board or a bar.
inline constexpr float kScoreY = 96;  // centre of the score, from the top edge
inline constexpr float kScoreHeight = 30;
inline constexpr float kRowGap = 6;
inline constexpr float kMessageRowHeight = 48;
// Centre of the message row, from the bottom edge.
inline constexpr float kMessageRowY =
    kBottomBarY + kBarHeight * 0.5f + kRowGap + kMessageRowHeight * 0.5f;
// The "Solved!" badge in the message row: a disc, the word, and "+N" after a first pass.
inline constexpr Vec2 kSolvedBadge{136, 44};
inline constexpr float kSolvedDisc = 28;
inline constexpr float kSolvedTxtLeft = 8 + kSolvedDisc + 8;
inline constexpr float kSolvedGainLeft = kSolvedTxtLeft + 63 + 8;  // "Solved!" at 18 is 63 wide
inline constexpr float kSolvedBadgeEnd = 16;
// The band the board may fill, in design units from the top and from the bottom edge.
inline constexpr float kBoardBandTop = kScoreY + kScoreHeight * 0.5f + kRowGap;
inline constexpr float kBoardBandBottom = kMessageRowY + kMessageRowHeight * 0.5f + kRowGap;

// ---- colours ----------------------------------------------------------------------------------
inline constexpr Color kBackground = content::theme::kBackground;
inline constexpr Color kPanel{255, 255, 255, 255};
inline constexpr Color kShadow{0, 0, 0, 30};
inline constexpr Color kText{52, 54, 58, 255};
inline constexpr Color kCaption{96, 98, 102, 255};
inline constexpr Color kErrorRed{190, 58, 58, 255};  // 5:1 on the background
inline constexpr Color kDim{0, 0, 0, 128};
inline constexpr Color kChromePill{52, 54, 58, 255};
inline constexpr Color kOnChrome{255, 255, 255, 255};
// White on the background is 1.08:1, so a white control carries a hairline: 3.2:1 against
// the background. One design unit is 1.5 px in the smallest window, so the line stays whole.
inline constexpr Color kSurfaceEdge{138, 138, 136, 255};
inline constexpr float kSurfaceEdgeWidth = 1;
// A text kept in a light map colour reads through an outline in a deeper shade of it.
inline constexpr float kColorTextEdge = 0.8f;  // design units
inline constexpr float kColorTextEdgeShade = 0.5f;
// A passed level's white number and "PLAY" sit on this shade of the map's colour: the
// number's rim (its width in design units) and the caption's chip.
inline constexpr float kLevelWhiteGroundShade = 0.6f;
inline constexpr float kLevelNumEdge = 1;

Node* Child(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size);
// A node that fills its parent at any window shape.
Node* Filling(Node* parent, const std::string& name);
// The canvas size, in design units, of the engine whose tree holds `n` (none: zero).
Vec2 CanvasSizeOf(const Node* n);
Node* Member(Node* n, const std::string& member);
// A part wears `token` of `role` in the theme in use (see style_tables.h).
void Styled(Node* n, engine::Role role, engine::Token token,
            engine::State state = engine::State::Normal);
// Text in a fixed colour (a map's colour), or in a role's text colour.
Node* Text(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
           const std::string& text, float textSize, engine::FontStyle font, Color color);
Node* Text(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
           const std::string& text, float textSize, engine::FontStyle font, engine::Role role);
// A full-screen panel: it stretches to its parent (the canvas), whatever the window's shape.
Node* FullScreen(Node* parent, const std::string& name, engine::Role fill);

std::shared_ptr<engine::Clip> Clip(float duration, std::vector<engine::Track> tracks);
engine::Track Fade(float from, float to, float seconds, engine::Ease ease);
engine::Track Rise(float fromY, float seconds, engine::Ease ease);
engine::Track Grow(float from, float seconds, engine::Ease ease);

// A pressable control: a drawn face (disc or pill) and a click handler by name.
Node* ButtonNode(Node* parent, const std::string& member, Vec2 anchor, Vec2 offset, Vec2 size,
                 engine::PictureRef face, Color faceColor, const std::string& handler,
                 std::function<void()> onClick);
Node* Icon(Node* button, const std::string& member, const std::string& icon, Color tint);
// A bar button: a white disc with its icon, in a touch rect a little larger than the disc.
Node* BarButton(Node* parent, const std::string& member, Vec2 anchor, Vec2 offset,
                const std::string& icon, const std::string& handler, std::function<void()> fn,
                Node** iconOut = nullptr);
// The hairline around a white disc, drawn over the disc's rim so that it shrinks with a
// press; `diameter` in design units.
Node* DiscEdge(Node* disc, float diameter);
// A rounded pill with a label; plays "NextBtnShow" to arrive.
Node* Pill(Node* parent, const std::string& member, Vec2 anchor, Vec2 offset,
           const std::string& text, Color fill, Color textColor, const std::string& handler,
           std::function<void()> fn, Node** textOut = nullptr);
// A pill in a role's look: its fill and its text colour.
Node* Pill(Node* parent, const std::string& member, Vec2 anchor, Vec2 offset,
           const std::string& text, engine::Role role, const std::string& handler,
           std::function<void()> fn, Node** textOut = nullptr);
// A white card with a soft shadow just below it; returns the shadow, whose only child is
// the card itself.
Node* Card(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size);

}  // namespace game::scene
