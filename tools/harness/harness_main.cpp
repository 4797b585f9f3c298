// tessadot-harness: the robustness harnesses as one command.
//
//   tessadot-harness monkey [--events N] [--seed N] [--restart-every N] [--data DIR] [-v]
//   tessadot-harness kill   [--kills N] [--seed N] [--data DIR] [--entry cli|menus|SCRIPT]
//   tessadot-harness damage [--data DIR] [--every-offset]
//   tessadot-harness soak   [--rounds N] [--seed N] [--data DIR]
//   tessadot-harness player --data DIR [--entry ...] [--seed N]   (the kill harness's child)
//
// Each prints what it did and its figures; the exit code is 0 when every check held.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "damage.h"
#include "kill.h"
#include "monkey.h"
#include "soak.h"

namespace {

// Prints `why` above the option list on stderr and returns 2, so a caller can write `return
// Usage(...)` and a mistyped command stays distinct from exit code 1, a check that failed.
int Usage(const std::string& why) {
    std::fprintf(
        stderr,
        "%s\nusage: tessadot-harness monkey|kill|damage|soak|player [options]\n"
        "  monkey [--events N] [--seed N] [--restart-every N] [--data DIR] [-v]\n"
        "  kill   [--kills N] [--seed N] [--data DIR] [--entry menus|cli|SCRIPT]\n"
        "         [--game TESSADOT] [-v]\n"
        "  damage [--stride N] [--data DIR] [-v]\n"
        "  soak   [--rounds N] [--maps N] [--seed N] [--max-growth-kib N] [--data DIR] [-v]\n"
        "  player --data DIR [--entry menus|cli|SCRIPT] [--seed N] [--boards N]\n"
        "         [--fast-writes]\n",
        why.c_str());
    return 2;
}

// `out` is written only on success. A null `s` is a normal input: Args::Value gives it when the
// words run out. The whole word has to be digits, as for "12x" `end` stops at the x and the word
// is refused. The leading minus is tested by hand because strtoull accepts "-1" and wraps it to a
// huge value.
bool ReadCount(const char* s, uint64_t& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (*end || s[0] == '-') return false;
    out = v;
    return true;
}

// A cursor over the words after the harness name. Next and Value move the same index, so reading
// an option's value also steps past it, and the next call to Next lands on the following option.
struct Args {
    std::vector<std::string> words;
    size_t i = 0;
    bool Next(std::string& out) {
        if (i >= words.size()) return false;
        out = words[i++];
        return true;
    }
    // Null tells the caller that the option was the last word. The pointer looks into `words`, so
    // it holds only while that vector is left unchanged.
    const char* Value() { return i < words.size() ? words[i++].c_str() : nullptr; }
};

// The options are read to the end before anything runs, so a mistake in the last word still costs
// nothing but the usage text.
int Monkey(Args& a) {
    harness::MonkeyOptions o;
    std::string w;
    while (a.Next(w)) {
        uint64_t n = 0;
        if (w == "--events" || w == "--seed" || w == "--restart-every") {
            if (!ReadCount(a.Value(), n)) return Usage(w + " needs a whole number");
            if (w == "--events") o.events = n;
            if (w == "--seed") o.seed = static_cast<uint32_t>(n);
            // Zero is raised to 1 here rather than refused.
            if (w == "--restart-every") o.restartEvery = std::max<uint64_t>(n, 1);
        } else if (w == "--data") {
            const char* v = a.Value();
            if (!v) return Usage("--data needs a folder");
            o.dataDir = v;
        } else if (w == "-v") {
            o.verbose = true;
        } else {
            return Usage("unknown monkey option " + w);
        }
    }
    harness::MonkeyReport r = harness::RunMonkey(o);
    std::fputs(r.Text().c_str(), stdout);
    return r.failure.empty() ? 0 : 1;
}

// On Linux this link names the running executable wherever it was started from. If it can't be
// read, the bare name is the fallback.
std::string Self() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("tessadot-harness") : p.string();
}

// Options shared by several harnesses; false on a mistake (reported).
bool Common(const std::string& w, Args& a, uint64_t& n, std::string& text, int& rc) {
    // Numbers come back in `n` and text in `text`; the caller compares `w` again to decide which
    // field gets the value.
    if (w == "--seed" || w == "--kills" || w == "--rounds" || w == "--boards") {
        // The comma sets `rc` first and then yields false, so the caller can return `rc` as the
        // exit code.
        if (!ReadCount(a.Value(), n)) return rc = Usage(w + " needs a whole number"), false;
        return true;
    }
    if (w == "--data" || w == "--entry" || w == "--game") {
        const char* v = a.Value();
        if (!v) return rc = Usage(w + " needs a value"), false;
        text = v;
        return true;
    }
    rc = Usage("unknown option " + w);
    return false;
}

