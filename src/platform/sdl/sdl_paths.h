#pragma once
// Where a desktop run keeps its data and finds its assets, as SDL reports the user's
// folders and the program's own.
#include <filesystem>
#include <string>

namespace engine {

// `requested` when given, else the per-user data folder (SDL's pref path), else a folder
// beside the working directory.
std::filesystem::path DesktopDataDir(const std::string& requested);

// `requested` when given, else the first that exists of: an installed layout
// (<prefix>/bin/tessadot with <prefix>/share/tessadot/assets), the source tree's assets,
// assets/ next to the program; "assets" when none does.
std::string DesktopAssetDir(const std::string& requested);

}  // namespace engine
