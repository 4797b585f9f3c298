#include <algorithm>
#include <cmath>
#include <limits>

#include "board/game_manager.h"
#include "screens/keys.h"
#include "screens/level_btn.h"
#include "screens/tutorial_mask.h"
#include "screens/ui_helpers.h"
#include "screens/ui_manager.h"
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

void UiManager::RegisterGameMethods() {
    RegisterMethod("ShowTotalScore", [this] { ShowTotalScore(); });
    RegisterMethod("AddScore", [this] { AddScore(); });
    RegisterMethod("CheckInterstitial", [this] { CheckInterstitial(); });
    RegisterMethod("ShowNextBtn", [this] { ShowNextBtn(); });
}

// ---- game screen ------------------------------------------------------------------------

void UiManager::LoadTheGame() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    ShowRateDialogIfDue();
    ShowSoundIcons(gm->IsSoundOn);
    ShowMusicIcons(gm->IsMusicOn);
    SetSettingView(false);
    Show(RuleBg, false);
    SetRestartAndUndoBtn(false);
    SetClickable(HintBtn, true);
    Tint(HintBtnIcon, kIconWorking);
    SetPicture(HintBtnIcon, HintOff);
    for (engine::Node* n :
         {ErrorTxt, TutorialNextBtn, NextBtn, MapBtn, LoadingView, GameScoreTxt, TryHardView})
        Show(n, false);
    if (mTutorialMask) mTutorialMask->SetMaskState(gm->TutorialNum);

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
        // A replay would otherwise open on the last run's closing text and its last drag.
        TutorialTxtStr = kTutorialPrompt;
        SetText(TutorialTxt, TutorialTxtStr);
        PlayAnim(FingerSprite, "FingerMove0");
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
    PlayAnim(GameScoreTxt, "GameScoreTxtShow");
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
    if (AddScoreStep > 10) {
        PlayAnim(GameScoreTxt, "GameScoreTxtPop");
        Invoke("CheckInterstitial", kAfterCountUpDelay);
    } else {
        Invoke("AddScore", kCountUpStepDelay);
    }
}

// CheckInterstitial is with the advert pacing in ui_manager_ads.cpp.

void UiManager::ShowNextBtn() {
    GameManager* gm = GameManager::instance;
    // The advert cover goes on a tutorial board too: left up after an advert, it would
    // lie over the tutorial's next button and hold the player there.
    Show(LoadingView, false);
    if (gm && gm->TutorialNum != -1) {
        Show(TutorialNextBtn, true);
        PlayAnim(TutorialNextBtn, "NextBtnShow");
        return;
    }
    Show(NextBtn, true);
    PlayAnim(NextBtn, "NextBtnShow");
    Show(MapBtn, true);
    // By now the finish has stored the next level, so this is about the level Next opens.
    const bool tryHard = gm && gm->ShouldShowTryHard();
    Show(TryHardView, tryHard);
    if (tryHard) PlayAnim(TryHardView, "TryHardViewShow");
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

// ClickHintBtn is with the advert pacing in ui_manager_ads.cpp.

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

}  // namespace game
