// tessadot-appicon: the game's icon as PNG files.
//
//   tessadot-appicon OUT.png SIZE [--full-bleed]
//
// web/site/icons/ holds its output for the web app; after a change of the picture:
//   build/tessadot-appicon web/site/icons/icon-192.png 192 --full-bleed
//   build/tessadot-appicon web/site/icons/icon-512.png 512 --full-bleed
// The desktop icons are made at build time (see the top-level CMakeLists.txt).
#include <cstdio>
#include <cstdlib>
#include <string>

// stb is not written for our warning level.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/sdl/app_icon.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: tessadot-appicon OUT.png SIZE [--full-bleed]\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    const bool full = argc == 4 && std::string(argv[3]) == "--full-bleed";
    if (size < 16 || size > 4096 || (argc == 4 && !full)) {
        std::fprintf(stderr, "tessadot-appicon: SIZE is 16 to 4096; the option is --full-bleed\n");
        return 2;
    }
    const auto pixels = engine::PaintAppIcon(size, full);
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png(argv[1], size, size, 4, pixels.data(), size * 4)) {
        std::fprintf(stderr, "tessadot-appicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
