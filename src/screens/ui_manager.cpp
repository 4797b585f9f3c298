#include "screens/ui_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "board/game_manager.h"
#include "engine/animator.h"
#include "engine/log.h"
#include "engine/single_instance.h"
#include "screens/keys.h"
#include "screens/level_btn.h"
#include "services/log_manager.h"
#include "sound/sound_manager.h"

namespace game {

namespace {

constexpr const char* kTutorialPrompt = "Try to press and pull the dot!";
constexpr const char* kTutorialStepDone = "Well done!";
constexpr const char* kTutorialFinished = "Great job!\nYou finished the level!";
constexpr int32_t kRulePages = 4;

void Diagnostic(std::string_view line) {
    if (auto* log = engine::Get().platform.log) log->Write(line);
}

void Show(engine::Node* n, bool on) {
    if (n) n->SetActive(on);
}

void SetText(engine::Node* n, const std::string& text) {
    if (n && n->label && n->label->text != text) {
        n->label->text = text;
        engine::Get().dirty = true;
    }
}

void Tint(engine::Node* n, engine::Color c) {
    if (n && n->sprite) n->sprite->color = c;
}

void SetPicture(engine::Node* n, const engine::PictureRef& picture) {
    if (n && n->sprite && picture) n->sprite->picture = picture;
}

void SetClickable(engine::Node* n, bool on) {
    if (n && n->button) n->button->interactable = on;
}

void PlayAnim(engine::Node* n, const std::string& state) {
    if (n && n->animator) n->animator->Play(state);
}

std::string ScoreText(int32_t score) {
    return "Score: " + std::to_string(score);
}

// Relative luminance of an sRGB colour, for picking readable text on a tinted pill.
float Luminance(engine::Color c) {
    auto lin = [](uint8_t v) {
        float f = static_cast<float>(v) / 255.0f;
        return f <= 0.04045f ? f / 12.92f : std::pow((f + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

engine::Color ReadableOn(engine::Color fill) {
    constexpr engine::Color kLight{255, 255, 255, 255};
    constexpr engine::Color kDark{33, 35, 38, 255};
    float l = Luminance(fill);
    float withLight = 1.05f / (l + 0.05f);
    float withDark = (l + 0.05f) / (Luminance(kDark) + 0.05f);
    return withLight >= withDark ? kLight : kDark;
}

}  // namespace

UiManager::UiManager() {
    RegisterMethod("ShowTotalScore", [this] { ShowTotalScore(); });
    RegisterMethod("AddScore", [this] { AddScore(); });
    RegisterMethod("CheckInterstitial", [this] { CheckInterstitial(); });
    RegisterMethod("ShowNextBtn", [this] { ShowNextBtn(); });
    RegisterMethod("TutorialTxtShow", [this] { TutorialTxtShow(); });
    RegisterMethod("SetTutorialNum", [this] { SetTutorialNum(); });
    RegisterMethod("RuleokBtnShow", [this] { RuleokBtnShow(); });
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
    MapNamesList = {"Classic 12", "Classic 16", "Classic 25", "Classic 36", "Classic 64",
                    "Diamond 12", "Diamond 21", "Diamond 24", "Diamond 37", "Diamond 52"};
    MapDotNumsList = {12, 16, 25, 36, 64, 12, 21, 24, 37, 52};
    MapScoreList = {40, 90, 160, 250, 500, 40, 120, 140, 270, 450};
    ColorList.assign(std::begin(kInterfaceColors), std::end(kInterfaceColors));

    PlayAnim(FirstBg, "FirstBgShow");
    IsSelectingMap = true;
    Show(ContinueBtn, false);
    Show(SettingView, false);
    InitLevelBtnsScrollView();
    ResetScoreTxts(false);
}

void UiManager::Update(float) {
    engine::Vec2 size = engine::Get().CanvasSize();
    if (!(size == canvasSize_)) {
        canvasSize_ = size;
        for (engine::Node* panel : FullScreenPanels)
            if (panel) panel->rect.size = size;
    }
    PlaceErrorTxt();
    // The finger keeps showing its move for as long as it is on screen.
    if (FingerSprite && FingerSprite->ActiveInHierarchy() && FingerSprite->animator &&
        !FingerSprite->animator->playing() && !FingerSprite->animator->current().empty())
        FingerSprite->animator->Play(FingerSprite->animator->current());
}

void UiManager::PlaceErrorTxt() {
    // Between the board's lower edge and the bottom bar, never over the board: the board
    // is fitted to the camera, so its edge is only known on screen.
    GameManager* gm = GameManager::instance;
    if (!ErrorTxt || !BottomBar || !gm || gm->BoardHeight <= 0) return;
    engine::Engine& engine = engine::Get();
    const float scale = engine.CanvasScale();
    engine::Vec2 barCentre, barSize;
    engine.CanvasRect(*BottomBar, barCentre, barSize);
    const float barTop = (barCentre.y - barSize.y * 0.5f) / scale;
    const float boardBottom =
        engine.WorldToScreen(gm->GetAbsPos({0, 0}) - engine::Vec3{0, 0.5f, 0}).y / scale;
    const float height = ErrorTxt->rect.size.y;
    const float canvasHeight = engine.CanvasSize().y;
    // Centre in the gap; when the gap is too small, keep clear of the board first.
    float centre = (boardBottom + barTop) * 0.5f;
    centre = std::min(centre, barTop - ErrorTxtGap - height * 0.5f);
    centre = std::max(centre, boardBottom + ErrorTxtGap + height * 0.5f);
    // ErrorTxt hangs from the bottom of the canvas.
    float offset = centre - canvasHeight;
    if (std::abs(ErrorTxt->rect.offset.y - offset) > 0.01f) {
        ErrorTxt->rect.anchor = {0.5f, 1.0f};
        ErrorTxt->rect.offset.y = offset;
        engine.dirty = true;
    }
}

engine::Color UiManager::MapColor(int32_t map) const {
    int32_t entry = ((map % 5) + 5) % 5;
    if (entry < static_cast<int32_t>(ColorList.size())) return ColorList[entry];
    return kInterfaceColors[entry];
}

std::string UiManager::MapName(int32_t map) const {
    if (map >= 0 && map < static_cast<int32_t>(MapNamesList.size())) return MapNamesList[map];
    return "";
}

// ---- menus ------------------------------------------------------------------------------

void UiManager::InitLevelBtnsScrollView() {
    if (!pLevelBtn || !LevelBtnsContent) {
        Diagnostic("UiManager: no level button template; the level list stays empty");
        return;
    }
    for (int32_t i = 0; i < kLevelButtons; ++i) {
        engine::Node* n = engine::Get().Instantiate(pLevelBtn, {0, 0, 0}, LevelBtnsContent);
        if (!n) continue;
        n->scale = {1, 1, 1};
        LevelBtn* btn = n->GetBehaviour<LevelBtn>();
        if (!btn) continue;
        btn->SetBtnLevelNum(i);
        LevelBtnList.push_back(btn);
    }
    Show(LevelBtnsScrollView, false);
}

void UiManager::ResetMenu() {
    TempMapNum = keys::ReadMapNum();
    ResetLevelBtnsLooks();
}

void UiManager::ResetLevelBtnsLooks() {
    for (LevelBtn* btn : LevelBtnList)
        if (btn) btn->SetColor(TempMapNum);
}

void UiManager::SelectMap(int32_t n) {
    TempMapNum = n;
    ResetLevelBtnsLooks();
    SetText(MapBgTitle, "Levels");
    IsSelectingMap = false;
    Show(LevelBtnsScrollView, true);
    const bool known = n >= 0 && n < static_cast<int32_t>(MapDotNumsList.size());
    SetText(MapDotsNumTxt, known ? std::to_string(MapDotNumsList[n]) + " dots" : "");
    SetText(MapNameTxt, MapName(n));
    if (MapNameTxt && MapNameTxt->label) MapNameTxt->label->color = MapColor(n);
}

void UiManager::ClickContinueBtn() {
    if (IsSelectingMap) {
        SelectMap(TempMapNum);
        LogEvent("ClickMapsConBtn", "");
    } else {
        Show(MapsBg, false);
        if (GameManager::instance) TempMapNum = GameManager::instance->MapNum;
        LogEvent("ClickLevelsBtn", "");
    }
}

void UiManager::ClickBackBtn() {
    GameManager* gm = GameManager::instance;
    if (gm && gm->TutorialNum != -1) {
        Show(FirstBg, true);
        return;
    }
    LogEvent("ClickGameBackBtn", "");
    SelectMap(TempMapNum);
    Show(MapsBg, true);
    Show(ContinueBtn, true);
    SetSettingView(false);
}

void UiManager::ClickMapBtn() {
    // The map list itself belongs to the menus; until it is there the game screen's map
    // button opens the current map's level list.
    Show(MapsBg, true);
    SelectMap(TempMapNum);
    Show(ContinueBtn, true);
    IsSelectingMap = false;
    LogLevelEvent("ClickSelectMapBtn", "");
}

void UiManager::FClickContinueBtn() {
    LogEvent("FClickContinueBtn", "");
    Show(FirstBg, false);
    Show(MapsBg, false);
    Show(RuleBg, false);
    if (GameManager::instance) GameManager::instance->LoadTheGame(-1);
}

// ---- game screen ------------------------------------------------------------------------

void UiManager::LoadTheGame() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    ShowSoundIcons(gm->IsSoundOn);
    ShowMusicIcons(gm->IsMusicOn);
    SetSettingView(false);
    Show(RuleBg, false);
    SetRestartAndUndoBtn(false);
    SetClickable(HintBtn, true);
    Tint(HintBtnIcon, kIconWorking);
    SetPicture(HintBtnIcon, HintOff);
    for (engine::Node* n : {ErrorTxt, TutorialNextBtn, NextBtn, MapBtn, LoadingView, GameScoreTxt})
        Show(n, false);

    if (gm->TutorialNum == -1) {
        SetText(GameLevelNumTxt, "Level " + std::to_string(gm->LevelNum + 1));
        SetText(GameMapNameTxt, MapName(gm->MapNum));
        if (GameMapNameTxt && GameMapNameTxt->label)
            GameMapNameTxt->label->color = MapColor(gm->MapNum);
        for (engine::Node* n : {BackBtn, UndoBtn, RestartBtn, HintBtn}) Show(n, true);
        Show(TutorialTxtBg, false);
        Show(FingerSprite, false);
        // The way on wears the colour of the map being played.
        const engine::Color mapColor = MapColor(gm->MapNum);
        Tint(NextBtn, mapColor);
        if (NextBtnTxt && NextBtnTxt->label) NextBtnTxt->label->color = ReadableOn(mapColor);
    } else {
        SetText(GameLevelNumTxt, "");
        SetText(GameMapNameTxt, "");
        Show(BackBtn, keys::GetInt(keys::kHasSeenTutorial, 0) > 0);
        for (engine::Node* n : {UndoBtn, RestartBtn, HintBtn}) Show(n, false);
        Show(TutorialTxtBg, true);
        Show(FingerSprite, true);
    }
}

void UiManager::GameError(bool _isTrue) {
    SetText(ErrorTxt, kErrorText);
    Show(ErrorTxt, _isTrue);
}

void UiManager::SetRestartAndUndoBtn(bool _isEnable) {
    const bool gameEnable = GameManager::instance && GameManager::instance->IsGameEnable;
    const bool on = _isEnable && gameEnable;
    Tint(UndoBtnIcon, on ? kIconWorking : kIconNotWorking);
    Tint(RestartBtnIcon, on ? kIconWorking : kIconNotWorking);
    SetClickable(UndoBtn, on);
    SetClickable(RestartBtn, on);
    SetClickable(HintBtn, gameEnable);
    Tint(HintBtnIcon, gameEnable ? kIconWorking : kIconNotWorking);
    engine::Get().dirty = true;
}

void UiManager::GameFinish(int32_t _totalScore) {
    Diagnostic("GameFinish");
    for (engine::Node* n : {UndoBtn, RestartBtn, HintBtn}) Show(n, false);
    if (_totalScore == -1)
        Invoke("CheckInterstitial", kFinishDelay);
    else
        Invoke("ShowTotalScore", kFinishDelay);
}

void UiManager::ShowTotalScore() {
    Show(GameScoreTxt, true);
    ResetScoreTxts(true);
    Show(NextBtn, false);
    Show(MapBtn, false);
}

void UiManager::ResetScoreTxts(bool _withAnim) {
    TotalScore = keys::GetInt(keys::kTotalScore, 0);
    SetText(FScoreTxt, ScoreText(TotalScore));
    SetText(MapScoreTxt, ScoreText(TotalScore));
    if (_withAnim) {
        AddScoreStep = 0;
        Invoke("AddScore", kCountUpDelay);
    } else {
        SetText(GameScoreTxt, ScoreText(TotalScore));
    }
}

void UiManager::AddScore() {
    const int32_t s = AddScoreStep;
    if (s == 0 && SoundManager::instance) SoundManager::instance->Play("AddScore");
    // Wide arithmetic so that no total and no step can overflow; the same value as the
    // 32-bit formula wherever that one is defined. Between the two totals for the steps
    // 0 to 10; anything else is held to the 32-bit range.
    const int64_t wideStep = s;
    const int64_t shown =
        (wideStep * TotalScore + (10 - wideStep) * static_cast<int64_t>(OldTotalScore)) / 10;
    SetText(GameScoreTxt,
            ScoreText(static_cast<int32_t>(std::clamp<int64_t>(
                shown, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))));
    AddScoreStep = s < std::numeric_limits<int32_t>::max() ? s + 1 : s;
    if (AddScoreStep > 10)
        Invoke("CheckInterstitial", kAfterCountUpDelay);
    else
        Invoke("AddScore", kCountUpStepDelay);
}

void UiManager::CheckInterstitial() {
    // No advert manager is in the game yet: no advert is ever due.
    ShowNextBtn();
}

void UiManager::ShowNextBtn() {
    GameManager* gm = GameManager::instance;
    if (gm && gm->TutorialNum != -1) {
        Show(TutorialNextBtn, true);
        PlayAnim(TutorialNextBtn, "NextBtnShow");
        return;
    }
    Show(NextBtn, true);
    PlayAnim(NextBtn, "NextBtnShow");
    Show(MapBtn, true);
    Show(LoadingView, false);
}

void UiManager::SetSettingView(bool _isSettingViewShow) {
    if (IsSettingViewShow == _isSettingViewShow) return;
    IsSettingViewShow = _isSettingViewShow;
    if (_isSettingViewShow) {
        Diagnostic("IsSettingViewShowTrue");
        Show(SettingView, true);
    }
    PlayAnim(SettingView, _isSettingViewShow ? "SettingViewShow" : "SettingViewHide");
}

void UiManager::ClickNextBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->NextLevel();
    LogLevelEvent("ClickNextBtn", "");
}

void UiManager::ClickRestartBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    LogLevelEvent("Restart", "");
    gm->LoadTheGame(-1);
}

void UiManager::ClickUndoBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    LogLevelEvent("Undo", "");
    gm->Undo();
}

void UiManager::ClickHintBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    const std::string key = keys::HintHasShow(gm->MapNum, gm->LevelNum);
    if (keys::GetInt(key, 0) != 1) {
        // The first hint of a level is where an advert would be tried; with no advert
        // manager yet there is none to wait for, so the cover is not raised.
        keys::SetInt(key, 1);
    }
    gm->SwitchHint();
    SetPicture(HintBtnIcon, gm->IsHintShow ? HintOn : HintOff);
    if (gm->IsHintShow) LogLevelEvent("ShowHint", "");
}

