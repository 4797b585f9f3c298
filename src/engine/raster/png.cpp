#include "engine/raster/png.h"

#include <algorithm>

#include "engine/log.h"

// The stb_image_write implementation lives here, private to this file's object.
#include "engine/raster/stb_quiet_begin.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, Log& log,
              int compression) {
    if (width <= 0 || height <= 0 || !rgba) {
        log.Write("screenshot: nothing to write to " + path);
        return false;
    }
    // stb keeps the level in a global; every write here sets its own.
    stbi_write_png_compression_level = std::clamp(compression, 1, 9);
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
        log.Write("screenshot: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace engine
