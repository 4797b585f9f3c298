#pragma once
// The rating prompt: a cover over the game screen with a title, a row of five stars set
// by a finger dragged along them, and the Yes, No and Close buttons. The answer goes to
// "starNum", which decides whether the prompt comes back.
#include <cstdint>
#include <vector>

#include "engine/node.h"

namespace game {

class RateDialog : public engine::Behaviour {
  public:
    static constexpr const char* kAskTitle =
        "5 stars: Not bad.\n1 star : Terrible.\nHow do you think about\nTessadot ?";
    static constexpr const char* kSorryTitle =
        "Sorry to hear that.\nWe will keep improving our game.\nThanks for your opinion.";
    static constexpr engine::Color kStarOn{233, 204, 41, 255};
    // An empty star is the theme's track (the empty part of a bar): this in the light one.
    static constexpr engine::Color kStarOff{232, 232, 230, 255};
    // Each star's outline, 3:1 or more on the card in both themes: a deeper gold round a
    // chosen star, a mid grey round an empty one (the empty fill alone was 1.9:1).
    static constexpr engine::Color kStarOnEdge{150, 118, 0, 255};
    static constexpr engine::Color kStarOffEdge{128, 128, 128, 255};
    // A finger this far left of a star's centre already chooses it (design units).
    static constexpr float kStarLead = 40;

    engine::Node* Star1 = nullptr;
    engine::Node* Star2 = nullptr;
    engine::Node* Star3 = nullptr;
    engine::Node* Star4 = nullptr;
    engine::Node* Star5 = nullptr;
    engine::Node* StarRow = nullptr;  // the stars' parent, which takes their touches
    engine::Node* Title = nullptr;
    engine::Node* NoBtn = nullptr;
    engine::Node* YesBtn = nullptr;
    engine::Node* CloseBtn = nullptr;
    engine::Node* RateDialogCover = nullptr;
    // Horizontal centres of the stars, in the pointer's units (design units of the
    // canvas), taken when the prompt first becomes active.
    float posX1 = 0, posX2 = 0, posX3 = 0, posX4 = 0, posX5 = 0;
    std::vector<engine::Node*> StarList;
    int32_t StarNum = 0;

    const char* TypeName() const override { return "RateDialog"; }
    void Update(float dt) override;
    void OnCanvasResized() override;

    // The set-up of the first showing; later calls do nothing (a new window size takes
    // the positions again).
    void EnsureSetUp();
    void ResetDialog();
    // `x`: the pointer's horizontal position in design units of the canvas.
    void SetFingerPos(float x);
    void SetStar(int32_t n);
    void ConfirmSetStar();
    void ClickNoBtn();
    void ClickYesBtn();

  private:
    void TakeStarPositions();
    bool setUp_ = false;
};

// The star row's touches, reported to the prompt.
class StarImg : public engine::Behaviour, public engine::TouchReceiver {
  public:
    RateDialog* mRateDialog = nullptr;
    const char* TypeName() const override { return "StarImg"; }
    void OnPointerDown(const engine::TouchEvent& e) override;
    void OnDrag(const engine::TouchEvent& e) override;
    void OnPointerUp(const engine::TouchEvent& e) override;

  private:
    void Follow(const engine::TouchEvent& e);
};

}  // namespace game