void UiManager::ClickSettingBtn() {
    LogEvent("ClickSettingBtn", "");
    SetSettingView(!IsSettingViewShow);
}

void UiManager::ShowSoundIcons(bool on) {
    SetPicture(SoundBtnIcon, on ? spSoundOn : spSoundOff);
    SetPicture(FSoundBtnIcon, on ? spSoundOn : spSoundOff);
}

void UiManager::ShowMusicIcons(bool on) {
    SetPicture(MusicBtnIcon, on ? spMusicOn : spMusicOff);
    SetPicture(FMusicBtnIcon, on ? spMusicOn : spMusicOff);
}

void UiManager::ClickSoundBtn() {
    LogEvent("ClickSoundBtn", "");
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsSoundOn = !gm->IsSoundOn;
    ShowSoundIcons(gm->IsSoundOn);
    keys::SetInt(keys::kIsSoundOn, gm->IsSoundOn ? 1 : 0);
}

void UiManager::ClickMusicBtn() {
    LogEvent("ClickMusicBtn", "");
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsMusicOn = !gm->IsMusicOn;
    ShowMusicIcons(gm->IsMusicOn);
    keys::SetInt(keys::kIsMusicOn, gm->IsMusicOn ? 1 : 0);
    if (SoundManager* sound = SoundManager::instance) {
        if (gm->IsMusicOn)
            sound->BgmStart();
        else
            sound->BgmPause();
    }
}

