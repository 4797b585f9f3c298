// The daily screen's handlers and the result of a daily board. Nothing here sends an
// analytics event, adds to the score, paces an advert or asks for a rating.
#include <string>

#include "board/game_manager.h"
#include "content/daily.h"
#include "engine/clock.h"
#include "engine/services.h"
#include "screens/daily_record.h"
#include "screens/ui_helpers.h"
#include "screens/ui_manager.h"

namespace game {

using ui::PlayAnim;
using ui::SetText;
using ui::Show;
using ui::Tint;

namespace {

namespace daily = content::daily;

// Carries a daily board from the day list to its shared result line. RefreshDailyScreen records
// the day the list was drawn for, and ClickDailyDay counts back from that day to load a board.
// OpenBoardCode loads one from a code instead, with day -1, and the later labels and result lines
// test that sign to choose between a dated and an undated wording. After a finish, DailyFinish
// shows the badge and schedules ShowDailyResult by name.
constexpr const char* kMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
// Indexed directly by daily::Weekday, so the order has to match its numbering, with Monday at 0.
constexpr const char* kWeekdays[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};
constexpr engine::Color kSolvedFill = UiManager::kInterfaceColors[2];
constexpr engine::Color kOnSolved{255, 255, 255, 255};

// Gives text such as "Tuesday 3 March". Months count from 1 in the date, hence the minus one into
// the table.
std::string LongDate(int32_t day) {
    const daily::Date d = daily::DateOf(day);
    return std::string(kWeekdays[daily::Weekday(day)]) + " " + std::to_string(d.day) + " " +
           kMonths[d.month - 1];
}

// Drops the fraction and pads the seconds: 65.9 becomes 65, then "1:05". Hours are not split off,
// so 3725 seconds read "62:05".
std::string Minutes(double seconds) {
    const long s = static_cast<long>(seconds);
    const long m = s / 60;
    std::string out = std::to_string(m) + ":";
    if (s % 60 < 10) out += "0";
    return out + std::to_string(s % 60);
}

}  // namespace

// The name must stay the same as the string DailyFinish passes to Invoke.
void UiManager::RegisterDailyMethods() {
    RegisterMethod("ShowDailyResult", [this] { ShowDailyResult(); });
}

// Uses the platform's clock when there is one, else the system clock, so a day number comes back
// even without an engine.
int32_t UiManager::DailyToday() const {
    const engine::Engine* e = engine();
    const engine::LocalClock* clock = e ? e->platform.clock : nullptr;
    static const engine::SystemClock system;
    return engine::LocalDayNumber(clock ? *clock : system);
}

void UiManager::FClickDailyBtn() {
    SetSettingView(false);
    ShowDailyScreen();
}

// The contents are refreshed even if the screen is already up, but the entrance plays only when it
// was hidden; that is why the active state is read before Show.
void UiManager::ShowDailyScreen() {
    RefreshDailyScreen();
    if (!DailyBg) return;
    const bool wasShown = DailyBg->active();
    Show(DailyBg, true);
    if (!wasShown) PlayAnim(DailyBg, "DailyBgShow");
}

void UiManager::RefreshDailyScreen() {
    const int32_t today = DailyToday();
    // Remembered so that a press after midnight still opens the day its button shows.
    DailyShownDay = today;
    const DailyRecord record = DailyRecord::Read(engine());
    SetText(DailyStreakTxt, std::to_string(record.StreakOn(today)));
    SetText(DailyBestTxt, std::to_string(record.best));
    SetText(DailyTodayTxt,
            LongDate(today) + "  \xC2\xB7  " + daily::EncodeCode(daily::DailyRef(today)));
    // Button 0 is today and button i is i days earlier: with today at 100, button 3 stands for day
    // 97. The shorter of the two lists ends the loop.
    for (size_t i = 0; i < DailyDayBtns.size() && i < DailyDayTxts.size(); ++i) {
        const int32_t day = today - static_cast<int32_t>(i);
        const bool solved = record.IsSolved(day);
        SetText(DailyDayTxts[i], std::to_string(daily::DateOf(day).day));
        // A solved day wears the first interface colour in both themes; the others are
        // the theme's tiles.
        for (engine::Node* part : {DailyDayBtns[i], DailyDayTxts[i]}) {
            if (!part) continue;
            const engine::Token token =
                part == DailyDayBtns[i] ? engine::Token::Fill : engine::Token::Text;
            if (!solved) {
                part->SetStyle({engine::Role::Tile, engine::State::Normal, token});
                continue;
            }
            // The tile style is removed before the fixed colours are set; the unsolved branch puts
            // it back, so a part can change either way on a later refresh.
            part->ClearStyle();
            if (part->sprite()) part->EditSprite()->color = kSolvedFill;
            if (part->label()) part->EditLabel()->color = kOnSolved;
        }
    }
    MarkChanged();
}

void UiManager::ClickDailyBackBtn() {
    Show(DailyBg, false);
    // The first screen may still be active underneath, in which case it is left alone and its
    // return animation is not played.
    if (FirstBg && !FirstBg->active()) {
        Show(FirstBg, true);
        PlayAnim(FirstBg, "FirstBgBack");
    }
}

void UiManager::ClickDailyDay(int32_t daysAgo) {
    GameManager* gm = GameManager::instance;
    if (!gm || daysAgo < 0 || daysAgo >= DailyRecord::kDays) return;
    // A negative DailyShownDay means no list day is recorded, so the count starts from the current
    // day.
    const int32_t day = (DailyShownDay >= 0 ? DailyShownDay : DailyToday()) - daysAgo;
    gm->LoadDailyBoard(daily::MakeBoard(daily::DailyRef(day)), day);
    for (engine::Node* cover : {DailyBg, FirstBg, MapsBg, RuleBg}) Show(cover, false);
}

// Decoding comes before anything is touched: a bad code, or no GameManager, returns false with the
// current board and screens left as they were.
bool UiManager::OpenBoardCode(const std::string& code, std::string* error) {
    const auto ref = daily::DecodeCode(code, error);
    GameManager* gm = GameManager::instance;
    if (!ref || !gm) return false;
    gm->LoadDailyBoard(daily::MakeBoard(*ref), -1);
    for (engine::Node* cover : {DailyBg, FirstBg, MapsBg, RuleBg}) Show(cover, false);
    return true;
}

void UiManager::DailyFinish() {
    HideBarForFinish();
    // A gain of 0 keeps the badge's score text hidden, as a daily board earns none.
    ShowSolvedBadge(kSolvedFill, 0);
    Invoke("ShowDailyResult", kFinishDelay);
}

void UiManager::ShowDailyResult() {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->IsDaily) return;
    // The time and the streak take the top bar's second line, clear of any board.
    std::string line = "Solved in " + Minutes(gm->DailySeconds);
    // A board opened from a code has day -1 and gets the time alone.
    if (gm->DailyDay >= 0)
        line += "  \xC2\xB7  streak " +
                std::to_string(DailyRecord::Read(engine()).StreakOn(DailyToday()));
    SetText(GameMapNameTxt, line);
    PlayAnim(TopBar, "TopBarShow");
    Show(DailyResultView, true);
    PlayAnim(DailyResultView, "DailyResultShow");
}

