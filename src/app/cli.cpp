/*
 * Turns the argument list into Options in one pass from left to right, stopping at the first
 * mistake with a message for the user. Each value is checked as it is read, but several are stored
 * as the text that was typed, and App parses them again when it starts. Rules that join several
 * options wait until the whole list is read, so the order of the flags does not matter to them.
 * The small parsers and the quoting helper serve these checks and their messages.
 */
#include "app/cli.h"

#include <charconv>
#include <limits>

#include "content/daily.h"
#include "engine/log.h"
#include "engine/parse_number.h"
#include "engine/store.h"
#include "services/house_ads.h"

namespace app {

namespace {

// The whole text must be one decimal number: from_chars skips no spaces and takes no plus sign,
// and "12x" fails because ptr stops before end. A number outside lo to hi is still written to out,
// so callers use out only after true.
bool ParseInt(const std::string& text, long long lo, long long hi, long long& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= lo && out <= hi;
}

// Always returns false, so a caller can set the message and leave in one statement.
bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

}  // namespace

// Splits at the first x of either case: "540x960" gives 540 and 960, while "100x200x300" fails
// because "200x300" is not a number. w and h change only when both sides pass.
bool ParseWindowSize(const std::string& text, int& w, int& h) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!ParseInt(text.substr(0, x), 64, 8192, a) || !ParseInt(text.substr(x + 1), 64, 8192, b))
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

std::string Quoted(std::string_view text) {
    return "\"" + engine::Printable(text, 60) + "\"";
}

std::string UsageText() {
    // The ranges and defaults here are plain text; the checks in ParseCommandLine do not read
    // them, so a changed limit must be changed in both places.
    return "usage: tessadot [options]\n"
           "  (no options)            play in a window\n"
           "  --headless --script F   run without a window, driven by the script F\n"
           "  --script F              drive the window with the script F, then keep playing\n"
           "  --data-dir DIR          keep progress in DIR instead of the per-user folder\n"
           "  --assets DIR            take sounds and fonts from DIR\n"
           "  --size WxH              window or frame size in pixels (default 540x960)\n"
           "  --set KEY=VALUE         store an integer before the game starts (repeatable)\n"
           "  --map M --level L       store map M (0-9) and level L (0-19) and open that board\n"
           "  --analytics MODE        readiness check: ready (default), fail or never\n"
           "  --ad-fill FILL          house adverts: always (default), never or a fraction 0-1\n"
           "  --seed N                seed of the fraction's draws (default 1)\n"
           "  --ad-load-seconds S     seconds of game time an advert takes to load (default 1)\n"
           "  --dump-levels           print the level catalogue as JSON and exit\n"
           "  --board CODE            open the board of a code (like D52-AWNBPPY)\n"
           "  --dump-daily DATE       print the daily board of DATE (YYYY-MM-DD) and exit\n"
           "  --dump-board CODE       print the board of a code as JSON and exit\n"
           "  --date DATE             headless: the day the clock starts on (YYYY-MM-DD)\n"
           "  --help                  this text\n"
           "script commands: wait S | down P | drag P | up P | tap NAME | key NAME | size WxH | "
           "shot FILE | dump | quit\n"
           "  positions P: X Y (pixels from the top left) | cell:CX,CY | @NAME\n";
}