// ---- tutorial and rules -----------------------------------------------------------------

void UiManager::SetTutorialTxt(const std::string& txt) {
    TutorialTxtStr = txt;
    PlayAnim(TutorialTxt, "TutorialTxtHide");
    Invoke("TutorialTxtShow", kTutorialTxtDelay);
}

void UiManager::TutorialTxtShow() {
    SetText(TutorialTxt, TutorialTxtStr);
    PlayAnim(TutorialTxt, "TutorialTxtShow");
}

void UiManager::SetTutorialNumWithDelay() {
    Show(FingerSprite, false);
    SetTutorialTxt(kTutorialStepDone);
    Invoke("SetTutorialNum", kTutorialStepDelay);
}

void UiManager::SetTutorialNum() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    Show(TutorialTxtBg, gm->TutorialNum > 0);
    if (gm->TutorialNum < 3) {
        SetTutorialTxt(kTutorialPrompt);
        Show(FingerSprite, true);
        PlayAnim(FingerSprite, "FingerMove" + std::to_string(gm->TutorialNum));
    } else {
        Show(FingerSprite, false);
        SetTutorialTxt(kTutorialFinished);
    }
}

void UiManager::ClickTutorialNextBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (keys::GetInt(keys::kHasSeenTutorial, 0) == 0)
        LogManager::LogEvent("ShowRule", "RuleImgNum", 0);
    gm->TutorialNum = -1;
    gm->LoadTheGame(-1);
    ShowRulesBg();
}

