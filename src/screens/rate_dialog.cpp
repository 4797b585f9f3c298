/*
 * Turns touches on a row of five stars into a rating, saves it and chooses what follows. StarImg
 * passes each press and drag position to RateDialog, which compares it with the measured star
 * centres and repaints the row; lifting the finger confirms. Four or five stars open the store
 * page and hide the cover, fewer swap the row for an apology. Set-up runs once, from the first
 * update or the first touch, whichever comes sooner.
 */
#include "screens/rate_dialog.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/url.h"
#include "keys/keys.h"
#include "screens/ui_helpers.h"
#include "services/game_settings.h"
#include "services/log_manager.h"

namespace game {

using ui::Diagnostic;
using ui::SetText;
using ui::Show;
using ui::Tint;

namespace {

void OpenStorePage(const engine::Engine* engine, const char* key, const char* def) {
    if (!engine || !engine->platform.url || !engine->platform.log) return;
    const engine::Platform& p = engine->platform;
    engine::OpenUrl(*p.url, *p.log, settings::Get(engine, key, def));
}

}  // namespace

void RateDialog::Update(float) {
    EnsureSetUp();
}

void RateDialog::EnsureSetUp() {
    if (!setUp_) {
        setUp_ = true;
        // The list must be filled before the next two calls, which both walk it.
        StarList = {Star1, Star2, Star3, Star4, Star5};
        TakeStarPositions();
        ResetDialog();
    }
}

void RateDialog::OnCanvasResized() {
    // The positions are the pointer's units: a new window shape moves the stars.
    if (setUp_) TakeStarPositions();
}

void RateDialog::TakeStarPositions() {
    const engine::Engine* eng = engine();
    if (!eng) return;
    const engine::Engine& e = *eng;
    const float scale = e.CanvasScale();
    float* pos[5] = {&posX1, &posX2, &posX3, &posX4, &posX5};
    for (size_t i = 0; i < 5; ++i) {
        engine::Node* star = i < StarList.size() ? StarList[i] : nullptr;
        // Screen pixels become canvas units, as Follow does for the finger: a centre at 300 px
        // with a scale of 1.5 is stored as 200.
        if (star) *pos[i] = e.NodeScreenCentre(*star).x / scale;
    }
}

void RateDialog::ResetDialog() {
    Show(NoBtn, false);
    Show(YesBtn, false);
    Show(CloseBtn, false);
    Show(StarRow, true);
    for (engine::Node* star : StarList) Show(star, true);
    SetStar(0);
    SetText(Title, kAskTitle);
}

// Counts the stars up to the first one whose centre, less kStarLead, is still right of the finger;
// the centres must ascend. With centres 60, 120, 180 and onwards, x = 90 passes 20 and 80 but not
// 140, so two stars light. Left of the first threshold gives 0, past the last gives 5.
void RateDialog::SetFingerPos(float x) {
    int32_t n = 5;
    const float pos[5] = {posX1, posX2, posX3, posX4, posX5};
    for (int32_t i = 0; i < 5; ++i) {
        if (x < pos[i] - kStarLead) {
            n = i;
            break;
        }
    }
    SetStar(n);
}

void RateDialog::SetStar(int32_t n) {
    Diagnostic(engine(), "SetStar");
    StarNum = n;
    for (size_t i = 0; i < StarList.size(); ++i) {
        engine::Node* star = StarList[i];
        if (!star) continue;
        const bool on = static_cast<int32_t>(i) < n;
        if (on) {
            // A star that was empty still wears the theme's track style, so that goes before the
            // fixed gold is applied.
            star->ClearStyle();
            Tint(star, kStarOn);
        } else {
            star->SetStyle({engine::Role::Track, engine::State::Normal, engine::Token::Fill});
            // The fixed grey is only for an engine without a style table; otherwise the theme
            // decides the empty fill.
            if (!star->engine() || !star->engine()->styleTable()) Tint(star, kStarOff);
        }
        // The outline, made on first need, drawn over the fill's rim.
        engine::Node* edge = star->Find("StarEdge");
        if (!edge && star->sprite()) {
            edge = star->NewChild("StarEdge");
            edge->EditRect().size = star->rect().size;
            edge->AddSprite(engine::Picture::MakeIcon("star_empty"), {1, 1}, kStarOffEdge,
                            star->sprite()->order + 1);
        }
        Tint(edge, on ? kStarOnEdge : kStarOffEdge);
    }
    MarkChanged();
}

void RateDialog::ConfirmSetStar() {
    // The finger was lifted left of the first star's threshold: nothing is saved and the prompt
    // stays up for another try.
    if (StarNum == 0) return;
    {
        // The inner braces end the batch here, before the store page is opened.
        keys::Batch batch(engine());  // the event line after the save
        LogManager::LogEvent(engine(), "StarRate", "StarNum", StarNum);
        keys::SetInt(engine(), keys::kStarNum, StarNum);
    }
    if (StarNum >= 4) {
        OpenStorePage(engine(), settings::kStorePageUrl, settings::kStorePageUrlDefault);
        Show(RateDialogCover, false);
        return;
    }
    for (engine::Node* star : StarList) Show(star, false);
    // Without its stars the row must not rate again: the thanked card takes no rating.
    Show(StarRow, false);
    SetText(Title, kSorryTitle);
    Show(NoBtn, false);
    Show(YesBtn, false);
    Show(CloseBtn, true);
}

// Leaves the stored rating as it is; the reset puts the row back to zero stars for the next
// showing.
void RateDialog::ClickNoBtn() {
    LogManager::LogEvent(engine(), "GooglePlayRate", "IsTrue", 0);
    Show(RateDialogCover, false);
    ResetDialog();
}

void RateDialog::ClickYesBtn() {
    LogManager::LogEvent(engine(), "GooglePlayRate", "IsTrue", 1);
    // A drag yields 5 at most, so 6 marks a Yes apart from any star count, and it replaces the
    // count saved earlier.
    keys::SetInt(engine(), keys::kStarNum, 6);
    OpenStorePage(engine(), settings::kMoreGamesUrl, settings::kMoreGamesUrlDefault);
    Show(RateDialogCover, false);
    ResetDialog();
}

// ---- the star row -------------------------------------------------------------------------

void StarImg::Follow(const engine::TouchEvent& e) {
    if (!mRateDialog) return;
    const engine::Engine* eng = engine();
    if (!eng) return;
    // A touch may come before the first Update. Without measured centres all five would be 0, no
    // threshold would stop the count, and any press would light five stars.
    mRateDialog->EnsureSetUp();
    mRateDialog->SetFingerPos(e.screen.x / eng->CanvasScale());
}

void StarImg::OnPointerDown(const engine::TouchEvent& e) {
    Follow(e);
}

void StarImg::OnDrag(const engine::TouchEvent& e) {
    Follow(e);
}

// The release position is not read: the rating is the one left by the last press or drag.
void StarImg::OnPointerUp(const engine::TouchEvent&) {
    if (mRateDialog) mRateDialog->ConfirmSetStar();
}

}  // namespace game