int Player(Args& a) {
    harness::PlayerOptions o;
    std::string w;
    while (a.Next(w)) {
        uint64_t n = 0;
        std::string text;
        int rc = 0;
        // A flag without a value is handled before Common, which would report it as an unknown
        // option.
        if (w == "--fast-writes") {
            o.slowWrites = false;
            continue;
        }
        if (!Common(w, a, n, text, rc)) return rc;
        if (w == "--seed") o.seed = static_cast<uint32_t>(n);
        if (w == "--boards") o.boards = static_cast<int>(n);
        if (w == "--data") o.dataDir = text;
        if (w == "--entry") o.entry = text;
    }
    // Unlike the other harnesses, the player has no default folder: the kill harness has to find
    // the same folder again after the process is gone.
    if (o.dataDir.empty()) return Usage("player needs --data");
    return harness::RunPlayer(o);
}

int Kill(Args& a) {
    harness::KillOptions o;
    // The process to be killed is this same executable, started again with the word "player", so
    // its own path is needed.
    o.harnessBinary = Self();
    // The game is expected beside the harness: /b/tessadot-harness gives /b/tessadot. This is set
    // before the options are read, so --game replaces it.
    o.gameBinary = (std::filesystem::path(o.harnessBinary).parent_path() / "tessadot").string();
    std::string w;
    while (a.Next(w)) {
        uint64_t n = 0;
        std::string text;
        int rc = 0;
        if (w == "-v") {
            o.verbose = true;
            continue;
        }
        if (!Common(w, a, n, text, rc)) return rc;
        if (w == "--seed") o.seed = static_cast<uint32_t>(n);
        if (w == "--kills") o.kills = static_cast<int>(n);
        if (w == "--data") o.dataDir = text;
        if (w == "--entry") o.entry = text;
        if (w == "--game") o.gameBinary = text;
    }
    harness::KillReport r = harness::RunKill(o);
    std::fputs(r.Text().c_str(), stdout);
    return r.failure.empty() ? 0 : 1;
}

int Damage(Args& a) {
    harness::DamageOptions o;
    std::string w;
    while (a.Next(w)) {
        uint64_t n = 0;
        if (w == "--stride") {
            // Zero is refused because the stride is a step between byte offsets. The null from a
            // missing value fails in ReadCount and gives the same message.
            if (!ReadCount(a.Value(), n) || n == 0) return Usage("--stride needs a count");
            o.offsetStride = static_cast<int>(n);
        } else if (w == "--data") {
            const char* v = a.Value();
            if (!v) return Usage("--data needs a folder");
            o.base = v;
        } else if (w == "-v") {
            o.verbose = true;
        } else {
            return Usage("unknown damage option " + w);
        }
    }
    harness::DamageReport r = harness::RunDamage(o);
    std::fputs(r.Text().c_str(), stdout);
    // This harness collects a list of failures instead of a single text, so one bad case is enough
    // for exit code 1.
    return r.failures.empty() ? 0 : 1;
}

int Soak(Args& a) {
    harness::SoakOptions o;
    // In KiB, so 4 MiB unless --max-growth-kib says otherwise. It stays out of SoakOptions because
    // the limit is applied here, after the run.
    uint64_t maxGrowth = 4096;
    std::string w;
    while (a.Next(w)) {
        uint64_t n = 0;
        if (w == "--rounds" || w == "--maps" || w == "--seed" || w == "--max-growth-kib") {
            if (!ReadCount(a.Value(), n)) return Usage(w + " needs a whole number");
            if (w == "--rounds") o.rounds = static_cast<int>(std::max<uint64_t>(n, 1));
            // Held to 1 through 10: 0 becomes 1 and 25 becomes 10.
            if (w == "--maps") o.maps = static_cast<int>(std::clamp<uint64_t>(n, 1, 10));
            if (w == "--seed") o.seed = static_cast<unsigned>(n);
            if (w == "--max-growth-kib") maxGrowth = n;
        } else if (w == "--data") {
            const char* v = a.Value();
            if (!v) return Usage("--data needs a folder");
            o.dataDir = v;
        } else if (w == "-v") {
            o.verbose = true;
        } else {
            return Usage("unknown soak option " + w);
        }
    }
    harness::SoakReport r = harness::RunSoak(o);
    std::fputs(r.Text().c_str(), stdout);
    // A failure inside the run decides the result first; memory growth is judged only for a run
    // that held.
    if (!r.failure.empty()) return 1;
    // The limit is cast to long so the comparison is signed; compared as unsigned, a negative
    // growth would turn into a huge number. Growth equal to the limit passes.
    if (r.GrowthKiB() > static_cast<long>(maxGrowth)) {
        std::printf("soak: FAILED; memory grew by %ld KiB after round 1 (at most %llu)\n",
                    r.GrowthKiB(), static_cast<unsigned long long>(maxGrowth));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("which harness?");
    Args a;
    // Skips the program name and the harness name. The argc test above keeps this range valid, and
    // with argc at 2 it is simply empty.
    a.words.assign(argv + 2, argv + argc);
    const std::string cmd = argv[1];
    if (cmd == "monkey") return Monkey(a);
    if (cmd == "kill") return Kill(a);
    if (cmd == "damage") return Damage(a);
    if (cmd == "soak") return Soak(a);
    if (cmd == "player") return Player(a);
    return Usage("unknown harness " + cmd);
}
