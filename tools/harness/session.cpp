/*
 * Drives one game instance by text script lines and builds larger moves on top of them. Touches
 * and waits go through Line, which records the line and hands it to the driver, while state is
 * read straight from the engine, the store and the global board controller. The waits poll a
 * condition between short script waits, so the game advances only as lines are run. Board play
 * solves the starting grids, then turns the solution into presses, drags and releases, with covers
 * over the board answered first.
 */
#include "session.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/board_item.h"
#include "board/game_manager.h"
#include "content/cells.h"
#include "content/solver.h"
#include "engine/engine.h"
#include "engine/store.h"

namespace harness {

namespace {
// The history is a sliding window: the 61st line pushes out the first, so a long run's history no
// longer starts at start-up.
constexpr size_t kHistoryLines = 60;
}

Session::Session(const app::Options& options) {
    app_ = std::make_unique<app::App>(options);
    driver_ = std::make_unique<app::ScriptDriver>(*app_);
}

// The driver was built on the app, so it has to go first.
Session::~Session() {
    driver_.reset();
    app_.reset();
}

// The line is recorded before it runs, so a line that fails or throws is still the last one in the
// history.
int Session::Line(const std::string& line) {
    history_.push_back(line);
    if (history_.size() > kHistoryLines) history_.pop_front();
    ++lines_;
    return driver_->RunLine(line);
}

void Session::Must(const std::string& line) {
    if (Line(line) != app::ScriptDriver::kOk)
        throw Failure{"script line \"" + line + "\" failed: " + driver_->lastError()};
}

void Session::Wait(double seconds) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "wait %.3f", seconds);
    Must(buf);
}

// Time is the sum of the waits asked for, not a clock, and whatever `ready` does itself is not
// counted. `ready` runs before each wait and once more at the end, so even zero seconds gives it
// one try.
bool Session::WaitFor(const std::function<bool()>& ready, double seconds) {
    for (double t = 0; t < seconds; t += 0.05) {
        if (ready()) return true;
        Wait(0.05);
    }
    return ready();
}

std::string Session::History() const {
    std::string out;
    for (const auto& l : history_) out += l + "\n";
    return out;
}

game::GameManager* Session::Gm() {
    return game::GameManager::instance;
}

bool Session::BoardPlayable() {
    const game::GameManager* gm = Gm();
    return gm && gm->IsGameEnable && !gm->BoardItemList.empty() && gm->BoardWidth > 0;
}

// A button with neither a member name nor a handler name is left out, since there is nothing to
// call it by.
std::vector<std::string> Session::EnabledNames() {
    std::vector<std::string> out;
    app_->engine().ForEachNode([&](engine::Node& n) {
        if (!n.button() || !n.button()->interactable || !n.ActiveInHierarchy()) return;
        if (!n.member.empty())
            out.push_back(n.MemberPath());
        else if (!n.button()->handlerName.empty())
            out.push_back(n.button()->handlerName);
    });
    return out;
}

std::vector<std::string> Session::ShownNames() {
    std::vector<std::string> out;
    for (engine::Node* n : app_->engine().ShownMembers()) out.push_back(n->MemberPath());
    return out;
}