// Reading starts at args[0], so the program name must not be in the list. On false, out may
// already hold the options before the bad one. A repeated option overwrites its earlier value,
// except --set, which adds up.
bool ParseCommandLine(const std::vector<std::string>& args, Options& out, std::string& error) {
    // Takes the next argument whatever it looks like: "--script --headless" names a script file
    // "--headless". Moving i here keeps the main loop from reading the value as an option.
    auto value = [&](size_t& i, std::string& v) {
        if (i + 1 >= args.size()) {
            error = args[i] + " needs a value";
            return false;
        }
        v = args[++i];
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        // Bound to the option's own element, so it still names the option in messages after
        // value() has moved i on.
        const std::string& a = args[i];
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--dump-levels") {
            out.dumpLevels = true;
        } else if (a == "--dump-daily" || a == "--date") {
            if (!value(i, v)) return false;
            // Only the text is kept. App parses --date again and uses the result without a test,
            // so a bad date must not pass here.
            if (!content::daily::ParseDate(v))
                return Fail(error, a + " wants a date YYYY-MM-DD from 1970 on, not " + Quoted(v));
            (a == "--date" ? out.date : out.dumpDaily) = v;
        } else if (a == "--dump-board" || a == "--board") {
            if (!value(i, v)) return false;
            // A bad code to dump is a mistake of the command; one to open is the player's,
            // and the game goes on without it (App says why).
            std::string why;
            if (a == "--dump-board" && !content::daily::DecodeCode(v, &why))
                return Fail(error, "--dump-board: " + Quoted(v) + ": " + why);
            (a == "--board" ? out.boardCode : out.dumpBoard) = v;
        } else if (a == "--script") {
            if (!value(i, out.scriptFile)) return false;
            // An empty name must be refused, since an empty scriptFile means that no script was
            // given.
            if (out.scriptFile.empty()) return Fail(error, "--script needs a file name");
        } else if (a == "--data-dir") {
            if (!value(i, out.dataDir)) return false;
            if (out.dataDir.empty()) return Fail(error, "--data-dir needs a folder");
        } else if (a == "--assets") {
            if (!value(i, out.assetDir)) return false;
            if (out.assetDir.empty()) return Fail(error, "--assets needs a folder");
        } else if (a == "--size") {
            if (!value(i, v)) return false;
            if (!ParseWindowSize(v, out.width, out.height))
                return Fail(error, "--size wants WxH with sides from 64 to 8192, not " + Quoted(v));
        } else if (a == "--set") {
            if (!value(i, v)) return false;
            // The first equals sign splits, so "a=b=3" has the key "a" and the value "b=3", which
            // then fails as a number.
            size_t eq = v.find('=');
            long long n = 0;
            if (eq == std::string::npos)
                return Fail(error, "--set wants KEY=VALUE, not " + Quoted(v));
            std::string key = v.substr(0, eq);
            if (!engine::Store::IsValidKey(key))
                return Fail(error, "--set: " + Quoted(key) +
                                       " is not a key (letters, digits, _ - . up to 100)");
            // These bounds make the cast to int32_t below lossless. An empty value, as in
            // "levelNum=", is refused too.
            if (!ParseInt(v.substr(eq + 1), std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max(), n))
                return Fail(error, "--set " + key + ": " + Quoted(v.substr(eq + 1)) +
                                       " is not a 32-bit integer");
            // App stores these in the order given, then writes the --map and --level numbers after
            // them.
            out.sets.emplace_back(key, static_cast<int32_t>(n));
        } else if (a == "--map" || a == "--level") {
            if (!value(i, v)) return false;
            long long n = 0;
            bool isMap = a == "--map";
            // Both count from 0 and both ends are allowed. Below zero is kept for "not given",
            // which the checks after the loop rely on.
            if (!ParseInt(v, 0, isMap ? 9 : 19, n))
                return Fail(error, a + " wants a number from 0 to " + (isMap ? "9" : "19") +
                                       ", not " + Quoted(v));
            (isMap ? out.map : out.level) = static_cast<int>(n);
        } else if (a == "--analytics") {
            if (!value(i, v)) return false;
            using Mode = engine::LocalAnalytics::Mode;
            if (v == "ready")
                out.analytics = Mode::Ready;
            else if (v == "fail")
                out.analytics = Mode::Fail;
            else if (v == "never")
                out.analytics = Mode::Never;
            else
                return Fail(error, "--analytics wants ready, fail or never, not " + Quoted(v));
        } else if (a == "--ad-fill") {
            if (!value(i, v)) return false;
            // The probe only tests the text and is thrown away. App applies the text again, over
            // the configuration it has read from the settings.
            game::HouseAdConfig probe;
            if (!game::HouseAdConfig::ParseFill(v, probe))
                return Fail(error, "--ad-fill wants always, never or a fraction from 0 to 1, not " +
                                       Quoted(v));
            out.adFill = v;
        } else if (a == "--seed") {
            if (!value(i, v)) return false;
            long long n = 0;
            // The range fits the uint32_t that App casts the seed to, and App takes a negative
            // seed as not given.
            if (!ParseInt(v, 0, std::numeric_limits<uint32_t>::max(), n))
                return Fail(error,
                            "--seed wants a whole number from 0 to 4294967295, not " + Quoted(v));
            out.seed = n;
        } else if (a == "--ad-load-seconds") {
            if (!value(i, v)) return false;
            double s = -1;
            // Written as a negated range so that NaN is refused: it fails both comparisons,
            // whereas "s < 0 || s > 3600" would let it through.
            if (!engine::ParseWholeDouble(v, s) || !(s >= 0 && s <= 3600))
                return Fail(error, "--ad-load-seconds wants 0 to 3600 seconds, not " + Quoted(v));
            out.adLoadSeconds = s;
        } else {
            // Stray words and empty arguments end here too, as there are no positional arguments.
            error = "unknown option " + Quoted(a);
            return false;
        }
    }
    // One of the pair alone opens that map's first level, or that level of map 0.
    if (out.map >= 0 && out.level < 0) out.level = 0;
    // From here map and level are both set or both negative. App relies on it: it tests map alone
    // and then stores both.
    if (out.level >= 0 && out.map < 0) out.map = 0;
    const bool dumps = out.dumpLevels || !out.dumpDaily.empty() || !out.dumpBoard.empty();
    // The day only sets a virtual clock's start. Being checked after the loop, --date may stand
    // before --headless.
    if (!out.date.empty() && !out.headless)
        return Fail(error, "--date needs --headless: a window keeps the device's own date");
    // Help and the dumps are exempt, as they need no player.
    if (out.headless && out.scriptFile.empty() && !out.help && !dumps) {
        error = "--headless needs --script FILE: without a window, a script is the only player";
        return false;
    }
    return true;
}

}  // namespace app
