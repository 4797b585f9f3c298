#pragma once
// One square of the board: its puzzle state and the parts that show it. Every state change
// goes through a setter that updates the looks in the same call, so the two never drift.
#include <cstdint>

#include "content/look.h"
#include "engine/animator.h"
#include "engine/math.h"
#include "engine/node.h"

namespace game {

class BoardItem : public engine::Behaviour, public engine::TouchReceiver {
  public:
    BoardItem();

    bool IsRoot = false;
    bool IsValid = true;
    bool IsUselessMove = false;
    int32_t mNum = 0;
    int32_t mColorType = 0;
    engine::Color DefaultColor = content::theme::kBoardColors[0];
    engine::Vec2 NoneVec2{-1, -1};

    // Parts, set in the cell template.
    engine::Node* BoardNum = nullptr;
    engine::Node* BoardColor = nullptr;
    engine::Node* BoardRoot = nullptr;
    engine::Node* BoardShadow = nullptr;
    // The free dot's rim: shown exactly while the cell is free (its setters say).
    engine::Node* BoardFreeEdge = nullptr;
    engine::Node* BoardHint = nullptr;
    // The hint's direction mark: a chevron on the edge towards the trail's next cell.
    engine::Node* BoardHintArrow = nullptr;
    // A thin ring just inside a free dot's edge, so a hinted place to fill stands out
    // from the other free dots; a laid dot covers it.
    engine::Node* BoardHintRing = nullptr;
    engine::Node* ConnectUp = nullptr;
    engine::Node* ConnectDown = nullptr;
    engine::Node* ConnectLeft = nullptr;
    engine::Node* ConnectRight = nullptr;
    engine::Node* ErrorUp = nullptr;
    engine::Node* ErrorRight = nullptr;
    engine::Node* BoardGlow = nullptr;   // the finish glow under the dot
    engine::Node* BoardPress = nullptr;  // the ring of the dot under the finger

    // Seconds after the solving move at which this cell's part of the finish wave starts;
    // set by the board just before it plays the finish.
    float FinishDelay = 0;

    engine::Vec3 LastTouchPos{0, 0, 0};
    engine::Vec3 TouchPos{0, 0, 0};
    engine::Vec2 Pos{-1, -1};
    engine::Vec2 NextPos{-1, -1};
    engine::Vec2 PrePos{-1, -1};
    engine::Vec2 MasterPos{-1, -1};
    int32_t ConnectFirst = 0;
    int32_t ConnectSecond = 0;
    bool ValidUp = true;
    bool ValidDown = true;
    bool ValidLeft = true;
    bool ValidRight = true;
    int32_t Seniority = -1;
    engine::Animator* mAnimator = nullptr;

    const char* TypeName() const override { return "BoardItem"; }
    void Start() override;

    // Touches that begin on this cell.
    void OnPointerDown(const engine::TouchEvent& e) override;
    void OnDrag(const engine::TouchEvent& e) override;
    void OnPointerUp(const engine::TouchEvent& e) override;

    void SetNum(int32_t n, bool WithAnim);
    void SetNumLayer(bool IsHigh);
    void SetColorType(int32_t n);
    void SetConnectType(int32_t _first, int32_t _second);
    void SetIsValid(bool _isValid, bool _validUp, bool _validDown, bool _validLeft,
                    bool _validRight);
    void SetIsRoot(bool _isRoot);
    void PlayShineAnim();
    void PlayFinishAnim();
    // The press look: the dot under the finger lifts and wears a ring of its colour while
    // the finger stays down. `pop` plays the lift; a head that moved on takes only the ring.
    void SetPressed(bool _isPressed, bool pop);
    bool IsPressed() const { return BoardPress && BoardPress->active(); }

    // Hint marks.
    void ShowHint(int32_t _colorType);
    void HideHint();
    // A hint's tints are the theme's (lighter marks in the dark): a theme switch repaints
    // the hint shown.
    void RepaintHint();
    // Points the direction mark along the trail's next step (a direction code); any
    // other code (the trail's last cell) shows no mark.
    void SetHintStep(int32_t code);
    // The direction code the mark points along (0: none).
    int32_t HintStep = 0;
    // The chevron and the ring are the root's colour taken down to this share of its
    // brightness: the faint halo alone is barely 1.1:1 against the background, and the
    // plain colour of the lightest roots is not enough for a mark this thin either.
    static constexpr float kHintMarkShade = 0.62f;
    static constexpr float kHintMarkLift = 0.55f;  // in the dark: towards white instead
    static engine::Color HintMarkColor(engine::Color c, bool dark = false);

    // The colour-blind aid: the symbol of the cell's colour type (or of the hint over a
    // free cell), made on first need and kept in step by every setter.
    void RefreshColorAid();
    // The dot's scale for the cell's state: a count shows on a big dot; with the aid on, a
    // dot that carries a symbol is a little larger than a plain one, so that the symbol
    // fits inside it at 12 design units or more on the largest boards.
    float DotScale() const;
    static constexpr float kBigDot = 0.7f, kSmallDot = 0.44f, kAidDot = 0.56f;
    void RefreshFreeEdge();
    engine::Node* BoardSymbol = nullptr;  // the symbol, over its halo (its only child)
    int32_t HintColorType = 0;            // the colour type of the hint shown, 0 for none

    // Drawing orders of the number: the head of the path being drawn sits above the rest.
    static constexpr int kNumLayerLow = 5;
    static constexpr int kNumLayerHigh = 7;

  private:
    void RefreshLinkBars();
    void RefreshHintArrow();
    void PaintHint();
};

}  // namespace game
