#include <algorithm>
#include <cmath>
#include <limits>

#include "board/game_manager.h"
#include "keys/keys.h"
#include "screens/level_btn.h"
#include "screens/scene_widgets.h"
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

namespace {

// The width of a one-line bold caption of `size` units (its em size).
float CaptionWidth(const std::string& text, float size);

}  // namespace

void UiManager::RegisterGameMethods() {
    // The finish chain acts only for the board it was started for: a board loaded
    // meanwhile (back, then a level) must not get the last board's score or way on.
    RegisterMethod("ShowTotalScore", [this] {
        if (ForThisBoard("ShowTotalScore")) ShowTotalScore();
    });
    RegisterMethod("AddScore", [this] {
        if (ForThisBoard("AddScore")) AddScore();
    });
    RegisterMethod("CheckInterstitial", [this] {
        if (ForThisBoard("CheckInterstitial")) CheckInterstitial();
    });
    RegisterMethod("ShowNextBtn", [this] { ShowNextBtn(); });
}

// ---- game screen ------------------------------------------------------------------------

void UiManager::LoadTheGame() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    ++boardLoads_;
    ShowRateDialogIfDue();  // never over a daily board
    const std::string oldLevelTxt =
        GameLevelNumTxt && GameLevelNumTxt->label() ? GameLevelNumTxt->label()->text : "";
    const std::string oldMapTxt =
        GameMapNameTxt && GameMapNameTxt->label() ? GameMapNameTxt->label()->text : "";
    const bool barWasDown = UndoBtn && !UndoBtn->active();
    ShowSoundIcons(gm->IsSoundOn);
    ShowMusicIcons(gm->IsMusicOn);
    SetSettingView(false);
    Show(RuleBg, false);
    SetRestartAndUndoBtn(false);
    SetClickable(HintBtn, true);
    ui::SetWorking(HintBtnIcon, true);
    SetPicture(HintBtnIcon, HintOff);
    for (engine::Node* n : {ErrorTxt, TutorialNextBtn, NextBtn, MapBtn, LoadingView, GameScoreTxt,
                            TryHardView, SolvedView, DailyResultView, BottomBarLeave})
        Show(n, false);
    if (mTutorialMask) mTutorialMask->SetMaskState(gm->TutorialNum);

    if (gm->IsDaily && gm->TutorialNum == -1) {
        LoadDailyLabels();
    } else if (gm->TutorialNum == -1) {
        SetText(GameLevelNumTxt, "Level " + std::to_string(gm->LevelNum + 1));
        SetText(GameMapNameTxt, MapName(gm->MapNum));
        LayOutGameCaption(gm->MapNum, gm->LevelNum);
        for (engine::Node* n : {BackBtn, UndoBtn, RestartBtn, HintBtn}) Show(n, true);
        Show(TutorialTxtBg, false);
        Show(FingerSprite, false);
    } else {
        SetText(GameLevelNumTxt, "");
        SetText(GameMapNameTxt, "");
        LayOutGameCaption(-1, -1);
        Show(BackBtn, keys::GetInt(engine(), keys::kHasSeenTutorial, 0) > 0);
        for (engine::Node* n : {UndoBtn, RestartBtn, HintBtn}) Show(n, false);
        Show(TutorialTxtBg, true);
        Show(FingerSprite, true);
        // A replay would otherwise open on the last run's closing text and its last drag.
        TutorialTxtStr = kTutorialPrompt;
        SetText(TutorialTxt, TutorialTxtStr);
        PlayAnim(FingerSprite, "FingerMove0");
    }
    const bool labelsChanged =
        (GameLevelNumTxt && GameLevelNumTxt->label() &&
         GameLevelNumTxt->label()->text != oldLevelTxt) ||
        (GameMapNameTxt && GameMapNameTxt->label() && GameMapNameTxt->label()->text != oldMapTxt);
    PlayBoardArrival(labelsChanged, barWasDown && UndoBtn && UndoBtn->active());
}

void UiManager::PlayBoardArrival(bool labelsChanged, bool barReturns) {
    // Looks only: nothing here waits, and every control stays live while it plays.
    Show(BoardVeil, true);
    PlayAnim(BoardVeil, "BoardVeilFade");
    if (labelsChanged) PlayAnim(TopBar, "TopBarShow");
    if (barReturns) PlayAnim(BottomBar, "BottomBarShow");
}

void UiManager::GameError(bool _isTrue) {
    SetText(ErrorTxt, kErrorText);
    Show(ErrorTxt, _isTrue);
}

void UiManager::SetRestartAndUndoBtn(bool _isEnable) {
    const bool gameEnable = GameManager::instance && GameManager::instance->IsGameEnable;
    const bool on = _isEnable && gameEnable;
    ui::SetWorking(UndoBtnIcon, on);
    ui::SetWorking(RestartBtnIcon, on);
    SetClickable(UndoBtn, on);
    SetClickable(RestartBtn, on);
    SetClickable(HintBtn, gameEnable);
    ui::SetWorking(HintBtnIcon, gameEnable);
    MarkChanged();
}

