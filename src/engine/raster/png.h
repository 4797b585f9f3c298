#pragma once
#include <cstdint>
#include <string>

#include "engine/raster/coverage.h"

namespace engine {

class Log;

// Writes RGBA8 pixels (row by row from the top) as a PNG. `compression` is zlib's level
// (1 fastest .. 9 smallest). False (with a log line) on failure.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, Log& log,
              int compression = 8);
inline bool WritePng(const std::string& path, const Image& image, Log& log, int compression = 8) {
    return WritePng(path, image.width, image.height, image.rgba.data(), log, compression);
}

}  // namespace engine
