#pragma once
// One button of a map's level list: shows the level's number, and whether it has been
// passed, in the colours of the map whose list is open.
#include <cstdint>

#include "engine/node.h"
#include "screens/label_edge.h"

namespace game {

class LevelBtn : public engine::Behaviour {
  public:
    // Fixed colours of the button: the fill of an unpassed level and the number on a
    // passed one; the number of an unpassed level.
    static constexpr engine::Color kWhite{255, 255, 255, 255};
    static constexpr engine::Color kDarkGrey{113, 113, 113, 255};
    static constexpr uint8_t kCurrentMarkAlpha = 110;

    int32_t BtnLevelNum = 0;

    // Set in the template.
    engine::Node* NumTxt = nullptr;          // label: index + 1
    engine::Node* DescTxt = nullptr;         // label: the caption
    engine::Node* LevelBtnBorder = nullptr;  // image: tinted with the map's colour
    engine::Node* BtnColor = nullptr;        // image: the fill
    engine::Node* CurrentMark = nullptr;     // image: the halo of the stored level
    // "PLAY" is small: on a passed level it sits on this chip, a deeper shade of the fill.
    engine::Node* CaptionChip = nullptr;
    LabelEdge* NumEdge = nullptr;  // the number's rim, told when its text or colours change

    LevelBtn();
    const char* TypeName() const override { return "LevelBtn"; }

    void SetBtnLevelNum(int32_t n);
    // `n` is a map number: border in that map's colour; filled with it (white number)
    // once "levelPass" + map + level is non-zero, else white with a dark grey number.
    // The button of the stored level (the one Continue opens) wears a halo.
    void SetColor(int32_t n);
    // Stores this map and level, loads it, and leaves the level list.
    void ClickLevelBtn();
};

}  // namespace game
