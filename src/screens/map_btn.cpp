/*
 * Fills one entry of the map list from UiManager's parallel lists, all indexed by the map's
 * number. SetMapBtnNum writes what belongs to the map, then hands over to ReloadPassedNum for what
 * depends on progress. ReloadPassedNum can also run alone after a level is passed, but it only
 * clears the reward text; writing it again takes SetMapBtnNum. A click sends the stored number
 * back to UiManager.
 */
#include "screens/map_btn.h"

#include <algorithm>
#include <string>

#include "board/game_manager.h"
#include "content/map_data.h"
#include "keys/keys.h"
#include "screens/ui_helpers.h"
#include "screens/ui_manager.h"

namespace game {

using ui::SetPicture;
using ui::SetText;
using ui::Show;
using ui::Tint;

MapBtn::MapBtn() {
    RegisterMethod("ClickMapBtn", [this] { ClickMapBtn(); });
}

void MapBtn::SetMapBtnNum(int32_t n) {
    MapBtnNum = n;
    UiManager* ui = UiManager::instance;
    // The index must fit all three lists, since each is read with it below: with lists of 12, 12
    // and 11 entries, n = 11 gives blank texts instead of a read past the end.
    const bool known = ui && n >= 0 && n < static_cast<int32_t>(ui->MapNamesList.size()) &&
                       n < static_cast<int32_t>(ui->MapDotNumsList.size()) &&
                       n < static_cast<int32_t>(ui->MapScoreList.size());
    SetText(mMapNameTxt, known ? ui->MapNamesList[n] : "");
    SetText(mDotsNumTxt, known ? std::to_string(ui->MapDotNumsList[n]) + " dots" : "");
    const engine::Color color = ui ? ui->MapColor(n) : UiManager::kInterfaceColors[0];
    Tint(mColorBorder, color);
    SetText(mRewardScoreTxt, known ? "+ " + std::to_string(ui->MapScoreList[n]) : "");
    // Checked apart from the texts, so a map without a picture still gets its name and size.
    if (ui && n >= 0 && n < static_cast<int32_t>(ui->DotsImgList.size()))
        SetPicture(mMapDotsImg, ui->DotsImgList[n]);
    Tint(mMapDotsImg, color);
    Tint(mProgressFill, color);
    Tint(mDoneIcon, color);
    // Has to come last: on a finished map it clears the reward text set above.
    ReloadPassedNum();
}

void MapBtn::ReloadPassedNum() {
    const auto& catalogue = content::MapData::BoardInitNums3;
    TotalLevelNum = MapBtnNum >= 0 && MapBtnNum < static_cast<int32_t>(catalogue.size())
                        ? static_cast<int32_t>(catalogue[MapBtnNum].size())
                        : 0;
    HasPassedLevelNum = keys::GetInt(engine(), keys::HasPassedNum(MapBtnNum), 0);
    SetText(mLevelsNumTxt,
            std::to_string(HasPassedLevelNum) + " / " + std::to_string(TotalLevelNum));
    const bool done = HasPassedLevelNum == TotalLevelNum;
    if (done) SetText(mRewardScoreTxt, "");
    Show(mDoneIcon, done);
    if (mProgressFill) {
        // An edited store may hold any count: the bar never runs outside its track.
        float share = TotalLevelNum > 0 ? static_cast<float>(HasPassedLevelNum) /
                                              static_cast<float>(TotalLevelNum)
                                        : 0.0f;
        share = std::clamp(share, 0.0f, 1.0f);
        const float height = mProgressFill->rect().size.y;
        // A sliver narrower than the bar's height would not read as round: none instead.
        const float width = share > 0 ? std::max(height, share * mProgressWidth) : 0.0f;
        mProgressFill->EditRect().size.x = width;
        // The rect is placed by its centre, so moving it by half the missing width holds its left
        // end still. With a 200 wide track and 3 of 20 passed, the width is 30 and the offset -85:
        // the left end stays at -100.
        mProgressFill->EditRect().offset.x = (width - mProgressWidth) * 0.5f;
        Show(mProgressFill, share > 0);
        MarkChanged();
    }
}

void MapBtn::ClickMapBtn() {
    if (GameManager::instance) GameManager::instance->LogEvent("ClickMapBtn", "");
    if (UiManager::instance) UiManager::instance->SelectMap(MapBtnNum);
}

}  // namespace game
