/*
 * Reads script text line by line and turns each command into input for the running app, then
 * reports the game's state as JSON. RunScript feeds RunLine, which strips the comment, picks the
 * command and hands positions to ResolvePosition and touches to Touch. Game time moves on through
 * Frame, which also notices when the app stops and sets the quit flag that ends the script.
 * Failures go through Fail, which keeps the message and returns the code for the caller to pass
 * up. Dump gathers its text from the store, the board, the screens and the recorder, and empties
 * the recorder's lists as it reads them.
 */
#include "app/script_driver.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/app.h"
#include "app/cli.h"
#include "board/board_dump.h"
#include "board/game_manager.h"
#include "content/daily.h"
#include "engine/engine.h"
#include "engine/json.h"
#include "engine/store.h"
#include "platform/backend/recorder.h"
#include "screens/daily_record.h"
#include "screens/key_input.h"
#include "screens/ui_manager.h"

namespace app {

using engine::JsonString;

namespace {

// Returns a view into the caller's text, so that text must outlive the result. Blank input gives
// an empty view. The carriage return is in the set so that a script with Windows line ends reads
// the same.
std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Runs of spaces and tabs count as one separator, so no empty word comes out and blank input gives
// an empty list. The words are copies and do not depend on the input's lifetime.
std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) out.emplace_back(s.substr(start, i - start));
    }
    return out;
}

// The number must use up the whole word: "1.5x" fails because parsing stops at the x. from_chars
// ignores the locale, so the decimal sign is a point everywhere. It also accepts "inf" and "nan",
// which is why the finite check is needed.
bool ParseFloat(const std::string& s, double& v) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && ptr == end && std::isfinite(v);
}

// Takes a minus sign but no plus sign. Trailing characters and values too large for an int are
// refused.
bool ParseInt(std::string_view s, int& v) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && ptr == end;
}

// Prints at most three decimals and drops the trailing zeros: 2.5 goes "2.500" to "2.5", and 3
// goes "3.000" to "3." to "3". The point stops the zero stripping, so 100 keeps its own zeros. A
// tiny negative such as -0.0001 would end as "-0" and is turned into "0".
std::string Seconds(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// `each` must append exactly one JSON value to the same `out`; the brackets and commas are added
// here. An empty list gives "[]". Calls may nest, as the event parameters in Dump do.
template <class T, class F>
void AppendArray(std::string& out, const std::vector<T>& items, F&& each) {
    out.push_back('[');
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out.push_back(',');
        each(items[i]);
    }
    out.push_back(']');
}

void AppendStrings(std::string& out, const std::vector<std::string>& items) {
    AppendArray(out, items, [&](const std::string& s) { out += JsonString(s); });
}

// Unscoped, so the values convert to the plain int that Touch takes in its declaration.
enum Phase { kDown, kDrag, kUp };

// A key name as `key` takes it: the keys the window would get, in order. A chord of Shift
// and two arrows at a right angle is the two Shift+arrow presses.
bool ParseKey(const std::string& name, std::vector<engine::KeyPress>& out) {
    using engine::KeyCode;
    if (name == "escape" || name == "back") {
        out.push_back({KeyCode::Escape, false});
        return true;
    }
    if (name == "ctrl+z") {
        out.push_back({KeyCode::Undo, false});
        return true;
    }
    std::vector<std::string> parts;
    // Splits at each plus sign: "shift+up+left" gives "shift", "up" and "left". A trailing plus
    // leaves an empty last part, which matches no key name and so gets the whole name refused.
    for (size_t at = 0;;) {
        const size_t plus = name.find('+', at);
        parts.push_back(name.substr(at, plus == std::string::npos ? plus : plus - at));
        if (plus == std::string::npos) break;
        at = plus + 1;
    }
    // Shift counts as a modifier only with something after it. A bare "shift" stays an ordinary
    // part and is then refused as an unknown key.
    const bool shift = parts.size() > 1 && parts[0] == "shift";
    if (shift) parts.erase(parts.begin());
    auto code = [](const std::string& w, KeyCode& c) {
        const std::pair<const char*, KeyCode> kNames[] = {
            {"up", KeyCode::Up},       {"down", KeyCode::Down},   {"left", KeyCode::Left},
            {"right", KeyCode::Right}, {"enter", KeyCode::Enter}, {"space", KeyCode::Space},
            {"tab", KeyCode::Tab}};
        for (const auto& [n, k] : kNames)
            if (w == n) {
                c = k;
                return true;
            }
        return false;
    };
    auto vertical = [](KeyCode c) { return c == KeyCode::Up || c == KeyCode::Down; };
    auto horizontal = [](KeyCode c) { return c == KeyCode::Left || c == KeyCode::Right; };
    KeyCode a, b;
    if (parts.size() == 1 && code(parts[0], a)) {
        // Shift goes with Tab and the arrows only.
        if (shift && !(a == KeyCode::Tab || vertical(a) || horizontal(a))) return false;
        out.push_back({a, shift});
        return true;
    }
    // One arrow must be vertical and the other horizontal, in either order, so "shift+up+down" is
    // refused, and so is "up+left" without Shift. The presses go out in the order written.
    if (shift && parts.size() == 2 && code(parts[0], a) && code(parts[1], b) &&
        ((vertical(a) && horizontal(b)) || (horizontal(a) && vertical(b)))) {
        out.push_back({a, true});
        out.push_back({b, true});
        return true;
    }
    return false;
}

}  // namespace

