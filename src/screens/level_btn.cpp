/*
 * Fills in one level button and starts its level when clicked. SetBtnLevelNum has to run before
 * SetColor, which uses BtnLevelNum to look up whether the level is passed and whether it is the
 * stored one. A click takes its map from UiManager's TempMapNum, not from the number last given to
 * SetColor.
 */
#include "screens/level_btn.h"

#include <cmath>
#include <string>

#include "board/game_manager.h"
#include "keys/keys.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

namespace {

void Tint(engine::Node* n, engine::Color c) {
    if (n && n->sprite()) n->EditSprite()->color = c;
}

}  // namespace

LevelBtn::LevelBtn() {
    RegisterMethod("ClickLevelBtn", [this] { ClickLevelBtn(); });
}

void LevelBtn::SetBtnLevelNum(int32_t n) {
    BtnLevelNum = n;
    if (NumTxt && NumTxt->label()) NumTxt->EditLabel()->text = std::to_string(n + 1);
    if (DescTxt && DescTxt->label()) DescTxt->EditLabel()->text = "PLAY";
    // The rim holds its own copies of the text, so it is told once the new number is in place.
    if (NumEdge) NumEdge->Refresh();
}

void LevelBtn::SetColor(int32_t n) {
    engine::Color mapColor =
        UiManager::instance ? UiManager::instance->MapColor(n) : UiManager::kInterfaceColors[0];
    Tint(LevelBtnBorder, mapColor);
    // A level with no stored entry reads as 0 and so counts as not passed.
    const bool passed = keys::GetInt(engine(), keys::LevelPass(n, BtnLevelNum), 0) != 0;
    // A passed level wears its map's colour with white on it in both themes; the others are
    // tiles of the theme.
    for (engine::Node* part : {BtnColor, NumTxt, DescTxt}) {
        if (!part) continue;
        const engine::Token token = part == BtnColor ? engine::Token::Fill : engine::Token::Text;
        if (!passed) {
            part->SetStyle({engine::Role::Tile, engine::State::Normal, token});
            continue;
        }
        part->ClearStyle();
        if (part->sprite()) part->EditSprite()->color = mapColor;
        if (part->label()) part->EditLabel()->color = kWhite;
    }
    if (CaptionChip && CaptionChip->sprite()) {
        CaptionChip->SetActive(passed);
        const auto shade = [](uint8_t c) {
            return static_cast<uint8_t>(std::lround(c * scene::kLevelWhiteGroundShade));
        };
        CaptionChip->EditSprite()->color = {shade(mapColor.r), shade(mapColor.g), shade(mapColor.b),
                                            255};
    }
    // This comes after the loop because the rim derives its colours from what was just set on the
    // number.
    if (NumEdge) NumEdge->Refresh();
    MarkChanged();
    if (CurrentMark) {
        // Both numbers must match, since each map can have a level with the same index.
        const bool current =
            keys::ReadMapNum(engine()) == n && keys::ReadLevelNum(engine()) == BtnLevelNum;
        CurrentMark->SetActive(current);
        Tint(CurrentMark, engine::Color{mapColor.r, mapColor.g, mapColor.b, kCurrentMarkAlpha});
    }
}

void LevelBtn::ClickLevelBtn() {
    GameManager* gm = GameManager::instance;
    UiManager* ui = UiManager::instance;
    if (!gm || !ui) return;
    {
        // The map and the level are one choice: never stored one without the other.
        keys::Batch batch(engine());
        gm->SetMapNum(ui->TempMapNum);
        gm->SetLevelNum(BtnLevelNum);
    }
    // The batch has gone out of scope here, so loading starts only after both numbers are set.
    gm->LoadTheGame(-1);
    gm->LogLevelEvent("ClickLevelBtn", "");
    if (ui->MapsBg) ui->MapsBg->SetActive(false);
}

}  // namespace game
