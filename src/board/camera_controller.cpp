#include "board/camera_controller.h"

#include "board/game_manager.h"
#include "content/map_data.h"
#include "engine/single_instance.h"
#include "keys/keys.h"

namespace game {

CameraController::~CameraController() {
    if (instance == this) instance = nullptr;
}

void CameraController::Awake() {
    engine::ClaimInstance(instance, this, "CameraController");
}

void CameraController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CameraController::Start() {
    if (engine::Engine* e = engine()) camera = &e->camera;
    MapNum = keys::ReadMapNum(engine());
}

void CameraController::Update(float dt) {
    (void)dt;
    const engine::Engine* eng = engine();
    if (!camera || !eng) return;
    const engine::Engine& e = *eng;
    // The width is the portrait column's: in a wide window the board is fitted to the
    // column the screens are laid out in, not to the whole window.
    camera->orthographicSize =
        sceneWidth / e.columnWidth() * 0.5f * static_cast<float>(e.screenHeight());
}

float CameraController::SceneWidthForRows(size_t rows, float current) {
    switch (rows) {
        case 3:
            return 7.8f;
        case 4:
            return 7.8f;
        case 5:
            return 8.0f;
        case 6:
            return 8.2f;
        case 7:
            return 8.6f;
        case 8:
            return 9.0f;
        case 9:
            return 9.4f;
        default:
            return current;
    }
}

void CameraController::ResetSceneWidth() {
    const GameManager* gm = GameManager::instance;
    if (gm && gm->TutorialNum != -1) {
        sceneWidth = 7.8f;
        return;
    }
    MapNum = keys::ReadMapNum(engine());
    const auto& level0 = content::MapData::BoardInitNums3[MapNum][0];
    sceneWidth = SceneWidthForRows(level0.size(), sceneWidth);
}

}  // namespace game