void UiManager::ShowRulesBg() {
    RuleImgNum = 0;
    Show(RuleBg, true);
    ResetRuleBg();
}

void UiManager::ResetRuleBg() {
    Show(RuleOkBtn, false);
    Invoke("RuleokBtnShow", kRuleOkDelay);
    SetText(RuleTitle,
            "Rules (" + std::to_string(RuleImgNum + 1) + " / " + std::to_string(kRulePages) + ")");
    for (size_t i = 0; i < RuleImgs.size(); ++i)
        Show(RuleImgs[i], static_cast<int32_t>(i) == RuleImgNum);
}

void UiManager::RuleokBtnShow() {
    Show(RuleOkBtn, true);
}

void UiManager::ClickRuleOkBtn() {
    if (RuleImgNum == kRulePages - 1) {
        Show(RuleBg, false);
        const int32_t seen = keys::GetInt(keys::kHasSeenTutorial, 0);
        Show(FirstBg, seen > 0);
        if (seen <= 0) {
            LogEvent("TutorialFinished", "");
            keys::SetInt(keys::kHasSeenTutorial, 1);
        }
    }
    RuleImgNum += 1;
    ResetRuleBg();
    LogManager::LogEvent("ShowRule", "RuleImgNum", RuleImgNum);
}

// ---- analytics --------------------------------------------------------------------------

void UiManager::LogEvent(const std::string& eventName, const std::string& moreStr) {
    if (GameManager::instance) GameManager::instance->LogEvent(eventName, moreStr);
}

void UiManager::LogLevelEvent(const std::string& eventName, const std::string& moreStr) {
    if (GameManager::instance) GameManager::instance->LogLevelEvent(eventName, moreStr);
}

}  // namespace game
