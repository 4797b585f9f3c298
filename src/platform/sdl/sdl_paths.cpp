/*
 * Picks each folder from a fixed list of candidates. A path the caller gave wins without being
 * tested; then come SDL's answers, and last a fixed name.
 */
#include "platform/sdl/sdl_paths.h"

#include <SDL.h>

#include <system_error>

namespace engine {

namespace fs = std::filesystem;

fs::path DesktopDataDir(const std::string& requested) {
    if (!requested.empty()) return fs::path(requested);
    if (char* pref = SDL_GetPrefPath("tessadot", "tessadot")) {
        fs::path p(pref);
        SDL_free(pref);
        return p;
    }
    // No home folder to speak of: keep progress beside the working directory.
    return fs::current_path() / "tessadot-data";
}

std::string DesktopAssetDir(const std::string& requested) {
    if (!requested.empty()) return requested;
    // With an error_code, is_directory answers false for an unreadable path instead of throwing.
    std::error_code ec;
    // Installed (cmake --install): <prefix>/bin/tessadot with <prefix>/share/tessadot/assets.
    if (char* base = SDL_GetBasePath()) {
        // SDL's base path ends in a separator, which the first parent_path() strips: /usr/bin/
        // gives /usr/bin, then /usr.
        fs::path p = fs::path(base).parent_path().parent_path() / "share" / "tessadot" / "assets";
        SDL_free(base);
        if (fs::is_directory(p, ec)) return p.string();
    }
#ifdef TESSADOT_ASSET_DIR
    if (fs::is_directory(TESSADOT_ASSET_DIR, ec)) return TESSADOT_ASSET_DIR;
#endif
    if (char* base = SDL_GetBasePath()) {
        fs::path p = fs::path(base) / "assets";
        SDL_free(base);
        if (fs::is_directory(p, ec)) return p.string();
    }
    return "assets";
}

}  // namespace engine
