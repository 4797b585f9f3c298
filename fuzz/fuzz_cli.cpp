// The command line: the input split at NUL or newline bytes into arguments.
#include <cstdint>
#include <string>
#include <vector>

#include "app/cli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 || data[i] == '\n')
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    if (args.size() > 64) args.resize(64);
    app::Options options;
    std::string error;
    const bool ok = app::ParseCommandLine(args, options, error);
    if (ok) {
        if (options.width < 64 || options.height < 64 || options.width > 8192 ||
            options.height > 8192)
            __builtin_trap();
        if ((options.map >= 0) != (options.level >= 0)) __builtin_trap();
        if (options.map > 9 || options.level > 19) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // refused without a reason
    }
    // Whatever was typed is quoted back without a control byte.
    for (unsigned char c : app::Quoted(args.back()))
        if (c < 0x20 || c == 0x7f) __builtin_trap();
    return 0;
}
