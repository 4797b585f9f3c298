// The rating prompt: a dimmed cover over the game screen with one white card holding the
// question, the star row and the buttons.
#include <string>
#include <vector>

#include "screens/rate_dialog.h"
#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;

namespace {

constexpr Vec2 kRateCard{328, 288};  // wide enough for the spaced stars, 16 units in from the edges
constexpr float kTitleY = 80;        // centre of the title, from the card's top
constexpr Vec2 kTitleBox{280, 110};
constexpr float kTitleSize = 17;
constexpr float kStarsY = 200;
// A finger kStarLead ahead of a star already chooses it, so a star's right edge must stay
// left of the next star's lead: every press inside star k then gives k.
constexpr float kStarPitch = 64;
constexpr float kStarSide = 40;
static_assert(kStarSide / 2 < kStarPitch - RateDialog::kStarLead);
constexpr Vec2 kStarRow{296, 72};
// Under the stars, one line that says how they are set; it goes with them.
constexpr float kStarHintDrop = 44;  // its centre below the row's
constexpr float kStarHintSize = 13;
// After a low rating the Close button takes the stars' place, a little lower as their line
// goes with them; from the card's bottom.
constexpr float kButtonsY = kStarsY + 12 - kRateCard.y;
constexpr Vec2 kHalfPill{132, 52};

}  // namespace

void BuildRateDialog(UiManager* ui, Node* root) {
    Node* cover =
        Member(FullScreen(root, "RateDialogCover", engine::Role::Scrim), "RateDialogCover");
    ui->RateDialogCover = cover;
    auto* dialog = cover->AddBehaviour<RateDialog>();
    dialog->RateDialogCover = cover;

    Node* card = Card(cover, "RateCard", {0.5f, 0.5f}, {0, 0}, kRateCard)->children().front().get();
    dialog->Title =
        Member(Text(card, "Title", {0.5f, 0.0f}, {0, kTitleY}, kTitleBox, RateDialog::kAskTitle,
                    kTitleSize, engine::FontStyle::Bold, engine::Role::Title),
               "Title");

    Node* row = Member(Child(card, "StarRow", {0.5f, 0.0f}, {0, kStarsY}, kStarRow), "StarRow");
    dialog->StarRow = row;
    auto* starImg = row->AddBehaviour<StarImg>();
    starImg->mRateDialog = dialog;
    row->AddTouchReceiver(starImg);
    Node** stars[5] = {&dialog->Star1, &dialog->Star2, &dialog->Star3, &dialog->Star4,
                       &dialog->Star5};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "Star" + std::to_string(i + 1);
        Node* star = Member(
            Child(row, name, {0.5f, 0.5f}, {(i - 2) * kStarPitch, 0}, {kStarSide, kStarSide}),
            name);
        star->AddSprite(Picture::MakeIcon("star"), {1, 1}, RateDialog::kStarOff, 0);
        *stars[i] = star;
    }
    Text(row, "StarHint", {0.5f, 0.5f}, {0, kStarHintDrop}, {kStarRow.x, 18},
         "drag along the stars", kStarHintSize, engine::FontStyle::Bold, engine::Role::Caption);

    dialog->CloseBtn =
        Pill(card, "CloseBtn", {0.5f, 1.0f}, {0, kButtonsY}, "Close", engine::Role::Primary,
             "ClickNoBtn", [dialog] { dialog->ClickNoBtn(); });
    dialog->NoBtn =
        Pill(card, "NoBtn", {0.5f, 1.0f}, {-(kHalfPill.x + 8) * 0.5f, kButtonsY}, "Not now",
             engine::Role::Secondary, "ClickNoBtn", [dialog] { dialog->ClickNoBtn(); });
    dialog->YesBtn =
        Pill(card, "YesBtn", {0.5f, 1.0f}, {(kHalfPill.x + 8) * 0.5f, kButtonsY}, "Rate",
             engine::Role::Primary, "ClickYesBtn", [dialog] { dialog->ClickYesBtn(); });
    for (Node* b : {dialog->NoBtn, dialog->YesBtn}) {
        b->EditRect().size = kHalfPill;
        b->children().front()->EditRect().size = kHalfPill;
    }
    for (Node* b : {dialog->CloseBtn, dialog->NoBtn, dialog->YesBtn}) b->SetActive(false);
    cover->SetActive(false);
}

}  // namespace game
