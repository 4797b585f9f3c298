// The script reader: the input's lines run on one long-lived headless game, as
// `tessadot --headless --script` would run them. Long waits are cut to 0.2 s and
// `shot` lines write to the fuzz folder (now and then; else they dump), so that an input runs in
// milliseconds and touches nothing outside it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/script_driver.h"
#include "fuzz_file.h"

namespace {

std::unique_ptr<app::App> game;
std::unique_ptr<app::ScriptDriver> driver;
int runs = 0;

void Start() {
    driver.reset();
    game.reset();
    app::Options o;
    o.headless = true;
    o.dataDir = (fuzz::Folder() / "data").string();
    o.assetDir = TESSADOT_SOURCE_DIR "/assets";
    game = std::make_unique<app::App>(o);
    driver = std::make_unique<app::ScriptDriver>(*game);
    driver->RunLine("wait 2");
}

std::string Tame(std::string line) {
    const size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos) return line;
    if (line.compare(b, 4, "wait") == 0) {
        // The reader still sees the number's text; only a long wait is cut short.
        const double s = std::strtod(line.c_str() + b + 4, nullptr);
        if (s > 0.2 || s != s) return "wait 0.2";
    }
    // A picture takes long to draw: one input in a hundred gets one.
    if (line.compare(b, 4, "shot") == 0)
        return runs % 100 == 0 ? "shot " + (fuzz::Folder() / "shot.png").string() : "dump";
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!game || driver->quit() || ++runs % 500 == 0) Start();
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    int lines = 0;
    while (at <= text.size() && lines++ < 16) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const int rc = driver->RunLine(Tame(text.substr(at, end - at)));
        if (rc != app::ScriptDriver::kOk && driver->lastError().empty()) __builtin_trap();
        at = end + 1;
        if (driver->quit()) break;
    }
    driver->Dump();  // the dump of whatever state the lines left must build
    return 0;
}
