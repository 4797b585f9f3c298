#pragma once
// One entry of the map list: the map's name, size, how many of its levels have been
// passed and what a first pass is worth, all in the map's colour.
#include <cstdint>

#include "engine/node.h"

namespace game {

class MapBtn : public engine::Behaviour {
  public:
    int32_t MapBtnNum = 0;
    int32_t TotalLevelNum = 0;
    int32_t HasPassedLevelNum = 0;

    // Set in the template.
    engine::Node* mColorBorder = nullptr;     // image: tinted with the map's colour
    engine::Node* mMapNameTxt = nullptr;      // label: the name, in the map's colour
    engine::Node* mDotsNumTxt = nullptr;      // label: "12 dots"
    engine::Node* mLevelsNumTxt = nullptr;    // label: "3 / 20"
    engine::Node* mRewardScoreTxt = nullptr;  // label: "+ 40", empty once every level is passed
    // Ours, so that the list reads at a glance: the map's picture, a bar that fills with
    // the passed share, and a tick on a finished map.
    engine::Node* mMapDotsImg = nullptr;
    engine::Node* mProgressFill = nullptr;  // its rect width is the passed share of mProgressWidth
    float mProgressWidth = 0;
    engine::Node* mDoneIcon = nullptr;

    MapBtn();
    const char* TypeName() const override { return "MapBtn"; }

    void SetMapBtnNum(int32_t n);
    void ReloadPassedNum();
    void ClickMapBtn();
};

}  // namespace game
