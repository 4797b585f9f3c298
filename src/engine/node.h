#pragma once
// Scene objects. A node has a name, a transform, an active flag, and optional parts that
// draw it (sprite, label) or take touches (button, scrolling list, any touch receiver).
// Game classes are behaviours attached to nodes.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/picture.h"
#include "engine/style.h"

namespace engine {

class Node;
class Engine;
class Animator;

// World nodes live in the board's plane (y up, one unit per cell) and are seen through
// the camera. Canvas nodes are laid out in screen space in design units (y down).
enum class Space { World, Canvas };

enum class Align { Left, Center, Right };

// A drawn picture: a sprite in the world, an image on the canvas.
struct Sprite {
    PictureRef picture;
    Vec2 size{1, 1};  // local units covered by the picture at scale 1
    Color color{255, 255, 255, 255};
    int order = 0;  // drawing order; higher draws later (on top)
};

struct Label {
    std::string text;  // UTF-8; "\n" splits lines
    FontStyle font = FontStyle::Regular;
    float size = 16;  // the em size in local units (design units on the canvas)
    Color color{40, 40, 40, 255};
    Align align = Align::Center;
    float lineSpacing = 1.25f;
    int order = 0;
};

struct TouchEvent {
    Vec2 screen;  // pixels, origin top left
    int fingerId = 0;
};

// Anything that takes the press, drags and release of a touch that began on its node.
class TouchReceiver {
  public:
    virtual ~TouchReceiver() = default;
    virtual void OnPointerDown(const TouchEvent& e) = 0;
    virtual void OnDrag(const TouchEvent& e) = 0;
    virtual void OnPointerUp(const TouchEvent& e) = 0;
    // A scrolling list took the gesture over: forget the press without clicking.
    virtual void OnCancel() {}
};

// A clickable button: press on it, release on it, with click handling on.
class Button : public TouchReceiver {
  public:
    std::string handlerName;  // the name of the click handler ("ClickNextBtn")
    std::function<void()> onClick;
    bool interactable = true;
    bool pressed = false;

    void OnPointerDown(const TouchEvent& e) override;
    void OnDrag(const TouchEvent& e) override;
    void OnPointerUp(const TouchEvent& e) override;
    void OnCancel() override { pressed = false; }

    Node* node = nullptr;

  private:
    // Whether a screen point lies on the button's rect as it is drawn now.
    bool Under(Vec2 screen) const;
};

// A vertical list that follows the finger with inertia. Its content node holds the
// entries, laid out top to bottom by the scene; `contentHeight` is their extent.
class ScrollList : public TouchReceiver {
  public:
    Node* content = nullptr;
    float contentHeight = 0;
    float offset = 0;    // units scrolled down from the top
    float velocity = 0;  // units per second, decays after release

    void OnPointerDown(const TouchEvent& e) override;
    void OnDrag(const TouchEvent& e) override;
    void OnPointerUp(const TouchEvent& e) override;

    float MaxOffset() const;
    void Update(float dt);
    // Scroll so that `entry` (a descendant of the content) is fully in view.
    void ScrollIntoView(Node* entry);

    Node* node = nullptr;

  private:
    float lastY_ = 0;
    double lastTime_ = 0;
    bool dragging_ = false;
};

// The lifecycle the game assumes: created (Awake), started before the first frame,
// updated each frame, told when the app quits, destroyed with its node.
class Behaviour {
  public:
    virtual ~Behaviour() = default;
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void OnAppQuit() {}
    virtual void OnDestroy() {}
    // Notices, once per change and never polled: the canvas changed size (the window did),
    // at the start of the next step; the theme's table changed, as it is set. What is
    // anchored follows by itself; these are for what must be measured or chosen again.
    virtual void OnCanvasResized() {}
    virtual void OnStyleTableChanged() {}
    virtual const char* TypeName() const = 0;

    Node* node = nullptr;
    bool awoken = false;
    bool started = false;

    // Methods that may be called by name after a delay (`Invoke`).
    void RegisterMethod(const std::string& name, std::function<void()> fn) {
        methods_[name] = std::move(fn);
    }
    bool CallMethod(const std::string& name);
    bool HasMethod(const std::string& name) const { return methods_.count(name) != 0; }
    // Calls the registered method `name` after `delaySeconds` of game time. Nothing
    // cancels it; it is dropped if this behaviour's node is destroyed first.
    void Invoke(const std::string& name, float delaySeconds);

    // The engine whose tree holds this behaviour's node; null while the node is outside
    // any engine's tree (being built, or already taken out of it).
    Engine* engine() const;
    // Something this behaviour shows changed: its engine draws the next frame (a window
    // at rest wakes). Nothing happens outside a tree.
    void MarkChanged() const;

