#pragma once
// The start-up scene's behaviour: starts the analytics readiness check and the advertising
// service, shows the title for a moment and hands over to the game scene.
#include "engine/node.h"

namespace game {

class Init : public engine::Behaviour {
  public:
    // The scene with everything else in it.
    static constexpr int kGameSceneIndex = 1;
    // Title timing: a returning player waits less than a first-time one.
    static constexpr float kReturningStartDelay = 0.6f;
    static constexpr float kFirstRunHideDelay = 1.0f;
    static constexpr float kFirstRunStartDelay = 1.8f;

    // Set in the scene: the title, with the animation states "GameNameShow" and
    // "GameNameHide".
    engine::Node* GameName = nullptr;

    Init();

    void Awake() override;
    void Start() override;
    const char* TypeName() const override { return "Init"; }

    void HideGameName();
    void StartApp();

  private:
    void StartAnalytics();
};

}  // namespace game