// The solver works from the board's initial grids, so paths already laid don't change the answer;
// they are pulled back before the solution is drawn.
bool Session::PlaySolution(const std::function<void()>& after, double pathPause) {
    game::GameManager* gm = Gm();
    if (!BoardPlayable()) return false;
    std::string error;
    levels::Board board =
        levels::Board::FromGrids(gm->BoardInitNums, gm->BoardInitColorTypes, &error);
    if (!error.empty()) return false;
    levels::SolveOptions so;
    so.limit = 1;
    levels::SolveResult r = levels::Solve(board, so);
    if (!r.error.empty() || r.solutions < 1) return false;
    // A prompt or an advert over the board is answered first; a loading cover goes by
    // itself.
    if (!ClearCovers()) return false;
    auto cell = [](const char* phase, int x, int y) {
        return std::string(phase) + " cell:" + std::to_string(x) + "," + std::to_string(y);
    };
    // Clear what is laid first: a press on a root pulls its path back.
    for (int x = 0; x < gm->BoardWidth; ++x)
        for (int y = 0; y < gm->BoardHeight; ++y) {
            if (!BoardPlayable()) return false;
            const game::BoardItem* c =
                Gm()->GetBoardItem(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
            // A root whose NextPos is still NoneVec2 has no path leaving it, so it needs no press.
            if (c && c->IsRoot && c->mColorType != content::kOutsideColor &&
                c->NextPos != Gm()->NoneVec2) {
                if (Line(cell("down", x, y)) != app::ScriptDriver::kOk) return false;
                after();
                if (Line(cell("up", x, y)) != app::ScriptDriver::kOk) return false;
                after();
            }
        }
    for (const auto& path : r.first) {
        if (pathPause > 0) Wait(pathPause);
        // Checked before each path but not after the last: a board that finishes on its final
        // release still returns true, while one that closes with paths left returns false.
        if (!BoardPlayable()) return false;
        int x = path.x, y = path.y;
        if (Line(cell("down", x, y)) != app::ScriptDriver::kOk) return false;
        after();
        // The codes are relative steps, and up raises y. A path from 2,1 with codes up, right
        // sends down 2,1, drag 2,2, drag 3,2, up 3,2.
        for (int32_t code : path.codes) {
            switch (code) {
                case levels::kUp:
                    ++y;
                    break;
                case levels::kDown:
                    --y;
                    break;
                case levels::kLeft:
                    --x;
                    break;
                case levels::kRight:
                    ++x;
                    break;
                default:
                    break;
            }
            if (Line(cell("drag", x, y)) != app::ScriptDriver::kOk) return false;
            after();
        }
        if (Line(cell("up", x, y)) != app::ScriptDriver::kOk) return false;
        after();
    }
    return true;
}

// Each failing return uses the comma operator: it sets `why`, then yields false.
bool Session::PlayOneBoard(std::string& why) {
    if (!ok()) return why = "the game did not start: " + app_->error(), false;
    if (!WaitFor([] { return Gm() != nullptr && Gm()->node && Gm()->started; }, 6))
        return why = "the game scene never came up", false;
    Wait(0.1);
    const bool tutorial = Gm()->TutorialNum == 0;
    if (!tutorial) {
        static const char* const kContinue[] = {"FContinueBtn", "FClickContinueBtn", "ContinueBtn"};
        std::string found;
        WaitFor(
            [&] {
                // There is no break, so when several of these are shown the last in the list is
                // tapped.
                for (const char* c : kContinue) {
                    const engine::Node* n = app_->engine().FindShownMember(c);
                    if (n && (!n->button() || n->button()->interactable)) found = c;
                }
                return !found.empty();
            },
            6);
        if (found.empty()) return why = "the first screen showed no continue button", false;
        if (Line("tap " + found) != app::ScriptDriver::kOk)
            return why = "the continue button did not take the tap", false;
    }
    if (!WaitFor([] { return BoardPlayable(); }, 6)) return why = "no board opened", false;
    // Success takes both halves: every touch line was accepted, and the board then stopped taking
    // moves. A board still playable after its whole solution counts as unfinished.
    if (!PlaySolution([] {}, tutorial ? 1.5 : 0) || BoardPlayable())
        return why = std::string(tutorial ? "the tutorial board" : "the board") + " did not finish",
               false;
    Wait(0.5);
    return true;
}

bool Session::AnswerCover() {
    const bool answered = TapInCover();
    answered_ += answered;
    return answered;
}

bool Session::TapInCover() {
    engine::Engine& eng = app_->engine();
    const engine::Node* cover = eng.TopCover();
    if (!cover) return false;
    // First a button of the cover whose name says it closes it; else something of the
    // cover that takes touches (a prompt's stars); else any button of it.
    std::string other;
    for (const std::string& name : EnabledNames()) {
        const engine::Node* n = eng.FindShownMember(name);
        // Names that find no shown member, such as bare handler names, are skipped, as are buttons
        // beneath the cover, which don't belong to it.
        if (!n || eng.IsBeneath(*n, *cover)) continue;
        // The words match anywhere in the name, and case counts. The first match is tapped at once
        // and its result is final, with no second choice tried.
        for (const char* word : {"Close", "Skip", "Later", "No", "Ok", "OK"})
            if (name.find(word) != std::string::npos)
                return Line("tap " + name) == app::ScriptDriver::kOk;
        // A button with "Yes" in its name is never the fallback, so a cover offering only that is
        // left unanswered.
        if (other.empty() && name.find("Yes") == std::string::npos) other = name;
    }
    for (engine::Node* n : eng.ShownMembers())
        if (n != cover && n->takesTouches() && !n->button() && !n->scroll() &&
            !eng.IsBeneath(*n, *cover))
            return Line("tap " + n->MemberPath()) == app::ScriptDriver::kOk;
    return !other.empty() && Line("tap " + other) == app::ScriptDriver::kOk;
}

bool Session::ClearCovers() {
    // About 100 tries. A tap uses up a try without waiting, so covers that keep coming back can't
    // hold the loop forever.
    for (double t = 0; t < 20; t += 0.2) {
        const engine::Node* cover = app_->engine().TopCover();
        if (!cover || !Gm()) return true;
        // The board's own screen may sit over a menu panel: only a cover over the board
        // stands in the way.
        bool overBoard = false;
        // These buttons stand in for the board: if none of them is shown beneath the cover, the
        // cover is not in the way.
        for (const char* name : {"UndoBtn", "HintBtn", "SettingBtn"}) {
            const engine::Node* n = app_->engine().FindShownMember(name);
            if (n && app_->engine().IsBeneath(*n, *cover)) overBoard = true;
        }
        if (!overBoard) return true;
        if (!AnswerCover()) Wait(0.2);
    }
    return false;
}

bool Session::WaitForNext(double seconds) {
    return WaitFor(
        [&] {
            const engine::Node* next = app_->engine().FindShownMember("NextBtn");
            const engine::Node* cover = app_->engine().TopCover();
            if (next && (!cover || !app_->engine().IsBeneath(*next, *cover))) return true;
            // The condition has a side effect on purpose: each poll may tap one cover, and the
            // next poll looks again.
            AnswerCover();
            return false;
        },
        seconds);
}

bool Session::OpenLevelList(int map, int level) {
    const std::string btn = "LevelBtnList:" + std::to_string(level);
    auto shown = [&](const std::string& name) {
        const engine::Node* n = app_->engine().FindShownMember(name);
        return n && (!n->button() || n->button()->interactable);
    };
    // A short first wait covers a level list that is already up or just opening; only then is the
    // map list tried.
    if (WaitFor([&] { return shown(btn); }, 0.6)) return true;
    const std::string mapBtn = "MapBtnList:" + std::to_string(map);
    if (!WaitFor([&] { return shown(mapBtn); }, 2)) return false;
    if (Line("tap " + mapBtn) != app::ScriptDriver::kOk) return false;
    return WaitFor([&] { return shown(btn); }, 2);
}

void Session::Drain() {
    driver_->Dump();
}

// The first two keys must match whole, the other two as prefixes: "levelPass12" counts,
// "totalScore2" does not.
bool IsGrowingKey(const std::string& key) {
    return key == "totalScore" || key == "gameTimes" || key.rfind("levelPass", 0) == 0 ||
           key.rfind("hasPassedNum", 0) == 0;
}

std::map<std::string, int32_t> Session::GrowingKeys() {
    std::map<std::string, int32_t> out;
    for (const auto& [k, v] : app_->store().All())
        if (IsGrowingKey(k)) out[k] = v;
    return out;
}

// The process id keeps parallel processes apart and the counter keeps calls within one process
// apart, as in "td-harness-soak-412-0". Leftovers from an earlier process with the same id are
// deleted first. A file system error throws.
std::string FreshFolder(const std::string& tag, const std::string& base) {
    static int counter = 0;
    std::filesystem::path root =
        base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
    auto dir = root / ("td-harness-" + tag + "-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// The second field of statm is the resident size in pages, so 250 pages of 4096 bytes give 1000
// KiB. If the file can't be read, the result is 0.
long ResidentKiB() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace harness