  private:
    std::unordered_map<std::string, std::function<void()>> methods_;
};

// Offsets that the animator lays over a node's own transform, so that animations and
// setters never fight over the same value.
struct AnimPose {
    Vec3 offset{0, 0, 0};
    Vec3 scale{1, 1, 1};
    float alpha = 1;
    float rotation = 0;
};

// Canvas layout: the node's `pivot` (a point of its own rect, 0..1, y down; the centre by
// default) sits at `anchor` of the parent's rect (0..1, y down) plus `offset` in design
// units; `size` is its own rect. On an axis where `stretch` is set the node stretches with
// its parent instead, so it keeps to it as the window changes: its size there is the
// parent's less `lead` (the margin at the left or top) and `trail` (at the right or bottom).
struct RectLayout {
    constexpr RectLayout(Vec2 anchor_ = {0.5f, 0.5f}, Vec2 offset_ = {0, 0}, Vec2 size_ = {0, 0})
        : anchor(anchor_), offset(offset_), size(size_) {}

    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0, 0};
    Vec2 size{0, 0};
    Vec2 pivot{0.5f, 0.5f};
    struct Stretch {
        bool x = false, y = false;
        Vec2 lead{0, 0}, trail{0, 0};
    } stretch;

    // The size laid out inside a parent of `parent` design units.
    Vec2 SizeWithin(Vec2 parent) const {
        return {stretch.x ? std::max(0.0f, parent.x - stretch.lead.x - stretch.trail.x) : size.x,
                stretch.y ? std::max(0.0f, parent.y - stretch.lead.y - stretch.trail.y) : size.y};
    }
    // The whole parent.
    static RectLayout Fill() {
        RectLayout r;
        r.stretch.x = r.stretch.y = true;
        return r;
    }
    // `width` wide, from `top` units below the parent's top edge to `bottom` units above its
    // bottom edge.
    static RectLayout Between(float top, float bottom, float width) {
        RectLayout r;
        r.anchor = {0.5f, 0.0f};
        r.pivot = {0.5f, 0.0f};
        r.offset = {0, top};
        r.size = {width, 0};
        r.stretch.y = true;
        r.stretch.lead.y = top;
        r.stretch.trail.y = bottom;
        return r;
    }
};

class Node : public std::enable_shared_from_this<Node> {
  public:
    explicit Node(std::string name, Space space);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    Space space() const { return space_; }

    // What is drawn and hit is read through const getters and changed through setters
    // (or `Edit...()`, a reference for changing in place) that mark the change on the
    // node's engine, so the canvas is laid out afresh before it is read again. A setter
    // given the value already there marks nothing.
    const Vec3& position() const { return position_; }
    void SetPosition(Vec3 p) { Set(position_, p); }
    Vec3& EditPosition() { return Edit(position_); }
    const Vec3& scale() const { return scale_; }
    void SetScale(Vec3 s) { Set(scale_, s); }
    Vec3& EditScale() { return Edit(scale_); }
    float rotation() const { return rotation_; }  // degrees about z
    void SetRotation(float degrees) { Set(rotation_, degrees); }
    const RectLayout& rect() const { return rect_; }  // canvas nodes only
    RectLayout& EditRect() { return Edit(rect_); }
    // Its laid-out size in design units (a stretching node's, from its parents'; a list's
    // content, the list's width by its content height); before any scale.
    Vec2 FrameSize() const;
    // What the animator lays over the transform.
    const AnimPose& anim() const { return anim_; }
    AnimPose& EditAnim() { return Edit(anim_); }

    // Parts. Any may be empty; `Edit...()` gives null for a part the node lacks.
    const Sprite* sprite() const { return sprite_.get(); }
    Sprite* EditSprite() { return EditPart(sprite_); }
    void RemoveSprite();
    const Label* label() const { return label_.get(); }
    Label* EditLabel() { return EditPart(label_); }
    const Button* button() const { return button_.get(); }
    Button* EditButton() { return EditPart(button_); }
    const ScrollList* scroll() const { return scroll_.get(); }
    ScrollList* EditScroll() { return EditPart(scroll_); }
    const Animator* animator() const { return animator_.get(); }
    Animator* EditAnimator() { return EditPart(animator_); }
    // What takes the touches that begin on this node: one list that any part joins (the
    // button and the scrolling list as they are added, a behaviour by itself; not owned
    // unless the node owns the part). A press goes to the first that joined.
    const std::vector<TouchReceiver*>& touchReceivers() const { return touchReceivers_; }
    TouchReceiver* touchReceiver() const {
        return touchReceivers_.empty() ? nullptr : touchReceivers_.front();
    }
    bool takesTouches() const { return !touchReceivers_.empty(); }
    void AddTouchReceiver(TouchReceiver* receiver);
    void RemoveTouchReceiver(TouchReceiver* receiver);
    // Touch area in local units, centred; 0 = none.
    Vec2 hitSize() const { return hitSize_; }
    void SetHitSize(Vec2 size) { Set(hitSize_, size); }
    // Canvas: swallows touches over its rect (covers).
    bool blocksTouches() const { return blocksTouches_; }
    void SetBlocksTouches(bool on) { Set(blocksTouches_, on); }
    // Canvas: a full-screen panel's fill (a dimming cover, a screen's background). In a
    // window wider than the portrait column its picture covers the whole window, so a
    // cover dims the bands beside the column too; its children stay in the column.
    bool backdrop() const { return backdrop_; }
    void SetBackdrop(bool on) { Set(backdrop_, on); }

