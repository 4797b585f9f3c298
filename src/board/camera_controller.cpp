#include "board/camera_controller.h"

#include <algorithm>

#include "board/game_manager.h"
#include "content/map_data.h"
#include "engine/single_instance.h"
#include "keys/keys.h"
#include "screens/scene_widgets.h"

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
    Fit();
}

void CameraController::Fit() {
    const engine::Engine* eng = engine();
    if (!camera || !eng) return;
    const engine::Engine& e = *eng;
    // The width is the portrait column's: in a wide window the board is fitted to the
    // column the screens are laid out in, not to the whole window. Where the band between
    // the score and the message row is shorter than the board, the board shrinks to it.
    const float scale = e.CanvasScale();
    const float bandTop = scene::kBoardBandTop * scale;
    const float bandBottom = static_cast<float>(e.screenHeight()) - scene::kBoardBandBottom * scale;
    const GameManager* gm = GameManager::instance;
    const float rows = gm && gm->BoardHeight > 0 ? static_cast<float>(gm->BoardHeight) : 0;
    float ppu = e.columnWidth() / sceneWidth;
    if (rows > 0 && bandBottom > bandTop) ppu = std::min(ppu, (bandBottom - bandTop) / rows);
    if (!(ppu > 0)) return;
    camera->orthographicSize = 0.5f * static_cast<float>(e.screenHeight()) / ppu;
    // The board (centred on the world's origin) stays in the middle of the screen where the
    // band allows it, else moves just as far as it must to keep inside the band.
    const float middle = static_cast<float>(e.screenHeight()) * 0.5f;
    const float half = rows * ppu * 0.5f;
    const float centre = std::max(std::min(middle, bandBottom - half), bandTop + half);
    camera->position.y = (centre - middle) / ppu;
    MarkChanged();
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
    } else {
        MapNum = keys::ReadMapNum(engine());
        const auto& level0 = content::MapData::BoardInitNums3[MapNum][0];
        sceneWidth = SceneWidthForRows(level0.size(), sceneWidth);
    }
    Fit();
}

}  // namespace game
