#pragma once
// The fuzz input as a file in a private folder on a memory file system, for the readers
// that take a file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::filesystem::path Folder() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? "/dev/shm"
                                         : std::filesystem::temp_directory_path();
        auto d = base / ("td-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Writes `data` to `name` in the folder, replacing what was there.
inline std::filesystem::path Put(const std::string& name, const uint8_t* data, size_t size) {
    const auto path = Folder() / name;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace fuzz