// The streams are kept as pointers, not copied, so they must outlive the driver, as must the app.
ScriptDriver::ScriptDriver(App& app, std::ostream& out, std::ostream& err)
    : app_(app), out_(&out), err_(&err) {}

// The null streams are what Fail and the dump command test before they print.
ScriptDriver::ScriptDriver(App& app) : app_(app), out_(nullptr), err_(nullptr) {}

// Hands back the code it was given, so a caller can report and return in one statement. The
// message is stored even when there is no error stream, which is how lastError() works for a
// driver without streams.
int ScriptDriver::Fail(int code, std::string_view line, const std::string& why) {
    // The line and any name taken from it are quoted with the command line's escaping,
    // so a terminal escape in a script never reaches the terminal.
    error_ = "script line " + std::to_string(line_) + " " + Quoted(line) + ": " +
             (code == kBadLine ? "bad line: " : "cannot act: ") + why;
    if (err_) *err_ << error_ << std::endl;
    return code;
}

// Every frame the driver runs goes through here, so the quit flag cannot miss the app stopping.
// The idle call keeps the same frame rhythm as the main loop.
bool ScriptDriver::Frame() {
    bool alive = app_.Frame();
    app_.IdleUntilNextFrame();
    if (!alive) quit_ = true;  // the window was closed, or the game asked to quit
    return alive;
}

// The flag is tested before the read, so lines after a quit are left unread. Ending through `quit`
// is a success and returns kOk, like reaching the end of the input.
int ScriptDriver::RunScript(std::istream& in) {
    std::string line;
    while (!quit_ && std::getline(in, line)) {
        int rc = RunLine(line);
        if (rc != kOk) return rc;
    }
    return kOk;
}