void UiManager::GameFinish(int32_t _totalScore) {
    Diagnostic(engine(), "GameFinish");
    HideBarForFinish();
    // A level (first pass or not) says so while the board plays its finish, with what a
    // first pass earned; the tutorial has its own closing words.
    GameManager* gm = GameManager::instance;
    if (gm && gm->TutorialNum == -1) {
        const int64_t gain =
            _totalScore == -1 ? 0 : static_cast<int64_t>(_totalScore) - OldTotalScore;
        ShowSolvedBadge(MapColor(gm->MapNum), gain);
    }
    if (_totalScore == -1)
        InvokeForBoard("CheckInterstitial", kFinishDelay);
    else
        InvokeForBoard("ShowTotalScore", kFinishDelay);
}

void UiManager::HideBarForFinish() {
    engine::Node* buttons[] = {UndoBtn, RestartBtn, HintBtn};
    bool any = false;
    for (size_t i = 0; i < std::size(buttons); ++i) {
        engine::Node* btn = buttons[i];
        engine::Node* likeness = BottomBarLeave && i < BottomBarLeave->children().size()
                                     ? BottomBarLeave->children()[i].get()
                                     : nullptr;
        const bool shown = btn && btn->ActiveInHierarchy();
        Show(btn, false);
        if (!likeness) continue;
        Show(likeness, shown);
        any = any || shown;
        if (!shown) continue;
        // The same picture in the same state: a button that did nothing leaves faint.
        engine::Node* icon = btn->Find(btn->name + "Icon");
        engine::Node* edge = btn->Find(btn->name + "Edge");
        engine::Node* copyEdge = likeness->Find(likeness->name + "Edge");
        engine::Node* copyIcon = likeness->Find(likeness->name + "Icon");
        if (icon && copyIcon) {
            if (icon->sprite()) SetPicture(copyIcon, icon->sprite()->picture);
            copyIcon->SetStyleState(icon->style().state);
        }
        if (edge && copyEdge) copyEdge->SetStyleState(edge->style().state);
    }
    Show(BottomBarLeave, any);
    if (any) PlayAnim(BottomBarLeave, "BottomBarLeave");
}

void UiManager::ShowSolvedBadge(engine::Color disc, int64_t gain) {
    if (!SolvedView || SolvedView->children().empty()) return;
    Tint(SolvedCheck, disc);
    Tint(SolvedCheckIcon, ReadableOn(disc));
    engine::Node* card = SolvedView->children().front().get();
    const float base = SolvedView->rect().size.x - card->rect().size.x;  // the shadow's spread
    float width = scene::kSolvedBadge.x;
    if (gain > 0 && SolvedGainTxt && SolvedGainTxt->label()) {
        const std::string text = "+" + std::to_string(gain);
        SetText(SolvedGainTxt, text);
        const float w = CaptionWidth(text, SolvedGainTxt->label()->size);
        engine::RectLayout& r = SolvedGainTxt->EditRect();
        r.offset.x = scene::kSolvedGainLeft + w * 0.5f;
        r.size.x = w + 4;
        width = scene::kSolvedGainLeft + w + scene::kSolvedBadgeEnd;
    }
    Show(SolvedGainTxt, gain > 0);
    card->EditRect().size.x = width;
    SolvedView->EditRect().size.x = width + base;
    Show(SolvedView, true);
    PlayAnim(SolvedView, "SolvedViewShow");
}

void UiManager::ShowTotalScore() {
    Show(GameScoreTxt, true);
    PlayAnim(GameScoreTxt, "GameScoreTxtShow");
    ResetScoreTxts(true);
    Show(NextBtn, false);
    Show(MapBtn, false);
}

