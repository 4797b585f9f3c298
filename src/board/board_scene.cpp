/*
 * Builds the board's objects and wires them together, the game manager first because the number
 * pictures and finger line are stored in its fields.
 */
#include "board/board_scene.h"

#include "board/board_templates.h"
#include "board/camera_controller.h"
#include "board/finger_line.h"
#include "board/game_manager.h"

namespace game {

void BuildBoardObjects(engine::Engine& e) {
    engine::Node* gmNode = e.CreateWorld("GameManager", {0, 0, 0});
    auto* gm = gmNode->AddBehaviour<GameManager>();
    // Stores the function, not a cell: no cell is built here.
    gm->pBoardItem = MakeBoardItem;
    engine::PictureRef* numbers[10] = {
        &gm->NumSprite0, &gm->NumSprite1, &gm->NumSprite2, &gm->NumSprite3, &gm->NumSprite4,
        &gm->NumSprite5, &gm->NumSprite6, &gm->NumSprite7, &gm->NumSprite8, &gm->NumSprite9};
    // Slots start at zero but counts at one: NumSprite0 gets "1", NumSprite9 gets "10".
    for (int k = 0; k < 10; ++k) *numbers[k] = MakeNumberPicture(k + 1);

    engine::Node* cameraNode = e.CreateWorld("Main Camera", {0, 0, -10});
    auto* camera = cameraNode->AddBehaviour<CameraController>();
    camera->sceneWidth = 7.8f;

    engine::Node* line = MakeFingerLineObject(e.worldRoot());
    auto* fingerLine = line->AddBehaviour<FingerLine>();
    // LineColor is the behaviour's own node, which starts inactive.
    fingerLine->LineColor = line;
    gm->mFingerLine = fingerLine;
}

}  // namespace game
