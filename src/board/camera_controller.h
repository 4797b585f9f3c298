#pragma once
// Fits the orthographic camera so that `sceneWidth` world units span the screen's width,
// whatever the screen's shape. In a square or landscape window "the screen" is the
// engine's portrait column (Engine::Column), which the screens are laid out in too. It fits
// when a board is built and when the window changes size, never by polling.
#include <cstdint>

#include "engine/engine.h"

namespace game {

class CameraController : public engine::Behaviour {
  public:
    CameraController() = default;
    ~CameraController() override;

    float sceneWidth = 9;
    static inline CameraController* instance = nullptr;
    engine::Camera* camera = nullptr;
    int32_t MapNum = 0;

    const char* TypeName() const override { return "CameraController"; }
    void Awake() override;
    void Start() override;
    void OnCanvasResized() override { Fit(); }
    void OnDestroy() override;

    // The scene width of the board just built, and the camera fitted to it.
    void ResetSceneWidth();
    // The camera fitted to the board and the window as they are now.
    void Fit();
    // Scene width for a map whose boards have `rows` rows; `current` for sizes not listed.
    static float SceneWidthForRows(size_t rows, float current);
};

}  // namespace game