int ScriptDriver::RunLine(std::string_view raw) {
    // Counted before anything can return, so blank and comment lines count too and the number in a
    // message matches the script file.
    ++line_;
    error_.clear();
    std::string_view text = raw;
    // The cut is made at the first '#' wherever it stands, so no argument, not even a file name,
    // can contain one.
    if (size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
    text = Trim(text);
    // Messages quote the line with its comment still on it, as the script has it.
    std::string_view shown = Trim(raw);
    // Comes before the quit and app checks, so an empty or comment line succeeds even after the
    // app has quit.
    if (text.empty()) return kOk;
    if (quit_) return Fail(kCannotAct, shown, "the app has quit");
    if (!app_.ok()) return Fail(kCannotAct, shown, app_.error());

    size_t space = text.find_first_of(" \t");
    std::string cmd(text.substr(0, space));
    // The arguments are kept whole as well as split into words, because `shot` needs the text with
    // its inner spaces.
    std::string_view args =
        space == std::string_view::npos ? std::string_view{} : Trim(text.substr(space));
    std::vector<std::string> words = Words(args);
    std::string why;

    if (cmd == "wait") {
        double s = 0;
        if (words.size() != 1 || !ParseFloat(words[0], s))
            return Fail(kBadLine, shown, "wait wants one number of seconds");
        // Both ends are allowed. The upper limit also keeps the frame count worked out in Wait
        // small enough for its integer type.
        if (s < 0 || s > kLongestWaitSeconds)
            return Fail(kBadLine, shown, "wait wants 0 to 86400 seconds");
        if (Wait(s) != kOk) return Fail(kCannotAct, shown, "the app stopped during the wait");
        return kOk;
    }
    if (cmd == "down" || cmd == "drag" || cmd == "up") {
        engine::Vec2 px;
        // ResolvePosition decides which failure this is: text that does not read, or a good
        // position that is not there at the moment.
        if (int rc = ResolvePosition(args, px, why); rc != kOk) return Fail(rc, shown, why);
        Touch(cmd == "down" ? kDown : cmd == "drag" ? kDrag : kUp, px);
        return kOk;
    }
    if (cmd == "tap") {
        if (words.size() != 1) return Fail(kBadLine, shown, "tap wants one object name");
        if (int rc = Tap(words[0], why); rc != kOk) return Fail(rc, shown, why);
        return kOk;
    }
    if (cmd == "key") {
        if (words.size() != 1) return Fail(kBadLine, shown, "key wants one key name");
        std::vector<engine::KeyPress> keys;
        if (!ParseKey(words[0], keys))
            return Fail(kBadLine, shown,
                        "unknown key " + Quoted(words[0]) +
                            " (escape, back, ctrl+z, up, down, left, right, enter, space, "
                            "tab, shift+tab, shift+ARROW, shift+ARROW+ARROW)");
        // Both presses of a diagonal chord are handed over before the single frame below, so no
        // frame runs between them.
        for (const engine::KeyPress& key : keys) app_.PressKey(key);
        if (!Frame()) return Fail(kCannotAct, shown, "the app stopped after the key");
        return kOk;
    }
    if (cmd == "size") {
        int w = 0, h = 0;
        if (words.size() != 1 || !ParseWindowSize(words[0], w, h))
            return Fail(kBadLine, shown, "size wants WxH with sides from 64 to 8192");
        if (!app_.Resize(w, h, why)) return Fail(kCannotAct, shown, why);
        if (!Frame()) return Fail(kCannotAct, shown, "the app stopped after the resize");
        return kOk;
    }
    if (cmd == "shot") {
        if (args.empty()) return Fail(kBadLine, shown, "shot wants a file name");
        // Passes the unsplit text, so a file name with spaces needs no quoting.
        if (!app_.Screenshot(std::string(args), why)) return Fail(kCannotAct, shown, why);
        return kOk;
    }
    if (cmd == "dump") {
        if (!words.empty()) return Fail(kBadLine, shown, "dump takes nothing after it");
        // Built even when there is no stream to print to, so the command empties the recorded
        // lists either way. A test that wants the text calls Dump() itself.
        std::string json = Dump();
        if (out_) *out_ << json << std::endl;
        return kOk;
    }
    if (cmd == "quit") {
        if (!words.empty()) return Fail(kBadLine, shown, "quit takes nothing after it");
        app_.Quit();
        // No frame follows the quit here, so Frame gets no chance to set this flag.
        quit_ = true;
        return kOk;
    }
    return Fail(kBadLine, shown,
                "unknown command " + Quoted(cmd) +
                    " (wait, down, drag, up, tap, key, size, shot, dump, quit)");
}

// Returns kCannotAct as soon as a frame reports that the app has stopped, without running the rest
// of the wait.
int ScriptDriver::Wait(double seconds) {
    if (app_.offers().clock == engine::RunOffers::Clock::Stepped) {
        // On the stepped clock the wait becomes a whole number of frames, the nearest one, so the
        // same script runs the same frames each time. A wait shorter than half a frame rounds to
        // zero and runs none.
        auto frames = static_cast<long long>(std::llround(seconds / App::kHeadlessFrameSeconds));
        for (long long i = 0; i < frames; ++i)
            if (!Frame()) return kCannotAct;
        return kOk;
    }
    // On any other clock frames run until the target time is reached, so the wait may overshoot by
    // part of a frame. A wait of 0 runs no frame.
    const double until = app_.GameSeconds() + seconds;
    while (app_.GameSeconds() < until)
        if (!Frame()) return kCannotAct;
    return kOk;
}

// Tells the three forms apart by word count and prefix. Text that does not read gives kBadLine; a
// missing object, a missing cell or a point off the screen gives kCannotAct. `px` may already have
// been written when the last check fails, so it counts only after kOk.
int ScriptDriver::ResolvePosition(std::string_view args, engine::Vec2& px, std::string& why) {
    std::vector<std::string> words = Words(args);
    engine::Engine& eng = app_.engine();
    // A lone "@" has no name after it and drops through to the general message about positions.
    if (words.size() == 1 && words[0].size() > 1 && words[0][0] == '@') {
        std::string name = words[0].substr(1);
        engine::Node* n = eng.FindShownMember(name);
        if (!n) {
            why = "no shown object named " + Quoted(name);
            return kCannotAct;
        }
        px = eng.NodeScreenCentre(*n);
    } else if (words.size() == 1 && words[0].rfind("cell:", 0) == 0) {
        // Skips the five characters of "cell:". The split is at the first comma, so "cell:2,3,4"
        // fails because "3,4" is not a whole number. A space after the comma makes two words,
        // which are then tried as pixels and refused.
        std::string_view xy = std::string_view(words[0]).substr(5);
        size_t comma = xy.find(',');
        int cx = 0, cy = 0;
        if (comma == std::string_view::npos || !ParseInt(xy.substr(0, comma), cx) ||
            !ParseInt(xy.substr(comma + 1), cy)) {
            why = "a cell is cell:CX,CY with two whole numbers";
            return kBadLine;
        }
        if (!game::CellScreenCentre(cx, cy, px)) {
            why = "there is no cell " + std::to_string(cx) + "," + std::to_string(cy) +
                  " on the board";
            return kCannotAct;
        }
    } else if (words.size() == 2) {
        double x = 0, y = 0;
        if (!ParseFloat(words[0], x) || !ParseFloat(words[1], y)) {
            why = "a position is X Y in pixels, cell:CX,CY or @NAME";
            return kBadLine;
        }
        px = {static_cast<float>(x), static_cast<float>(y)};
    } else {
        why = "a position is X Y in pixels, cell:CX,CY or @NAME";
        return kBadLine;
    }
    // The right and bottom edges are outside: on a 540 pixel wide screen 539.5 is accepted and 540
    // refused. This applies to all three forms, so an object or cell whose centre is off the
    // screen is refused too.
    if (px.x < 0 || px.y < 0 || px.x >= static_cast<float>(eng.screenWidth()) ||
        px.y >= static_cast<float>(eng.screenHeight())) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.1f %.1f is off the %dx%d screen", px.x, px.y,
                      eng.screenWidth(), eng.screenHeight());
        why = buf;
        return kCannotAct;
    }
    return kOk;
}

