// tessadot-autoplay: plays the tutorial board and every level of the catalogue through
// the touch path and reports what did not finish as the game says it should.
//
//   tessadot-autoplay [--chaos] [--seed N] [--gestures N] [--maps A-B] [--no-tutorial]
//                     [--no-checks] [--data DIR] [--menus] [--keys]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "autoplay.h"

namespace {

// Hands back 2 so that main can return it directly: status 2 means bad arguments, while 1 is kept
// for a run with failed boards.
int Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: tessadot-autoplay [--chaos] [--seed N] [--gestures N] [--maps A-B] "
                 "[--no-tutorial] [--no-checks] [--data DIR] [--menus] [--keys]\n",
                 why);
    return 2;
}

// Takes the argument only when strtol consumes all of it, so "12" passes while "12x", "-3" and an
// empty string are refused. The upper bound keeps the cast to int in range and also rejects the
// clamped value strtol gives on overflow. On failure out is left as it was.
bool ReadInt(const char* s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!s[0] || *end || v < 0 || v > 1000000000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    autoplay::Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i onto the value, so the loop does not read it again as an option. Gives null when
        // the option is the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--chaos") {
            o.chaos = true;
        } else if (a == "--keys") {
            o.keys = true;
        } else if (a == "--menus") {
            o.throughMenus = true;
        } else if (a == "--no-tutorial") {
            o.tutorial = false;
        } else if (a == "--no-checks") {
            o.checkEveryEvent = false;
        } else if (a == "--seed" || a == "--gestures") {
            const char* v = value();
            int n = 0;
            if (!v || !ReadInt(v, n)) return Usage((a + " needs a whole number").c_str());
            if (a == "--seed")
                o.seed = static_cast<uint32_t>(n);
            else
                o.chaosGestures = n;
        } else if (a == "--maps") {
            // Both numbers must be read: "3-5" plays maps 3 to 5, while a lone "4" fills only
            // first and is refused.
            const char* v = value();
            int first = 0, last = 0;
            if (!v || std::sscanf(v, "%d-%d", &first, &last) != 2 || first < 0 || last > 9 ||
                first > last)
                return Usage("--maps takes A-B with 0 <= A <= B <= 9");
            o.firstMap = first;
            o.lastMap = last;
        } else if (a == "--data") {
            const char* v = value();
            if (!v) return Usage("--data needs a folder");
            o.dataDir = v;
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }
    const autoplay::Summary s = autoplay::Run(o);
    std::fputs(s.Text().c_str(), stdout);
    return s.failures == 0 ? 0 : 1;
}
