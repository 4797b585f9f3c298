#pragma once
// Settings: text values under keys, read once from `settings.txt` in the data folder,
// a file a developer or a build can drop there to point the game elsewhere (the store
// pages, the advert unit ids, the house adverts' fill). Same line format as the saved
// progress:
//
//     # tessadot settings 1: key=value per line
//     moreGamesUrl=https://example.org/our-games
//
// The game never writes this file. Every caller passes the default that is committed in
// its own code, so a missing file, a missing key or a line that does not read changes
// nothing. Bad lines are skipped and reported once per load (how many, and the first few
// line numbers), never echoed.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Log;

class Settings {
  public:
    Settings() = default;  // empty: every read yields its default
    Settings(const std::filesystem::path& file, Log& log);

    std::string GetString(std::string_view key, std::string_view def) const;
    // A number, or `def` when the value is missing or not a finite number.
    double GetNumber(std::string_view key, double def) const;

    // Tests and tools can set a value without a file.
    void Set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }

  private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace engine
