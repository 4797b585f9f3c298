#pragma once
// Touch routing: queued input, the hit test, the gesture that the press's receiver owns,
// its hand-over to an enclosing scrolling list, and the one-finger rule.
#include <cstdint>
#include <deque>
#include <memory>

#include "engine/change_sink.h"
#include "engine/layout.h"
#include "engine/math.h"
#include "engine/viewport.h"

namespace engine {

class Node;
class TouchReceiver;

enum class TouchPhase { Down, Move, Up };
struct InputEvent {
    TouchPhase phase;
    Vec2 screen;  // pixels
    int fingerId = 0;
};

// Who took a press (null: nobody, or a blocker) and which button a click went to.
struct TouchRoute {
    enum class Kind { Press, Click } kind;
    const Node* node;
    Vec2 screen;
};

// What the router reads of the scene it routes touches into.
class TouchSource {
  public:
    // The canvas as laid out now (after every change marked so far).
    virtual const Layout& CanvasLayout() const = 0;
    virtual Viewport CurrentViewport() const = 0;
    virtual const Node& WorldOfTouches() const = 0;
    // Told each press as it is routed (the touch audit).
    virtual void Routed(const TouchRoute& route) const = 0;

  protected:
    ~TouchSource() = default;
};

class InputRouter {
  public:
    InputRouter(ChangeSink& changes, const TouchSource& source)
        : changes_(changes), source_(source) {}

    void Push(const InputEvent& e) { queue_.push_back(e); }
    bool queued() const { return !queue_.empty(); }
    // Delivers the queued events, each on its own, in the order they came.
    void DeliverQueued();
    void Dispatch(const InputEvent& e);

    // The node a press at `p` would go to (a button, list or touch receiver; null for
    // nobody or a blocker), and the list around it that may take the gesture over.
    Node* HitTest(Vec2 p, Node** scrollOwner) const;

    // Presses by a real finger (not the keys' finger) so far, taken or not.
    uint64_t fingerPresses() const { return fingerPresses_; }
    // Whether the keys' finger is down (a path held by keys).
    bool keyFingerDown() const;

  private:
    ChangeSink& changes_;
    const TouchSource& source_;
    std::deque<InputEvent> queue_;
    uint64_t fingerPresses_ = 0;

    // The gesture in progress: the receiver chosen at the press owns it.
    struct Gesture {
        std::weak_ptr<Node> owner;
        TouchReceiver* receiver = nullptr;
        std::weak_ptr<Node> scrollNode;  // enclosing list that may take the gesture over
        Vec2 downAt;
        bool handedToScroll = false;
        int fingerId = -1;
        bool active = false;
    } gesture_;
};

}  // namespace engine
