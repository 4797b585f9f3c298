// The daily screen: today's board, the streak and the best streak, and the last 30 days
// (solved ones filled, each playable); and on the game screen, the way back and Share after
// a daily board, where the way on of a level would be.
#include <string>
#include <vector>

#include "screens/daily_record.h"
#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;

namespace {

constexpr Vec2 kBlock{360, 404};  // everything under the title, centred in the rest
constexpr float kBlockDrop = 34;  // the block's centre below the screen's middle
constexpr float kStatX = 72;      // the streak and best columns, from the middle
constexpr float kDayDisc = 38;
constexpr float kDayPitch = 46;
constexpr int kDayColumns = 6;
constexpr float kGridTop = 214;
// The result's way on: the daily screen's disc and Share, one group centred in the bar.
constexpr float kResultGap = 12;
constexpr float kResultWidth = kBarTouch + kResultGap + kPill.x;

}  // namespace

void BuildDailyScreen(UiManager* ui, Node* root) {
    ui->DailyBg = Member(FullScreen(root, "DailyBg", engine::Role::Surface), "DailyBg");
    BarButton(ui->DailyBg, "DailyBackBtn", {0.0f, 0.0f}, {kBarEdge, kTopBarY}, "back",
              "ClickDailyBackBtn", [ui] { ui->ClickDailyBackBtn(); });
    Text(ui->DailyBg, "DailyTitle", {0.5f, 0.0f}, {0, kTopBarY - 2}, {200, 36}, "Daily", 28,
         engine::FontStyle::Bold, engine::Role::Title);

    Node* block = Child(ui->DailyBg, "DailyBlock", {0.5f, 0.5f}, {0, kBlockDrop}, kBlock);
    ui->DailyTodayTxt = Member(Text(block, "DailyTodayTxt", {0.5f, 0.0f}, {0, 10}, {320, 20}, "",
                                    14, engine::FontStyle::Bold, engine::Role::Caption),
                               "DailyTodayTxt");
    ui->DailyStreakTxt =
        Member(Text(block, "DailyStreakTxt", {0.5f, 0.0f}, {-kStatX, 58}, {120, 44}, "0", 36,
                    engine::FontStyle::Bold, engine::Role::Title),
               "DailyStreakTxt");
    Text(block, "DailyStreakCap", {0.5f, 0.0f}, {-kStatX, 90}, {140, 18}, "day streak", 13,
         engine::FontStyle::Bold, engine::Role::Caption);
    ui->DailyBestTxt = Member(Text(block, "DailyBestTxt", {0.5f, 0.0f}, {kStatX, 58}, {120, 44},
                                   "0", 36, engine::FontStyle::Bold, engine::Role::Title),
                              "DailyBestTxt");
    Text(block, "DailyBestCap", {0.5f, 0.0f}, {kStatX, 90}, {140, 18}, "best streak", 13,
         engine::FontStyle::Bold, engine::Role::Caption);
    Node* play = ButtonNode(block, "DailyPlayBtn", {0.5f, 0.0f}, {0, 150}, {240, 56},
                            Picture::MakeRoundRect(0.5f), kChromePill, "ClickDailyPlayBtn",
                            [ui] { ui->ClickDailyDay(0); });
    Styled(play, engine::Role::Primary, engine::Token::Fill);
    Text(play, "DailyPlayBtnTxt", {0.5f, 0.5f}, {0, 0}, {240, 56}, "Play today", 18,
         engine::FontStyle::Bold, kOnChrome)
        ->SetStyle({engine::Role::Primary, engine::State::Normal, engine::Token::Text});

    // The last 30 days in calendar order, today last: a white disc each, filled in the
    // first interface colour once solved.
    ui->DailyDayBtns.assign(DailyRecord::kDays, nullptr);
    ui->DailyDayTxts.assign(DailyRecord::kDays, nullptr);
    for (int slot = 0; slot < DailyRecord::kDays; ++slot) {
        const int daysAgo = DailyRecord::kDays - 1 - slot;
        const float x =
            (static_cast<float>(slot % kDayColumns) - (kDayColumns - 1) * 0.5f) * kDayPitch;
        const float y = kGridTop + static_cast<float>(slot / kDayColumns) * kDayPitch;
        const std::string name = "DailyDay" + std::to_string(daysAgo);
        Node* disc =
            ButtonNode(block, name, {0.5f, 0.0f}, {x, y}, {kDayDisc + 6, kDayDisc + 6},
                       Picture::MakeCircle(), kPanel, "ClickDailyDay" + std::to_string(daysAgo),
                       [ui, daysAgo] { ui->ClickDailyDay(daysAgo); });
        disc->EditSprite()->size = {kDayDisc / (kDayDisc + 6), kDayDisc / (kDayDisc + 6)};
        Node* edge = DiscEdge(disc, kDayDisc);
        if (daysAgo == 0) {
            // Today wears a full ring in the text colour.
            edge->EditSprite()->picture = Picture::MakeRing(2.5f * 2 / kDayDisc);
            Styled(edge, engine::Role::Title, engine::Token::Text);
        }
        // An unsolved day is a tile of the theme (the rim is the round button's hairline).
        Styled(disc, engine::Role::Tile, engine::Token::Fill);
        ui->DailyDayBtns[static_cast<size_t>(daysAgo)] = disc;
        ui->DailyDayTxts[static_cast<size_t>(daysAgo)] =
            Text(disc, name + "Txt", {0.5f, 0.5f}, {0, 0}, {kDayDisc, 20}, "", 14,
                 engine::FontStyle::Bold, engine::Role::Title);
    }
    ui->DailyBg->AddAnimator().AddState(
        "DailyBgShow",
        Clip(0.22f,
             {{"DailyBlock",
               engine::Property::Alpha,
               {{0, {0, 0, 0}, engine::Ease::Linear}, {0.22f, {1, 0, 0}, engine::Ease::OutCubic}}},
              {"DailyBlock",
               engine::Property::Offset,
               {{0, {0, kBlockDrop + 14, 0}, engine::Ease::Linear},
                {0.22f, {0, kBlockDrop, 0}, engine::Ease::OutCubic}}}}));
    ui->DailyBg->SetActive(false);

    // ---- the game screen after a daily board: time and streak, the way back and Share -----
    auto arrive = [] {
        return Clip(0.25f, {Fade(0, 1, 0.25f, engine::Ease::OutCubic),
                            Rise(8, 0.25f, engine::Ease::OutCubic)});
    };
    if (!ui->BottomBar) return;
    ui->DailyResultView =
        Child(ui->BottomBar, "DailyResultView", {0.5f, 0.5f}, {0, 0}, {kResultWidth, kBarTouch});
    BarButton(ui->DailyResultView, "DailyDoneBtn", {0.5f, 0.5f},
              {-kResultWidth * 0.5f + kBarTouch * 0.5f, 0}, "calendar", "ClickDailyDoneBtn",
              [ui] { ui->ShowDailyScreen(); });
    Pill(
        ui->DailyResultView, "ShareBtn", {0.5f, 0.5f}, {kResultWidth * 0.5f - kPill.x * 0.5f, 0},
        "Share", engine::Role::Primary, "ClickShareBtn", [ui] { ui->ClickShareBtn(); },
        &ui->ShareBtnTxt);
    ui->DailyResultView->AddAnimator().AddState("DailyResultShow", arrive());
    ui->DailyResultView->SetActive(false);
}

}  // namespace game