    // Script driver and dump name: set for the members the game names. A scope (a list
    // entry) prefixes its members: "LevelBtnList:7/mLevelTxt".
    std::string member;
    bool memberScope = false;
    std::string MemberPath() const;

    // What this part is: its role, state and token in the theme's table. Setting it paints
    // the part from its engine's table at once (or when it joins an engine's tree).
    const Style& style() const { return style_; }
    void SetStyle(Style s);
    // Drops the part's tag without painting it: it keeps the colours it has now.
    void ClearStyle();
    void SetStyleState(State state);

    bool active() const { return active_; }
    void SetActive(bool on);
    bool ActiveInHierarchy() const;
    bool destroyed() const { return destroyed_; }

    Node* parent() const { return parent_; }
    // The engine whose tree this node is in (found through its root); null while the
    // node is outside any engine's tree.
    Engine* engine() const;
    // Something this node shows changed: its engine draws the next frame.
    void MarkChanged() const;
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    Node* AddChild(std::shared_ptr<Node> child);
    Node* NewChild(const std::string& childName);
    Node* Find(const std::string& path);  // "a/b/c" by names, below this node

    template <class T, class... Args>
    T* AddBehaviour(Args&&... args) {
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = b.get();
        raw->node = this;
        behaviours_.push_back(std::move(b));
        OnBehaviourAdded(raw);
        return raw;
    }
    template <class T>
    T* GetBehaviour() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    // Parts helpers.
    Sprite& AddSprite(PictureRef picture, Vec2 size, Color color, int order);
    Label& AddLabel(std::string text, float size, FontStyle font, Color color);
    Button& AddButton(std::string handlerName, std::function<void()> onClick);
    ScrollList& AddScroll();
    Animator& AddAnimator();

    // World-space transform of a world node's point (local -> world), with animation.
    Vec3 LocalToWorld(Vec3 p) const;
    Vec3 WorldScale() const;
    float WorldRotation() const;
    float WorldAlpha() const;

    // Internal: scene bookkeeping.
    void MarkDestroyed();
    void DetachChild(Node* child);
    std::vector<std::shared_ptr<Node>>& mutableChildren() { return children_; }
    std::weak_ptr<Node> Weak() { return weak_from_this(); }
    // Makes this node the root of `owner`'s tree (the engine's world and canvas roots).
    void BindAsRootOf(Engine* owner) { owner_ = owner; }

  private:
    friend class Animator;   // writes the pose each frame and marks its engine once
    friend class SceneTree;  // steps the parts each frame; they mark what they change
    void OnBehaviourAdded(Behaviour* b);
    template <class T>
    void Set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        MarkChanged();
    }
    template <class T>
    T& Edit(T& field) {
        MarkChanged();
        return field;
    }
    template <class T>
    T* EditPart(const std::unique_ptr<T>& part) {
        if (part) MarkChanged();
        return part.get();
    }

    Space space_;
    Vec3 position_{0, 0, 0};
    Vec3 scale_{1, 1, 1};
    float rotation_ = 0;
    RectLayout rect_;
    AnimPose anim_;
    std::unique_ptr<Sprite> sprite_;
    std::unique_ptr<Label> label_;
    std::unique_ptr<Button> button_;
    std::unique_ptr<ScrollList> scroll_;
    std::unique_ptr<Animator> animator_;
    std::vector<TouchReceiver*> touchReceivers_;
    Vec2 hitSize_{0, 0};
    bool blocksTouches_ = false;
    bool backdrop_ = false;
    Style style_;
    bool active_ = true;
    bool destroyed_ = false;
    Node* parent_ = nullptr;
    Engine* owner_ = nullptr;  // set on a tree's root only
    std::vector<std::shared_ptr<Node>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

using NodePtr = std::shared_ptr<Node>;

}  // namespace engine