void UiManager::ResetScoreTxts(bool _withAnim) {
    TotalScore = keys::GetInt(engine(), keys::kTotalScore, 0);
    SetText(FScoreTxt, ScoreText(TotalScore));
    SetText(MapScoreTxt, ScoreText(TotalScore));
    if (_withAnim) {
        AddScoreStep = 0;
        InvokeForBoard("AddScore", kCountUpDelay);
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
        InvokeForBoard("CheckInterstitial", kAfterCountUpDelay);
    } else {
        InvokeForBoard("AddScore", kCountUpStepDelay);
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
    if (tryHard) {
        // The note takes the badge's place.
        Show(SolvedView, false);
        PlayAnim(TryHardView, "TryHardViewShow");
    }
}

namespace {

// Advances of the caption font (bold, in ems): the map names, the
// digits and the separators. Anything else counts as an average letter.
float CaptionAdvance(char32_t c) {
    switch (c) {
        case ' ':
            return 0.280f;
        case '/':
            return 0.568f;
        case '0':
            return 0.614f;
        case '1':
            return 0.364f;
        case '2':
            return 0.536f;
        case '3':
            return 0.522f;
        case '4':
            return 0.708f;
        case '5':
            return 0.579f;
        case '6':
            return 0.548f;
        case '7':
            return 0.569f;
        case '8':
            return 0.588f;
        case '9':
            return 0.548f;
        case 'C':
            return 0.627f;
        case 'D':
            return 0.715f;
        case 'a':
            return 0.623f;
        case 'c':
            return 0.515f;
        case 'd':
            return 0.623f;
        case 'i':
            return 0.236f;
        case 'l':
            return 0.270f;
        case 'm':
            return 0.922f;
        case 'n':
            return 0.596f;
        case 'o':
            return 0.614f;
        case 's':
            return 0.482f;
        case 0xB7:
            return 0.222f;
        default:
            return 0.58f;
    }
}

constexpr float kMapNameWidth = 200;  // the map name's box when no row is laid out

float CaptionWidth(const std::string& text, float size) {
    float ems = 0;
    for (unsigned char c : text)
        if (c < 0x80) ems += CaptionAdvance(c);
    return ems * size;
}

}  // namespace

void UiManager::LayOutGameCaption(int32_t map, int32_t level) {
    const bool onLevel = map >= 0 && level >= 0;
    SetText(GameLevelPosTxt,
            onLevel ? std::to_string(level + 1) + " / " + std::to_string(keys::kLevelsPerMap) : "");
    Show(GameLevelPosDot, onLevel);
    if (!GameMapNameTxt || !GameLevelPosTxt || !GameLevelPosDot) return;
    if (!onLevel) {
        GameMapNameTxt->EditRect().offset.x = 0;
        GameMapNameTxt->EditRect().size.x = kMapNameWidth;
        return;
    }
    // One row, centred as a whole: name, dot, place.
    const float size = GameMapNameTxt->label() ? GameMapNameTxt->label()->size : 13;
    constexpr float kGap = 5;
    const float name = CaptionWidth(MapName(map), size);
    const float dot = CaptionAdvance(0xB7) * size;
    const float place =
        CaptionWidth(GameLevelPosTxt->label() ? GameLevelPosTxt->label()->text : "", size);
    const float left = -(name + kGap + dot + kGap + place) * 0.5f;
    // Each label's box hugs its text, so the row claims no more of the bar than it shows.
    constexpr float kSlack = 4;
    GameMapNameTxt->EditRect().offset.x = left + name * 0.5f;
    GameMapNameTxt->EditRect().size.x = name + kSlack;
    GameLevelPosDot->EditRect().offset.x = left + name + kGap + dot * 0.5f;
    GameLevelPosTxt->EditRect().offset.x = left + name + kGap + dot + kGap + place * 0.5f;
    GameLevelPosTxt->EditRect().size.x = place + kSlack;
    MarkChanged();
}

void UiManager::SetSettingView(bool _isSettingViewShow) {
    if (IsSettingViewShow == _isSettingViewShow) return;
    IsSettingViewShow = _isSettingViewShow;
    if (_isSettingViewShow) {
        Diagnostic(engine(), "IsSettingViewShowTrue");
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
    if (gm->IsDaily) {
        gm->LoadDailyBoard(gm->DailyBoard, gm->DailyDay);
        return;
    }
    LogLevelEvent("Restart", "");
    gm->LoadTheGame(-1);
}

void UiManager::ClickUndoBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (!gm->IsDaily) LogLevelEvent("Undo", "");
    gm->Undo();
}

// ClickHintBtn is with the advert pacing in ui_manager_ads.cpp.

void UiManager::ClickSettingBtn() {
    LogEvent("ClickSettingBtn", "");
    SetSettingView(!IsSettingViewShow);
}

void UiManager::ShowSoundIcons(bool on) {
    for (engine::Node* icon : {SoundBtnIcon, FSoundBtnIcon})
        ui::ShowSwitch(icon, on ? spSoundOn : spSoundOff, on);
}

void UiManager::ShowMusicIcons(bool on) {
    for (engine::Node* icon : {MusicBtnIcon, FMusicBtnIcon})
        ui::ShowSwitch(icon, on ? spMusicOn : spMusicOff, on);
}

void UiManager::ClickSoundBtn() {
    // The event line follows the switch's save to the disk.
    keys::Batch batch(engine());
    LogEvent("ClickSoundBtn", "");
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsSoundOn = !gm->IsSoundOn;
    ShowSoundIcons(gm->IsSoundOn);
    keys::SetInt(engine(), keys::kIsSoundOn, gm->IsSoundOn ? 1 : 0);
}

void UiManager::ClickMusicBtn() {
    keys::Batch batch(engine());
    LogEvent("ClickMusicBtn", "");
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IsMusicOn = !gm->IsMusicOn;
    ShowMusicIcons(gm->IsMusicOn);
    keys::SetInt(engine(), keys::kIsMusicOn, gm->IsMusicOn ? 1 : 0);
    if (SoundManager* sound = SoundManager::instance) {
        if (gm->IsMusicOn)
            sound->BgmStart();
        else
            sound->BgmPause();
    }
}

}  // namespace game
