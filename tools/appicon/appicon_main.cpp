// tessadot-appicon: the game's icon as PNG files.
//
//   tessadot-appicon OUT.png SIZE [--full-bleed]
//
// web/site/icons/ holds its output for the web app; after a change of the picture:
//   build/tessadot-appicon web/site/icons/icon-192.png 192 --full-bleed
//   build/tessadot-appicon web/site/icons/icon-512.png 512 --full-bleed
//   optipng -o7 -strip all web/site/icons/*.png
// (the last step is lossless: our PNG writer packs loosely, and a first visit in the
// browser downloads both icons, a quarter of them being the difference).
// The desktop icons are made at build time (see the top-level CMakeLists.txt).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/look.h"
#include "engine/log.h"
#include "engine/raster/png.h"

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
    const auto pixels = content::theme::PaintAppIcon(size, full);
    engine::Log log;
    if (!engine::WritePng(argv[1], size, size, pixels.data(), log, 9)) {
        std::fprintf(stderr, "tessadot-appicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
