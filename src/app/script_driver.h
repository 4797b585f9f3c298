#pragma once
// Drives a running App from a script, one command a line, through the same public
// interfaces the game itself uses: touches go into the engine's input queue, objects are
// found by the member names the screens give them, and the dump reads what the
// platform services recorded. Tests use it as a library:
//
//     app::ScriptDriver driver(app);
//     ASSERT_EQ(driver.RunLine("tap NextBtn"), app::ScriptDriver::kOk);
//     std::string json = driver.Dump();
//
// Commands ('#' starts a comment):
//     wait S                 run S seconds of game time
//     down P | drag P | up P the finger at P, then one frame
//     tap NAME               press and release on a shown object or button
//     key NAME               a key as the window gets it (escape, back, ctrl+z, up,
//                            down, left, right, enter, space, tab, shift+tab, and the
//                            diagonal chord shift+up+left and the like), then one frame
//     shot FILE              the current frame as a PNG
//     dump                   one JSON line of the game's state
//     quit                   the app-quit notification; the script ends
// Positions P: "X Y" in screen pixels from the top left, "cell:CX,CY" for the centre of
// a board cell, "@NAME" for the centre of a shown object.
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace app {

class App;

class ScriptDriver {
  public:
    static constexpr int kOk = 0;
    static constexpr int kBadLine = 2;    // a line that does not read
    static constexpr int kCannotAct = 3;  // a command that cannot be carried out
    // A wait longer than this is taken for a typing mistake.
    static constexpr double kLongestWaitSeconds = 24 * 3600;

    // `out` receives the dumps, `err` the messages about failed lines.
    ScriptDriver(App& app, std::ostream& out, std::ostream& err);
    // Dumps and messages are kept in memory only (see Dump() and lastError()).
    explicit ScriptDriver(App& app);

    // Runs one line; lines are numbered in the order they are given, from 1. Returns
    // kOk, kBadLine or kCannotAct; after a failure lastError() says what went wrong.
    int RunLine(std::string_view line);
    // Runs lines until the input ends, a line fails (its code is returned) or `quit`.
    int RunScript(std::istream& in);

    // The dump as `dump` prints it (without the newline). Like the command, it empties
    // the lists of things that happened since the previous dump.
    std::string Dump();

    bool quit() const { return quit_; }
    int lineNumber() const { return line_; }
    const std::string& lastError() const { return error_; }

  private:
    int Fail(int code, std::string_view line, const std::string& why);
    // Reads a position from its words; on failure sets `why` and returns the code.
    int ResolvePosition(std::string_view args, engine::Vec2& px, std::string& why);
    int Touch(int phase, engine::Vec2 px);
    int Wait(double seconds);
    int Tap(const std::string& name, std::string& why);
    bool Frame();

    App& app_;
    std::ostream* out_;
    std::ostream* err_;
    int line_ = 0;
    bool quit_ = false;
    std::string error_;
};

}  // namespace app
