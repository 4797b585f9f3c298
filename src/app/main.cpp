// tessadot: the game in a window, or headless under a script.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/cli.h"
#include "app/script_driver.h"
#include "content/dump.h"

// Works through the options in order of precedence: help, then the three dumps, then a game run,
// so a command line that asks for several gets the first of these. Exit code 2 means a bad command
// line or an unreadable script file, and 1 a failed dump or an app that did not start. A failed
// script line passes on the driver's own code, 2 or 3.
int main(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "tessadot: " << error << "\n" << app::UsageText();
        return 2;
    }
    if (options.help) {
        std::cout << app::UsageText();
        return 0;
    }
    if (options.dumpLevels) {
        content::WriteLevelsJson(std::cout);
        // The stream is asked after the writing, so an output error it has noticed turns into exit
        // code 1 instead of passing as a good dump.
        return std::cout.good() ? 0 : 1;
    }
    if (!options.dumpDaily.empty()) {
        const auto date = content::daily::ParseDate(options.dumpDaily);
        const int32_t day = content::daily::DayNumber(*date);
        content::WriteBoardJson(std::cout, content::daily::MakeBoard(content::daily::DailyRef(day)),
                                content::daily::FormatDate(*date));
        return std::cout.good() ? 0 : 1;
    }
    if (!options.dumpBoard.empty()) {
        const auto ref = content::daily::DecodeCode(options.dumpBoard, nullptr);
        content::WriteBoardJson(std::cout, content::daily::MakeBoard(*ref));
        return std::cout.good() ? 0 : 1;
    }

    if (!options.boardCode.empty()) {
        std::string why;
        if (!content::daily::DecodeCode(options.boardCode, &why)) {
            // The player's mistake, not the command's: say so and play on.
            std::cerr << "tessadot: --board " << app::Quoted(options.boardCode) << ": " << why
                      << "; starting as usual\n";
            // Must happen before the App is built from these options, or it would be handed the
            // refused code.
            options.boardCode.clear();
        }
    }

    // Opened before the App exists, so a wrong path ends the run without starting the game.
    // Without --script the stream stays closed, which is what is_open() tests further down.
    std::ifstream script;
    if (!options.scriptFile.empty()) {
        script.open(options.scriptFile);
        if (!script) {
            std::cerr << "tessadot: cannot read the script " << app::Quoted(options.scriptFile)
                      << "\n";
            return 2;
        }
    }

    app::App game(options);
    if (!game.ok()) {
        std::cerr << "tessadot: " << game.error() << "\n";
        if (!options.headless && !game.folderBusy()) {
            std::cerr << "No display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?).\n"
                         "To play without a screen, write the moves in a script and run:\n"
                         "  tessadot --headless --script moves.txt\n"
                         "or start a virtual screen: xvfb-run -s \"-screen 0 1080x1920x24\" "
                         "tessadot\n";
        }
        return 1;
    }

    if (script.is_open()) {
        app::ScriptDriver driver(game, std::cout, std::cerr);
        int rc = driver.RunScript(script);
        if (rc != app::ScriptDriver::kOk) return rc;
        // With neither a quit nor a headless run, control falls through to the ordinary frame
        // loop.
        if (driver.quit() || options.headless) {
            game.Quit();
            return 0;
        }
        // The script has set the scene; the player takes over the window from here.
        game.StopRecording();
    }

    while (game.Frame()) game.IdleUntilNextFrame();
    return 0;
}