// Queues the event first and then runs one frame, so each touch phase gets a frame of its own. The
// finger number is the same every time, which makes down, drag and up one gesture across several
// script lines.
int ScriptDriver::Touch(int phase, engine::Vec2 px) {
    engine::InputEvent e;
    e.phase = phase == kDown   ? engine::TouchPhase::Down
              : phase == kDrag ? engine::TouchPhase::Move
                               : engine::TouchPhase::Up;
    e.screen = px;
    e.fingerId = 0;
    app_.engine().PushInput(e);
    return Frame() ? kOk : kCannotAct;
}

// The steps depend on their order: find the object, scroll it into view, check its button, and
// only then read its position, since scrolling can move it. Failures here are all kCannotAct, with
// the reason in `why`.
int ScriptDriver::Tap(const std::string& name, std::string& why) {
    engine::Engine& eng = app_.engine();
    engine::Node* n = eng.FindShownMember(name);
    if (!n) {
        why = "no shown object or button named " + Quoted(name);
        return kCannotAct;
    }
    // As a player would, bring an entry of a scrolling list fully into view first.
    for (engine::Node* p = n->parent(); p; p = p->parent()) {
        if (p->scroll()) {
            p->EditScroll()->ScrollIntoView(n);
            // Stops a list that is still gliding, which could otherwise carry the entry away
            // between the press and the release frames.
            p->EditScroll()->velocity = 0;
            // Only the nearest scrolling ancestor is moved; a list that itself sits inside another
            // is not brought into view there.
            break;
        }
    }
    // A label or picture inside a button counts as that button.
    const engine::Button* button = nullptr;
    // The search starts at the object itself and stops at the innermost button. Finding none is no
    // error: the tap then goes ahead on a plain object.
    for (const engine::Node* p = n; p && !button; p = p->parent())
        if (p->button()) button = p->button();
    if (button && !button->interactable) {
        why = Quoted(name) + " is shown but its click handling is off";
        return kCannotAct;
    }
    // The centre is that of the named object, even when the button found above is one of its
    // ancestors.
    engine::Vec2 px = eng.NodeScreenCentre(*n);
    if (px.x < 0 || px.y < 0 || px.x >= static_cast<float>(eng.screenWidth()) ||
        px.y >= static_cast<float>(eng.screenHeight())) {
        why = Quoted(name) + " lies off the screen";
        return kCannotAct;
    }
    // The release is sent only if the app survived the press frame.
    if (Touch(kDown, px) != kOk || Touch(kUp, px) != kOk) {
        why = "the app stopped during the tap";
        return kCannotAct;
    }
    return kOk;
}

