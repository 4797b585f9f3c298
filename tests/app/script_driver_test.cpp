// The script driver as a library: command parsing and its exit codes, touches, taps
// through scrolling lists, and the dump.
#include "app/script_driver.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app_test_util.h"
#include "engine/engine.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/store.h"
#include "platform/backend/recorder.h"

namespace {

using app::ScriptDriver;

// A scene for exercising touches: a pad that records what reaches it, a scrolling list
// of twenty buttons, a switched-off button, a hidden one and an unnamed one.
struct Probe : engine::Behaviour, engine::TouchReceiver {
    // The engine's frame number is taken at the moment of delivery, so a test can tell which frame
    // an event arrived in.
    struct Seen {
        char phase;
        engine::Vec2 at;
        uint64_t frame;
    };
    std::vector<Seen> seen;
    // Keyed by member name, or by handler name for a button without one. Reading a missing key
    // with [] adds it with a zero, so a test that checks the size must not look up other keys
    // first.
    std::map<std::string, int> clicks;
    int quits = 0;
    engine::Engine* eng = nullptr;  // the app's
    const char* TypeName() const override { return "Probe"; }
    void OnPointerDown(const engine::TouchEvent& e) override { Note('d', e); }
    void OnDrag(const engine::TouchEvent& e) override { Note('m', e); }
    void OnPointerUp(const engine::TouchEvent& e) override { Note('u', e); }
    void OnAppQuit() override { ++quits; }
    // Needs eng, which BuildProbeScene sets right after creating the probe.
    void Note(char phase, const engine::TouchEvent& e) {
        seen.push_back({phase, e.screen, eng->frame()});
    }
};

// Set again each time BuildProbeScene runs and never cleared, so between tests it still points
// into an earlier app's scene. A test has to call OpenProbeScene before using it.
Probe* gProbe = nullptr;
constexpr int kProbeScene = 7;

// Builds the scene when the engine loads kProbeScene. Sizes and offsets are in canvas units: the
// 540x960 screen at 1.5 pixels a unit makes the canvas 360x640, and the positions the tests expect
// follow from that.
void BuildProbeScene(engine::Engine& eng) {
    engine::Node* root = eng.canvasRoot().NewChild("Root");
    // As large as the canvas, so the anchors of its children are fractions of the whole screen.
    root->EditRect().size = eng.CanvasSize();
    gProbe = root->AddBehaviour<Probe>();
    gProbe->eng = &eng;
    Probe* probe = gProbe;
    // With an empty member the node gets no member name, and both its node name and its click
    // count use the handler instead. That is how the plain button below can be reached only
    // through its handler.
    auto button = [&](engine::Node* parent, const std::string& member, const std::string& handler) {
        engine::Node* n = parent->NewChild(member.empty() ? handler : member);
        n->member = member;
        n->AddButton(handler,
                     [probe, key = member.empty() ? handler : member] { ++probe->clicks[key]; });
        return n;
    };

    engine::Node* pad = root->NewChild("Pad");
    pad->member = "Pad";
    // 0.15 of 640 units puts the pad's centre at 96 units, which is 144 pixels down the screen.
    pad->EditRect().anchor = {0.5f, 0.15f};
    pad->EditRect().size = {200, 100};
    // The probe sits on the root but receives the pad's touches, so only gestures that begin on
    // the pad end up in seen.
    pad->AddTouchReceiver(probe);

    engine::Node* list = root->NewChild("List");
    list->member = "List";
    list->EditRect().size = {300, 200};
    list->AddScroll();
    engine::Node* content = list->NewChild("Content");
    list->EditScroll()->content = content;
    // Twenty rows of 50 units make 1000, five times the 200-unit view, so later rows can be
    // reached only by scrolling.
    list->EditScroll()->contentHeight = 20 * 50;
    for (int i = 0; i < 20; ++i) {
        engine::Node* row = button(content, "Row:" + std::to_string(i), "ClickRow");
        // Puts the row's name in front of the names inside it, as in Row:3/mTxt. Without it twenty
        // labels would all be called mTxt.
        row->memberScope = true;
        row->EditRect().anchor = {0.5f, 0};
        // Row i is centred at 25 + 50i units from the content's top. With a height of 48, row 0
        // spans 1 to 49 and row 1 spans 51 to 99, leaving a gap of 2 between neighbours.
        row->EditRect().offset = {0, 25.0f + 50.0f * static_cast<float>(i)};
        row->EditRect().size = {280, 48};
        engine::Node* txt = row->NewChild("Txt");
        txt->member = "mTxt";
        txt->EditRect().size = {200, 20};
        txt->AddLabel("row " + std::to_string(i), 16, engine::FontStyle::Regular, {0, 0, 0, 255});
    }

    engine::Node* off = button(root, "OffBtn", "ClickOffBtn");
    off->EditRect().anchor = {0.5f, 0.85f};
    off->EditRect().size = {120, 48};
    // Stays visible, so a tap has to be refused because the button is off and not because it
    // cannot be found.
    off->EditButton()->interactable = false;
    engine::Node* hidden = button(root, "HiddenBtn", "ClickHiddenBtn");
    hidden->EditRect().size = {120, 48};
    hidden->SetActive(false);
    engine::Node* plain = button(root, "", "ClickPlainBtn");
    plain->EditRect().anchor = {0.5f, 0.95f};
    plain->EditRect().size = {120, 48};
    eng.AwakePending();
}

class ScriptDriverTest : public ::testing::Test {
  protected:
    void SetUp() override { Start(apptest::HeadlessOptions(apptest::FreshFolder("data"))); }
    // Replaces the app and its driver; a test calls it again to run with other options. The driver
    // goes first because it was built on a reference to the app, and the old app is gone before
    // the new one is made. The output streams are kept, so earlier text stays in them.
    void Start(app::Options options) {
        driver_.reset();
        app_.reset();
        app_ = std::make_unique<app::App>(options);
        ASSERT_TRUE(app_->ok()) << app_->error();
        driver_ = std::make_unique<ScriptDriver>(*app_, out_, err_);
    }
    void OpenProbeScene() {
        app_->engine().RegisterScene(kProbeScene, BuildProbeScene);
        app_->engine().LoadScene(kProbeScene);
        // 0.02 s is 1.2 frames at sixty a second, which runs as one. The command also counts as a
        // script line, so tests that check line numbers after this helper compare with a value
        // read beforehand.
        ASSERT_EQ(driver_->RunLine("wait 0.02"), ScriptDriver::kOk);  // one frame
        ASSERT_EQ(app_->engine().sceneIndex(), kProbeScene);
        ASSERT_NE(gProbe, nullptr);
    }
    // Declared before the driver that writes to them, so they are destroyed after it.
    std::ostringstream out_, err_;
    std::unique_ptr<app::App> app_;
    std::unique_ptr<ScriptDriver> driver_;
};

TEST_F(ScriptDriverTest, LinesThatDoNotReadExitWithTwoNamingTheLine) {
    // Covers unknown words and wrong case, missing and extra arguments, text where a number
    // belongs, and numbers out of range. These are faults in the line itself, refused with
    // kBadLine whatever is on the screen.
    const char* bad[] = {
        "jump 1",      "wait",        "wait soon",     "wait -1",       "wait 1 2",
        "wait 1e9",    "wait nan",    "down",          "down 10",       "down 10 20 30",
        "drag ten 20", "down cell:1", "down cell:a,b", "up @",          "tap",
        "tap A B",     "dump now",    "quit now",      "shot",          "WAIT 1",
        "size",        "size 540",    "size 63x960",   "size 540x9000", "size 540x960 1",
    };
    for (const char* line : bad) {
        // A refused line still counts, so the number in its message is one more than the count
        // before it.
        int before = driver_->lineNumber();
        EXPECT_EQ(driver_->RunLine(line), ScriptDriver::kBadLine) << line;
        std::string want = "script line " + std::to_string(before + 1) + " \"" + line + "\"";
        EXPECT_NE(driver_->lastError().find(want), std::string::npos) << driver_->lastError();
    }
    // Each message also went to the error stream, one line each.
    EXPECT_EQ(apptest::Count(err_.str(), "\n"), std::size(bad));
    EXPECT_EQ(app_->GameSeconds(), 0.0) << "a refused line must not run the game";
}

TEST_F(ScriptDriverTest, CommandsThatCannotActExitWithThree) {
    // These lines are well formed but ask for something the running game cannot do, hence a
    // different code from a line that does not read. In "up 540 10" the x is the first one off a
    // screen 540 pixels wide, whose last column is 539.
    const char* impossible[] = {
        "tap NoSuchThing",
        "down @NoSuchThing",
        "down cell:0,0",
        "down -5 10",
        "drag 10 99999",
        "up 540 10",
        "shot /nonexistent-folder/x.png",
        // Opened, but the bytes never land: the picture was not written.
        "shot /dev/full",
    };
    for (const char* line : impossible) {
        EXPECT_EQ(driver_->RunLine(line), ScriptDriver::kCannotAct) << line;
        EXPECT_NE(driver_->lastError().find(line), std::string::npos) << driver_->lastError();
    }
}

TEST_F(ScriptDriverTest, MessagesSpellOutControlBytesOfTheScript) {
    struct Case {
        std::string line;
        int code;
        const char* shows;  // how the hostile bytes read in the message
    };
    // Each control byte must appear as four visible characters, so 0x1b reads as \x1b. The second
    // case quotes only the first word, since the command ends at the blank. The last literal is
    // split in two because the compiler would otherwise take the 1 as a further digit of the hex
    // escape.
    const Case cases[] = {
        {"tap \x1b[2JBtn", ScriptDriver::kCannotAct, "named \"\\x1b[2JBtn\""},
        {"\x1b]0;owned\x07 1", ScriptDriver::kBadLine, "unknown command \"\\x1b]0;owned\\x07\""},
        {"down @\x1b[31mRed", ScriptDriver::kCannotAct, "named \"\\x1b[31mRed\""},
        {"shot /nonexistent-folder/\x1b[5m.png", ScriptDriver::kCannotAct,
         "could not write \"/nonexistent-folder/\\x1b[5m.png\""},
        {"key \x1b[2J", ScriptDriver::kBadLine, "unknown key \"\\x1b[2J\""},
        {"wait \x9b"
         "1",
         ScriptDriver::kBadLine, "\"wait \\x9b1\""},
    };
    for (const Case& c : cases) {
        // The trace is made printable as well, so a failing case does not send its raw control
        // bytes to the terminal.
        SCOPED_TRACE(engine::Printable(c.line));
        EXPECT_EQ(driver_->RunLine(c.line), c.code);
        const std::string& error = driver_->lastError();
        EXPECT_NE(error.find(c.shows), std::string::npos) << error;
        // Bytes from 0x80 up fail here whether char is signed or not: as negative values they are
        // below 0x20, as positive ones above 0x7f.
        for (char ch : error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << error;
    }
    for (char ch : err_.str()) EXPECT_TRUE((ch >= 0x20 && ch < 0x7f) || ch == '\n');
}

TEST_F(ScriptDriverTest, CommentsAndBlankLinesAreSkippedAndWaitRunsSixtyFramesASecond) {
    std::istringstream script("# set-up\n\n   \nwait 0.5 # half a second\r\nwait 1\n");
    ASSERT_EQ(driver_->RunScript(script), ScriptDriver::kOk) << driver_->lastError();
    // Skipped lines are counted too: a comment, an empty line, a line of blanks and two waits make
    // five. The fourth also shows that a trailing comment and a carriage return are ignored.
    EXPECT_EQ(driver_->lineNumber(), 5);
    // 0.5 s is 30 frames and 1 s is 60.
    EXPECT_EQ(app_->engine().frame(), 90u);
    EXPECT_DOUBLE_EQ(app_->GameSeconds(), 1.5);
}

TEST_F(ScriptDriverTest, RunScriptStopsAtTheFirstFailingLine) {
    std::istringstream script("wait 0.1\ntap Nothing\nwait 5\n");
    EXPECT_EQ(driver_->RunScript(script), ScriptDriver::kCannotAct);
    EXPECT_EQ(driver_->lineNumber(), 2);
    // Six frames from the first wait; the five seconds after the failing line never run.
    EXPECT_NEAR(app_->GameSeconds(), 0.1, 1e-9);
}

TEST_F(ScriptDriverTest, EachTouchCommandDeliversOneEventAndRunsOneFrame) {
    OpenProbeScene();
    engine::Engine& eng = app_->engine();
    const engine::Vec2 padCentre = eng.NodeScreenCentre(*eng.FindShownMember("Pad"));
    struct Step {
        const char* line;
        char phase;
        engine::Vec2 at;
    };
    const Step steps[] = {
        {"down @Pad", 'd', padCentre},
        {"drag 250.5 160", 'm', {250.5f, 160}},
        {"drag 251 161", 'm', {251, 161}},
        {"up 400 900", 'u', {400, 900}},  // the pad keeps the gesture wherever the finger goes
    };
    for (const Step& s : steps) {
        // The counter is read before the command. The event must carry the next number, which
        // shows it was delivered inside the one frame the command ran and not between frames.
        uint64_t frame = eng.frame();
        ASSERT_EQ(driver_->RunLine(s.line), ScriptDriver::kOk) << driver_->lastError();
        EXPECT_EQ(eng.frame(), frame + 1) << s.line;
        ASSERT_FALSE(gProbe->seen.empty());
        const Probe::Seen& got = gProbe->seen.back();
        EXPECT_EQ(got.phase, s.phase) << s.line;
        EXPECT_EQ(got.frame, frame + 1) << s.line;
        EXPECT_FLOAT_EQ(got.at.x, s.at.x) << s.line;
        EXPECT_FLOAT_EQ(got.at.y, s.at.y) << s.line;
    }
    // Four commands and four events: no extra move is slipped in between them.
    EXPECT_EQ(gProbe->seen.size(), std::size(steps));
}

TEST_F(ScriptDriverTest, TapScrollsAListEntryIntoViewAndClicksOnlyIt) {
    OpenProbeScene();
    engine::Engine& eng = app_->engine();
    engine::Node* list = eng.FindShownMember("List");
    ASSERT_EQ(list->scroll()->offset, 0);
    uint64_t frame = eng.frame();
    ASSERT_EQ(driver_->RunLine("tap Row:15"), ScriptDriver::kOk) << driver_->lastError();
    // Scrolling the row into view costs no frame of its own.
    EXPECT_EQ(eng.frame(), frame + 2) << "press and release, a frame each";
    EXPECT_EQ(gProbe->clicks["Row:15"], 1);
    EXPECT_EQ(gProbe->clicks.size(), 1u);
    // Row 15 spans 751..799 units from the content's top; the view is 200 tall.
    EXPECT_GE(list->scroll()->offset, 599);
    // At 599 the 200-unit view ends at 799, the row's bottom edge; at 751 it starts at the row's
    // top edge. Any offset between the two shows the whole row.
    EXPECT_LE(list->scroll()->offset, 751);

    // A member inside an entry stands for the entry's button.
    ASSERT_EQ(driver_->RunLine("tap Row:2/mTxt"), ScriptDriver::kOk) << driver_->lastError();
    EXPECT_EQ(gProbe->clicks["Row:2"], 1);
    // Row 2 spans 101 to 149, so the list has to scroll back up from at least 599 until the row's
    // top is in view.
    EXPECT_LE(list->scroll()->offset, 101);

    // An unnamed button is found by its click handler.
    ASSERT_EQ(driver_->RunLine("tap ClickPlainBtn"), ScriptDriver::kOk) << driver_->lastError();
    EXPECT_EQ(gProbe->clicks["ClickPlainBtn"], 1);
}

TEST_F(ScriptDriverTest, TapRefusesHiddenAndSwitchedOffButtons) {
    OpenProbeScene();
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"tap OffBtn", "click handling is off"},
        {"tap ClickOffBtn", "click handling is off"},
        {"tap HiddenBtn", "no shown object"},
        {"tap ClickHiddenBtn", "no shown object"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(driver_->RunLine(c.line), ScriptDriver::kCannotAct) << c.line;
        EXPECT_NE(driver_->lastError().find(c.reason), std::string::npos) << driver_->lastError();
    }
    // A refusal must come before any touch is sent, so neither a button nor the pad may have
    // noticed anything.
    EXPECT_TRUE(gProbe->clicks.empty());
    EXPECT_TRUE(gProbe->seen.empty());
}

TEST_F(ScriptDriverTest, QuitNotifiesTheGameOnceAndEndsTheScript) {
    OpenProbeScene();
    const int before = driver_->lineNumber();
    std::istringstream script("quit\nwait 1\n");
    // Quitting is a normal end, so the script reports kOk although a line is left unread.
    ASSERT_EQ(driver_->RunScript(script), ScriptDriver::kOk);
    EXPECT_TRUE(driver_->quit());
    EXPECT_TRUE(app_->quitting());
    EXPECT_EQ(gProbe->quits, 1);
    EXPECT_EQ(driver_->lineNumber(), before + 1) << "nothing after quit is read";
    EXPECT_EQ(driver_->RunLine("wait 1"), ScriptDriver::kCannotAct);
    // The driver has already quit the app; a second call must not notify the behaviours again.
    app_->Quit();
    EXPECT_EQ(gProbe->quits, 1);
}

TEST_F(ScriptDriverTest, DumpIsOneJsonLineWithItsFieldsInOrder) {
    app::Options o = apptest::HeadlessOptions(apptest::FreshFolder("dump"));
    // Given out of order on purpose, so the sorted store in the dump cannot come from the order of
    // the options.
    o.sets = {{"zeta", 5}, {"alpha", -7}, {"hasSeenTutorial", 1}};
    Start(o);
    // Long enough for the analytics service to have answered at 0.3 s, which adds isLogEnable to
    // the store and the one line to the log.
    ASSERT_EQ(driver_->RunLine("wait 0.5"), ScriptDriver::kOk);
    ASSERT_EQ(driver_->RunLine("dump"), ScriptDriver::kOk);
    std::string line = out_.str();
    ASSERT_EQ(apptest::Count(line, "\n"), 1u);
    ASSERT_EQ(line.back(), '\n');
    line.pop_back();
    std::vector<std::string> keys;
    ASSERT_TRUE(apptest::JsonChecker(line).Valid(&keys)) << line;
    const std::vector<std::string> order = {"t",          "store",  "board",  "ui",    "focus",
                                            "log",        "events", "sounds", "music", "anims",
                                            "vibrations", "urls",   "ads"};
    EXPECT_EQ(keys, order);
    // rfind with position 0 matches only at the start, so this checks that the line begins with
    // the time.
    EXPECT_EQ(line.rfind("{\"t\":0.5,", 0), 0u) << line;
    // Every key, sorted; "isLogEnable" already answered by the service at 0.3 s.
    EXPECT_NE(line.find("\"store\":{\"alpha\":-7,\"hasSeenTutorial\":1,\"isLogEnable\":1,"
                        "\"zeta\":5}"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("\"board\":null"), std::string::npos);
    EXPECT_NE(line.find("\"focus\":null,"), std::string::npos) << "no key pressed yet";
    EXPECT_NE(line.find("\"shown\":[\"GameName\"]"), std::string::npos) << line;
    EXPECT_NE(line.find("\"labels\":{\"GameName\":\"Tessadot\"}"), std::string::npos) << line;
    EXPECT_NE(line.find("\"anims\":[{\"object\":\"GameName\",\"state\":\"GameNameShow\"}]"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("\"log\":[\"analytics: service ready\"]"), std::string::npos) << line;
    // The same, as a JSON reader takes it.
    const nlohmann::ordered_json doc = apptest::JsonChecker(line).Parsed();
    EXPECT_EQ(doc["t"], 0.5);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(doc["store"],
              (nlohmann::ordered_json{
                  {"alpha", -7}, {"hasSeenTutorial", 1}, {"isLogEnable", 1}, {"zeta", 5}}));
    EXPECT_TRUE(doc["board"].is_null());
    EXPECT_EQ(doc["ui"]["shown"], nlohmann::ordered_json::array({"GameName"}));
    EXPECT_EQ(doc["ui"]["labels"]["GameName"], "Tessadot");
    EXPECT_EQ(doc["anims"][0]["state"], "GameNameShow");
    EXPECT_EQ(doc["log"], nlohmann::ordered_json::array({"analytics: service ready"}));

    // The lists hold what happened since the previous dump only.
    std::string again = driver_->Dump();
    EXPECT_NE(again.find("\"log\":[],\"events\":[],\"sounds\":[],\"music\":[],\"anims\":[],"
                         "\"vibrations\":[],\"urls\":[],\"ads\":[]}"),
              std::string::npos)
        << again;
}

TEST_F(ScriptDriverTest, DumpReportsLabelsEnabledButtonsAndWhatTheServicesDid) {
    OpenProbeScene();
    engine::Engine& eng = app_->engine();
    // Mixes characters JSON has to escape, a quote, a newline and a tab, with two-byte UTF-8
    // letters that must pass through unchanged.
    eng.FindShownMember("Row:3/mTxt")->EditLabel()->text = "say \"hi\"\n\tto \xC3\xA9t\xC3\xA9";
    eng.platform.vibration->Vibrate(40);
    eng.platform.url->Open("https://example.org/a?b=1");
    eng.platform.analytics->SendEvent("StarRate", {{"StarNum", "4_"}});
    // The sound is put straight into the recorder, while the three calls above go through the
    // platform's services and must reach the dump from there.
    app_->recorder().sounds.Add("C3");
    std::string d = driver_->Dump();
    ASSERT_TRUE(apptest::JsonChecker(d).Valid()) << d;
    EXPECT_EQ(apptest::JsonChecker(d).Parsed()["ui"]["labels"]["Row:3/mTxt"],
              "say \"hi\"\n\tto \xC3\xA9t\xC3\xA9")
        << "the label as a JSON reader decodes it";
    EXPECT_NE(d.find("\"Row:3/mTxt\":\"say \\\"hi\\\"\\n\\tto \xC3\xA9t\xC3\xA9\""),
              std::string::npos)
        << d;
    EXPECT_NE(d.find("\"enabled\":[\"Row:0\","), std::string::npos) << d;
    // Rows scrolled out of view still count as enabled, and the button without a member name is
    // listed under its handler.
    EXPECT_NE(d.find("\"Row:19\",\"ClickPlainBtn\"]"), std::string::npos) << d;
    // Cuts out the enabled list up to its closing bracket, because OffBtn does appear elsewhere in
    // the dump and a search of the whole text would find it.
    const size_t from = d.find("\"enabled\":[");
    const std::string enabled = d.substr(from, d.find(']', from) - from);
    EXPECT_EQ(enabled.find("OffBtn"), std::string::npos) << "switched off: shown, not enabled";
    EXPECT_NE(d.find("\"OffBtn\""), std::string::npos);
    // Looks for the bare ending, so it rules out both the member HiddenBtn and the handler
    // ClickHiddenBtn.
    EXPECT_EQ(apptest::Count(d, "HiddenBtn"), 0u);
    EXPECT_NE(d.find("\"shown\":[\"Pad\",\"List\",\"Row:0\",\"Row:0/mTxt\","), std::string::npos)
        << d;
    EXPECT_NE(d.find("\"events\":[{\"name\":\"StarRate\",\"params\":[[\"StarNum\",\"4_\"]]}]"),
              std::string::npos)
        << d;
    EXPECT_NE(d.find("\"sounds\":[\"C3\"]"), std::string::npos) << d;
    EXPECT_NE(d.find("\"vibrations\":[40]"), std::string::npos) << d;
    EXPECT_NE(d.find("\"urls\":[\"https://example.org/a?b=1\"]"), std::string::npos) << d;
}

TEST_F(ScriptDriverTest, DumpRectsAreLaidOutRectsInScreenPixels) {
    OpenProbeScene();
    // Rectangles are x, y, width and height. The pad's left edge is 180 - 100 = 80 units, or 120
    // pixels, and its top is 96 - 50 = 46, or 69. The list's top is at 220 units, so row 19,
    // centred 975 below it and 48 high, starts at 220 + 975 - 24 = 1171 units; that is 1756.5
    // pixels, reported as 1757 and well below the 960-pixel screen.
    const std::string d = driver_->Dump();
    // 540x960 draws 1.5 pixels a unit: the 200x100 pad centred at 15 % of the height.
    EXPECT_NE(d.find("\"rects\":{\"Pad\":[120,69,300,150],\"List\":[45,330,450,300],"),
              std::string::npos)
        << d;
    // A list entry scrolled below the list's view still reports where it is laid out.
    EXPECT_NE(d.find("\"Row:19\":[60,1757,420,72]"), std::string::npos) << d;
}

TEST(JsonString, EscapesWhatJsonNeedsAndKeepsValidUtf8) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The replacement is made byte by byte: the two-byte overlong form C0 AF gives two U+FFFD and
    // the three-byte surrogate ED A0 80 gives three. The byte 0x7f is escaped along with the
    // control characters below 0x20. The literal with FF is split because b would be read as
    // another hex digit.
    const Case cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"1\n2\r3\t4\b5\f", "\"1\\n2\\r3\\t4\\b5\\f\""},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
        {"Invalid move!\nDots", "\"Invalid move!\\nDots\""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB2", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB2\""},
        // Stray, truncated, overlong and surrogate sequences become U+FFFD each byte.
        {"a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"\xC3", "\"\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::JsonString(c.in), c.out) << c.in;
        EXPECT_TRUE(apptest::JsonChecker(engine::JsonString(c.in)).Valid()) << c.in;
    }
    // The length is passed explicitly, since a plain C string would end at the zero byte and leave
    // only the a to test.
    EXPECT_EQ(engine::JsonString(std::string_view("a\0b", 3)), "\"a\\u0000b\"");
}

}  // namespace
