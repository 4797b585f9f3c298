#pragma once
// The keys' cursor on the board: a ring round one cell, moved by the arrow keys. Taking
// hold of a root or a path head presses the keys' finger (`engine::kKeyFinger`) on it, and
// while it is held every step is that finger dragged onto the neighbour, so keys lay and
// fold cells through the very path a drag takes. The next real touch hides it.
#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "engine/node.h"

namespace engine {
class Engine;
}

namespace game {

class GameManager;

class BoardCursor : public engine::Behaviour {
  public:
    // The cursor of `engine`'s board (made on first need when `make`); null when there is
    // no board.
    static BoardCursor* Of(engine::Engine& engine, bool make);

    const char* TypeName() const override { return "BoardCursor"; }
    void Update(float dt) override;

    bool shown() const { return shown_; }
    engine::Vec2 cell() const { return cell_; }
    // The keys hold a path: their finger is down on it.
    bool holding() const;

    // Shows the cursor (on the path head, else the top left root, the first time).
    void Show();
    // Hides it, letting go of a held path first.
    void Hide();
    // One step of (dx, dy), each -1, 0 or 1: the cursor moves to that neighbour or, while
    // a path is held, the finger is dragged onto it.
    void Step(int dx, int dy);
    // Space or Enter: takes hold of the cell under the cursor (a press there, released at
    // once when there is nothing to hold), or lets go.
    void Press();
    // Lifts the keys' finger (a release), if it is down.
    void LetGo();

    // Whether a finger on the board's cells would reach them now (no screen, panel or
    // cover over the board).
    static bool BoardReachable(const engine::Engine& engine);
    // Where the cursor goes from `from` by (dx, dy): the next cell of the board that way,
    // over any gaps in its shape; `from` itself when there is none.
    static engine::Vec2 NextCell(const GameManager& gm, engine::Vec2 from, int dx, int dy);
    // Where the cursor first appears: the head of the path last drawn, else the root
    // nearest the top left.
    static engine::Vec2 StartCell(const GameManager& gm);

  private:
    void Place();
    void Dispatch(int phase, engine::Vec2 cell);

    bool shown_ = false;
    bool held_ = false;
    bool dark_ = false;
    engine::Vec2 cell_{-1, -1};
    uint64_t presses_ = 0;  // the engine's finger presses when the cursor showed
    int64_t board_ = -1;    // the board the cursor's cell belongs to (BoardKey)
    engine::Node* halo_ = nullptr;
    engine::Node* ring_ = nullptr;
};

}  // namespace game