// Writes the JSON by hand into one string, without a newline. "access" is present only while there
// is a GameManager and "daily" only while there is a UiManager, so a reader must cope with either
// key missing.
std::string ScriptDriver::Dump() {
    engine::Engine& eng = app_.engine();
    engine::Recorder& rec = app_.recorder();
    std::string out;
    out.reserve(4096);
    out += "{\"t\":" + Seconds(app_.GameSeconds());

    out += ",\"store\":{";
    bool first = true;
    for (const auto& [key, value] : app_.store().All()) {
        if (!first) out.push_back(',');
        first = false;
        out += JsonString(key) + ":" + std::to_string(value);
    }
    out += "}";

    out += ",\"board\":" + game::DumpBoardJson();

    // The settings panels' four extra switches as the game holds them (a switch that was
    // never pressed is not in the store).
    if (const game::GameManager* gm = game::GameManager::instance) {
        // The switches are written as the numbers 1 and 0, like the integers in the store section,
        // not as true and false.
        auto flag = [](bool on) { return on ? std::string("1") : std::string("0"); };
        out += ",\"access\":{\"isColorAidOn\":" + flag(gm->IsColorAidOn) +
               ",\"isDarkOn\":" + flag(gm->IsDarkOn) + ",\"isVibrateOn\":" + flag(gm->IsVibrateOn) +
               ",\"isReducedMotionOn\":" + flag(gm->IsReducedMotionOn) +
               ",\"reducedMotion\":" + flag(eng.reducedMotion) + "}";
    }

    // The daily state: today as the game's clock sees it, the record as it reads (damage
    // read as no streak), and the board being played when it is a daily or coded one.
    if (const game::UiManager* ui = game::UiManager::instance) {
        const int32_t today = ui->DailyToday();
        const game::DailyRecord record = game::DailyRecord::Read(&eng);
        std::string solved;
        // The digits run backwards from today: a string that begins "101" means today solved,
        // yesterday not, the day before solved.
        for (int32_t i = 0; i < game::DailyRecord::kDays; ++i)
            solved += record.IsSolved(today - i) ? '1' : '0';
        out += ",\"daily\":{\"today\":" +
               JsonString(content::daily::FormatDate(content::daily::DateOf(today))) +
               ",\"todayCode\":" +
               JsonString(content::daily::EncodeCode(content::daily::DailyRef(today))) +
               ",\"streak\":" + std::to_string(record.StreakOn(today)) +
               ",\"best\":" + std::to_string(record.best) + ",\"solved\":" + JsonString(solved);
        const game::GameManager* gm = game::GameManager::instance;
        // The playing keys are added only during such a board. A negative DailyDay means the board
        // has no calendar day, and "day" is then null.
        if (gm && gm->IsDaily) {
            out +=
                ",\"playing\":" + JsonString(content::daily::EncodeCode(gm->DailyBoard.ref)) +
                ",\"day\":" +
                (gm->DailyDay >= 0
                     ? JsonString(content::daily::FormatDate(content::daily::DateOf(gm->DailyDay)))
                     : std::string("null")) +
                ",\"hintPaths\":" + std::to_string(gm->DailyHintPaths);
        }
        out += ",\"shared\":" + JsonString(ui->DailyShared) + "}";
    }

    std::vector<engine::Node*> shown = eng.ShownMembers();
    std::vector<std::string> names;
    names.reserve(shown.size());
    // Entry i here belongs to shown[i]; the rectangles and labels below rely on the two lists
    // keeping the same order and length.
    for (engine::Node* n : shown) names.push_back(n->MemberPath());
    out += ",\"ui\":{\"shown\":";
    AppendStrings(out, names);
    // Where each of them is on the screen, [x, y, w, h] in pixels from the top left.
    out += ",\"rects\":{";
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i) out.push_back(',');
        const engine::ScreenRect r = eng.NodeScreenRect(*shown[i]);
        out += JsonString(names[i]) + ":[" + std::to_string(std::lround(r.x)) + "," +
               std::to_string(std::lround(r.y)) + "," + std::to_string(std::lround(r.w)) + "," +
               std::to_string(std::lround(r.h)) + "]";
    }
    out += "}";
    out += ",\"labels\":{";
    // Objects without a label are skipped, so the index cannot tell whether a comma is due, as it
    // does for the rectangles; the flag does that instead.
    first = true;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!shown[i]->label()) continue;
        if (!first) out.push_back(',');
        first = false;
        out += JsonString(names[i]) + ":" + JsonString(shown[i]->label()->text);
    }
    out += "},\"enabled\":";
    // Named buttons by their member name; a button the screens left unnamed by the name
    // of its click handler, which is how `tap` finds it too.
    std::vector<std::string> enabled;
    // Walks all nodes because a button without a member name would not be found by name. Hidden
    // and switched-off buttons are left out, and so is one with neither a member name nor a
    // handler name.
    eng.ForEachNode([&](engine::Node& n) {
        if (!n.button() || !n.button()->interactable || !n.ActiveInHierarchy()) return;
        if (!n.member.empty())
            enabled.push_back(n.MemberPath());
        else if (!n.button()->handlerName.empty())
            enabled.push_back(n.button()->handlerName);
    });
    AppendStrings(out, enabled);
    out += "}";
    // Where the keys' focus is: the board's cursor, the ring's control, or null.
    out += ",\"focus\":" + game::FocusJson(eng);

    out += ",\"log\":";
    // From here on the sections take their lists out of the recorder, so a second dump straight
    // after this one shows them empty unless something new was recorded.
    AppendStrings(out, rec.TakeLog());
    out += ",\"events\":";
    AppendArray(out, rec.events.Take(), [&](const engine::AnalyticsRecord& e) {
        out += "{\"name\":" + JsonString(e.name) + ",\"params\":";
        // Parameters are written as [name, value] pairs instead of an object, which keeps their
        // order and any repeated name.
        AppendArray(out, e.params, [&](const std::pair<std::string, std::string>& p) {
            out += "[" + JsonString(p.first) + "," + JsonString(p.second) + "]";
        });
        out += "}";
    });
    out += ",\"sounds\":";
    AppendStrings(out, rec.sounds.Take());
    out += ",\"music\":";
    AppendStrings(out, rec.music.Take());
    out += ",\"anims\":";
    AppendArray(out, rec.anims.Take(), [&](const engine::AnimRecord& a) {
        out += "{\"object\":" + JsonString(a.object) + ",\"state\":" + JsonString(a.state) + "}";
    });
    out += ",\"vibrations\":";
    AppendArray(out, rec.vibrations.Take(), [&](int ms) { out += std::to_string(ms); });
    out += ",\"urls\":";
    AppendStrings(out, rec.urls.Take());
    out += ",\"ads\":";
    AppendStrings(out, rec.ads.Take());
    out += "}";
    return out;
}

}  // namespace app
