// The save-file reader: any bytes as progress.txt (and, from the first byte, as its
// backup too), then reads of every key and now and then a write that repairs the file.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/store.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const unsigned mode = static_cast<unsigned>(size % 8);
    const auto main = fuzz::Put("progress.txt", data, size);
    // Half the time the same bytes are the backup too; else there is none.
    const auto bak = fuzz::Folder() / "progress.txt.bak";
    std::error_code ec;
    std::filesystem::remove_all(bak, ec);
    std::filesystem::remove_all(fuzz::Folder() / "progress.txt.unreadable", ec);
    if (mode & 1) fuzz::Put("progress.txt.bak", data + size / 2, size - size / 2);
    engine::Log log(false, nullptr);
    engine::Store store(main, log);
    int64_t sum = 0;
    for (const auto& [key, value] : store.All()) {
        if (!engine::Store::IsValidKey(key)) __builtin_trap();  // a key that cannot be saved
        sum += store.GetInt(key, 0) - value;
    }
    if (sum != 0) __builtin_trap();  // a key that reads back other than it lists
    if ((mode & 6) == 6) {
        // A write after the damaged load must leave a file that loads cleanly as it was.
        store.SetInt("levelNum", 3);
        engine::Store again(main, log);
        if (again.All() != store.All()) __builtin_trap();
    }
    return 0;
}
