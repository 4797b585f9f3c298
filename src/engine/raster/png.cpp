#include "engine/raster/png.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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
    // Encoded in memory and written here, so that a short write or a failed close (a full
    // disk) is a failure, not a truncated picture reported as written.
    struct Out {
        FILE* file;
        bool ok;
    } out{std::fopen(path.c_str(), "wb"), true};
    if (!out.file) {
        log.Write("screenshot: cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    const int made = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* o = static_cast<Out*>(context);
            if (o->ok && std::fwrite(data, 1, static_cast<size_t>(size), o->file) !=
                             static_cast<size_t>(size))
                o->ok = false;
        },
        &out, width, height, 4, rgba, width * 4);
    const bool flushed = std::fflush(out.file) == 0;
    const int err = errno;
    const bool closed = std::fclose(out.file) == 0;
    if (!made || !out.ok || !flushed || !closed) {
        log.Write("screenshot: cannot write " + path +
                  (made ? ": " + std::string(std::strerror(err)) : ""));
        // A half-written picture is not left to pass for one; a device is left alone.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
