/*
 * Runs the tutorial prompts and the rule pages, with delayed calls between their steps. A finished
 * step shows its praise, waits, and then SetTutorialNum sets the text, finger and mask from the
 * TutorialNum that GameManager holds at that moment. Each text change is itself a hide, a delay
 * and a show. The rule pages follow RuleImgNum, which ClickRuleOkBtn advances.
 */
#include <algorithm>
#include <cmath>

#include "board/game_manager.h"
#include "keys/keys.h"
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

namespace {

constexpr const char* kTutorialStepDone = "Well done!";
constexpr const char* kTutorialFinished = "Great job!\nYou finished the level!";
// Used for the page title and the last-page test. The pictures come from RuleImgs, which has its
// own size, so the two must be changed together.
constexpr int32_t kRulePages = 4;

}  // namespace

// Invoke finds the delayed steps by these names, so they must match the strings passed to it
// exactly.
void UiManager::RegisterTutorialMethods() {
    RegisterMethod("TutorialTxtShow", [this] { TutorialTxtShow(); });
    RegisterMethod("SetTutorialNum", [this] { SetTutorialNum(); });
    RegisterMethod("RuleokBtnShow", [this] { RuleokBtnShow(); });
}

// ---- tutorial and rules -----------------------------------------------------------------

void UiManager::SetTutorialTxt(const std::string& txt) {
    // Kept until the delay ends, so the old words stay while they animate out. If a second text
    // arrives before then, both delayed calls show the newer one.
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
    GameManager* gm = GameManager::instance;
    // At 3 the next state is the finished message, so the mask goes at once instead of waiting for
    // the delay.
    if (gm && gm->TutorialNum == 3 && mTutorialMask) mTutorialMask->HideAll();
    Invoke("SetTutorialNum", kTutorialStepDelay);
}

void UiManager::SetTutorialNum() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    Show(TutorialTxtBg, gm->TutorialNum > 0);
    // Steps below 3 show the prompt and their own finger movement, for example "FingerMove2" at
    // step 2. From 3 on the finger is hidden and the finishing text appears.
    if (gm->TutorialNum < 3) {
        SetTutorialTxt(UiManager::kTutorialPrompt);
        Show(FingerSprite, true);
        PlayAnim(FingerSprite, "FingerMove" + std::to_string(gm->TutorialNum));
    } else {
        Show(FingerSprite, false);
        SetTutorialTxt(kTutorialFinished);
    }
    if (mTutorialMask) mTutorialMask->SetMaskState(gm->TutorialNum);
}

void UiManager::ClickTutorialNextBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    // Page 0 is logged only until the tutorial has been marked as seen; later pages are logged by
    // ClickRuleOkBtn.
    if (keys::GetInt(engine(), keys::kHasSeenTutorial, 0) == 0)
        LogManager::LogEvent(engine(), "ShowRule", "RuleImgNum", 0);
    // -1 means that no tutorial is running, as ClickBackBtn tests, and it is set before the load
    // so that the load already finds it.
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
    // The button stays away for kRuleOkDelay on each page, so that a page can't be dismissed the
    // moment it appears.
    Show(RuleOkBtn, false);
    Invoke("RuleokBtnShow", kRuleOkDelay);
    // RuleImgNum counts from 0 and the title from 1, so the first page reads "Rules (1 / 4)".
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
        const int32_t seen = keys::GetInt(engine(), keys::kHasSeenTutorial, 0);
        // The flag was read before it is set below, so a first-time player stays with the level
        // loaded behind the rules, while later readers return to the first screen.
        Show(FirstBg, seen > 0);
        if (seen <= 0) {
            keys::Batch batch(engine());  // the event line after the save
            LogEvent("TutorialFinished", "");
            keys::SetInt(engine(), keys::kHasSeenTutorial, 1);
        }
    }
    RuleImgNum += 1;
    ResetRuleBg();
    LogManager::LogEvent(engine(), "ShowRule", "RuleImgNum", RuleImgNum);
}

}  // namespace game
