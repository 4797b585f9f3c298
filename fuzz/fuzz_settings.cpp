// The settings reader: any bytes as settings.txt, then the reads the game makes.
#include <cmath>
#include <cstdint>

#include "engine/log.h"
#include "engine/settings.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzz::Put("settings.txt", data, size);
    engine::Log log(false, nullptr);
    engine::Settings settings(file, log);
    for (const char* key : {"moreGamesUrl", "storePageUrl", "adFill", "adLoadSeconds", "k"}) {
        const std::string v = settings.GetString(key, "default");
        for (unsigned char c : v)
            if (c < 0x20 || c == 0x7f) __builtin_trap();  // a control byte got through
        const double n = settings.GetNumber(key, 1.5);
        if (!std::isfinite(n)) __builtin_trap();
    }
    return 0;
}
