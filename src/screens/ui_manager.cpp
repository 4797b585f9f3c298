/*
 * Sets up the screen controller and holds what its screens share: the single instance, the map
 * table, map colours and names, and the stamps of delayed calls. The constructor registers methods
 * by name before anything can schedule them, Awake claims the instance, and Start fills the lists
 * before it builds the map and level views.
 */
#include "screens/ui_manager.h"

#include <algorithm>
#include <cmath>

#include "board/game_manager.h"
#include "content/maps.h"
#include "engine/single_instance.h"
#include "keys/keys.h"
#include "screens/level_btn.h"
#include "screens/ui_helpers.h"
#include "services/log_manager.h"
#include "sound/sound_manager.h"

namespace game {

using ui::Diagnostic;
using ui::PlayAnim;
using ui::ReadableOn;
using ui::ScoreText;
using ui::SetClickable;
using ui::SetPicture;
using ui::SetText;
using ui::Show;
using ui::Tint;

UiManager::UiManager() {
    // Each screen's file registers the methods it schedules by name.
    RegisterMenuMethods();
    RegisterGameMethods();
    RegisterTutorialMethods();
    RegisterDailyMethods();
}

// Clears the pointer only if it is this object's, so a duplicate going away leaves the live
// instance in place.
UiManager::~UiManager() {
    if (instance == this) instance = nullptr;
}

void UiManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void UiManager::Awake() {
    engine::ClaimInstance(instance, this, "UiManager");
}

void UiManager::Start() {
    // Emptied first, so a second Start does not append the maps twice.
    MapNamesList.clear();
    MapDotNumsList.clear();
    MapScoreList.clear();
    for (const content::MapEntry& map : content::kMaps) {
        MapNamesList.emplace_back(map.name);
        MapDotNumsList.push_back(map.dots);
        MapScoreList.push_back(map.score);
    }
    FillDotsImgList();
    ColorList.assign(std::begin(kInterfaceColors), std::end(kInterfaceColors));

    PlayAnim(FirstBg, "FirstBgShow");
    IsSelectingMap = true;
    ShowContinueBtn(false);
    Show(SettingView, false);
    InitMapBtnsScrollView();
    InitLevelBtnsScrollView();
    ResetScoreTxts(false);
    Show(RateDialogCover, false);
    // A marker, not a time: it is INT64_MIN, and subtracting it from a clock reading would
    // overflow, so compare with it first.
    LastInterstitialTime = kNeverTime;
}

void UiManager::Update(float) {
    // The finger keeps showing its move for as long as it is on screen.
    if (FingerSprite && FingerSprite->ActiveInHierarchy() && FingerSprite->animator() &&
        !FingerSprite->animator()->playing() && !FingerSprite->animator()->current().empty())
        FingerSprite->EditAnimator()->Play(FingerSprite->animator()->current());
}

engine::Color UiManager::MapColor(int32_t map) const {
    // Adding 5 keeps negative numbers in range: for -1 the remainder is -1, then 4.
    const int32_t entry = map >= 0 && map < content::kMapCount
                              ? content::kMaps[static_cast<size_t>(map)].color
                              : ((map % 5) + 5) % 5;
    // Before Start has filled ColorList, the constant table answers instead.
    if (entry < static_cast<int32_t>(ColorList.size())) return ColorList[entry];
    return kInterfaceColors[entry];
}

std::string UiManager::MapName(int32_t map) const {
    if (map >= 0 && map < static_cast<int32_t>(MapNamesList.size())) return MapNamesList[map];
    return "";
}

// ---- timed steps of one board ------------------------------------------------------------

void UiManager::InvokeForBoard(const std::string& method, float delaySeconds) {
    // Stamps are matched by order alone, so a later call of the same name must not come due before
    // an earlier one.
    stamps_[method].push_back({boardLoads_, tutorialChanges_});
    Invoke(method, delaySeconds);
}

// Each run of a stamped method must take its stamp exactly once, or later runs read the wrong one.
// A step stamped for board 3 that runs after board 4 is loaded fails ForThisBoard; a call with no
// stamp gets the current counts and passes.
UiManager::Stamp UiManager::TakeStamp(const std::string& method) {
    auto it = stamps_.find(method);
    if (it == stamps_.end() || it->second.empty()) return {boardLoads_, tutorialChanges_};
    const Stamp s = it->second.front();
    it->second.pop_front();
    return s;
}

// ---- analytics --------------------------------------------------------------------------

void UiManager::LogEvent(const std::string& eventName, const std::string& moreStr) {
    // Without a GameManager the event is dropped.
    if (GameManager::instance) GameManager::instance->LogEvent(eventName, moreStr);
}

void UiManager::LogLevelEvent(const std::string& eventName, const std::string& moreStr) {
    if (GameManager::instance) GameManager::instance->LogLevelEvent(eventName, moreStr);
}

}  // namespace game