// Returns an empty string when no daily board is loaded, which ClickShareBtn takes as nothing to
// share.
std::string UiManager::DailyResultLine() const {
    const GameManager* gm = GameManager::instance;
    if (!gm || !gm->IsDaily) return "";
    const std::string code = daily::EncodeCode(gm->DailyBoard.ref);
    std::string line = "Tessadot ";
    line += gm->DailyDay >= 0 ? "daily " + daily::FormatDate(daily::DateOf(gm->DailyDay))
                              : std::string("board");
    line += " " + code + ": solved in " + Minutes(gm->DailySeconds);
    if (gm->DailyDay >= 0)
        line += ", streak " + std::to_string(DailyRecord::Read(engine()).StreakOn(DailyToday()));
    return line;
}

void UiManager::ClickShareBtn() {
    DailyShared = DailyResultLine();
    if (DailyShared.empty()) return;
    // Without a share service the line is still kept in DailyShared and written to the
    // diagnostics.
    if (auto* share = engine() ? engine()->platform.share : nullptr) share->Share(DailyShared);
    ui::Diagnostic(engine(), "share: " + DailyShared);
}

void UiManager::LoadDailyLabels() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    SetText(GameLevelNumTxt, gm->DailyDay >= 0 ? "Daily" : "Board");
    SetText(GameMapNameTxt,
            gm->DailyDay >= 0 ? LongDate(gm->DailyDay) : daily::EncodeCode(gm->DailyBoard.ref));
    // Negative arguments hide the level's place and dot and give the name its fixed, centred box,
    // undoing the row laid out for an ordinary level.
    LayOutGameCaption(-1, -1);
    for (engine::Node* n : {BackBtn, UndoBtn, RestartBtn, HintBtn}) Show(n, true);
    Show(TutorialTxtBg, false);
    Show(FingerSprite, false);
}

}  // namespace game
