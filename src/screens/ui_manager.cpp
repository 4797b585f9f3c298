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
    Show(ContinueBtn, false);
    Show(SettingView, false);
    InitMapBtnsScrollView();
    InitLevelBtnsScrollView();
    ResetScoreTxts(false);
    Show(RateDialogCover, false);
    LastInterstitialTime = kNeverTime;
}

void UiManager::Update(float) {
    const engine::Engine* e = engine();
    if (!e) return;
    engine::Vec2 size = e->CanvasSize();
    if (!(size == canvasSize_)) {
        canvasSize_ = size;
        for (engine::Node* panel : FullScreenPanels)
            if (panel) panel->rect.size = size;
    }
    PlaceInGap(ErrorTxt);
    PlaceInGap(TryHardView);
    // The finger keeps showing its move for as long as it is on screen.
    if (FingerSprite && FingerSprite->ActiveInHierarchy() && FingerSprite->animator &&
        !FingerSprite->animator->playing() && !FingerSprite->animator->current().empty())
        FingerSprite->animator->Play(FingerSprite->animator->current());
}

void UiManager::PlaceInGap(engine::Node* n) {
    // Between the board's lower edge and the bottom bar, never over the board: the board
    // is fitted to the camera, so its edge is only known on screen.
    GameManager* gm = GameManager::instance;
    engine::Engine* e = this->engine();
    if (!n || !BottomBar || !gm || gm->BoardHeight <= 0 || !e) return;
    engine::Engine& engine = *e;
    const float scale = engine.CanvasScale();
    engine::Vec2 barCentre, barSize;
    engine.CanvasRect(*BottomBar, barCentre, barSize);
    const float barTop = (barCentre.y - barSize.y * 0.5f) / scale;
    const float boardBottom =
        engine.WorldToScreen(gm->GetAbsPos({0, 0}) - engine::Vec3{0, 0.5f, 0}).y / scale;
    const float height = n->rect.size.y;
    const float canvasHeight = engine.CanvasSize().y;
    // Centre in the gap; when the gap is too small, keep clear of the board first.
    float centre = (boardBottom + barTop) * 0.5f;
    centre = std::min(centre, barTop - ErrorTxtGap - height * 0.5f);
    centre = std::max(centre, boardBottom + ErrorTxtGap + height * 0.5f);
    // The node hangs from the bottom of the canvas.
    float offset = centre - canvasHeight;
    if (std::abs(n->rect.offset.y - offset) > 0.01f) {
        n->rect.anchor = {0.5f, 1.0f};
        n->rect.offset.y = offset;
        engine.MarkChanged();
    }
}

engine::Color UiManager::MapColor(int32_t map) const {
    const int32_t entry = map >= 0 && map < content::kMapCount
                              ? content::kMaps[static_cast<size_t>(map)].color
                              : ((map % 5) + 5) % 5;
    if (entry < static_cast<int32_t>(ColorList.size())) return ColorList[entry];
    return kInterfaceColors[entry];
}

std::string UiManager::MapName(int32_t map) const {
    if (map >= 0 && map < static_cast<int32_t>(MapNamesList.size())) return MapNamesList[map];
    return "";
}

// ---- analytics --------------------------------------------------------------------------

void UiManager::LogEvent(const std::string& eventName, const std::string& moreStr) {
    if (GameManager::instance) GameManager::instance->LogEvent(eventName, moreStr);
}

void UiManager::LogLevelEvent(const std::string& eventName, const std::string& moreStr) {
    if (GameManager::instance) GameManager::instance->LogLevelEvent(eventName, moreStr);
}

}  // namespace game
