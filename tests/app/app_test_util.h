#pragma once
// A headless app in a fresh data folder of its own, for the app tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/cli.h"
#include "app/script_driver.h"

namespace apptest {

// Call it from inside a running test: elsewhere current_test_info() is null. Asking twice with the
// same tag in one test gives the same folder, emptied again.
inline std::filesystem::path FreshFolder(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." + tag;
    // Parameterised tests have slashes in their names, which would make nested folders:
    // "All/Load.Runs/0.a" becomes "All_Load.Runs_0.a".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    auto dir = std::filesystem::temp_directory_path() /
               ("tessadot-app-" + std::to_string(getpid()) + "-" + name);
    // An earlier process may have had the same id and left files behind.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline app::Options HeadlessOptions(const std::filesystem::path& dataDir) {
    app::Options o;
    o.headless = true;
    o.dataDir = dataDir.string();
    // The two literals are joined at compile time, so the macro must be a string literal supplied
    // by the build.
    o.assetDir = TESSADOT_SOURCE_DIR "/assets";
    return o;
}

// Count of `needle` in `hay`.
inline size_t Count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    // The search moves on by one character, so overlapping matches count: "aa" occurs twice in
    // "aaa". An empty needle gives hay.size() + 1.
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

// A JSON reader's verdict (RFC 8259, UTF-8 checked), so a dump that any JSON reader would
// refuse fails here too. `topKeys` receives the keys of the outermost object in order.
class JsonChecker {
  public:
    explicit JsonChecker(const std::string& text) : s_(text) {}
    bool Valid(std::vector<std::string>* topKeys = nullptr) const {
        nlohmann::ordered_json doc = nlohmann::ordered_json::parse(s_, nullptr, false);
        if (doc.is_discarded()) return false;
        if (topKeys && doc.is_object())
            for (const auto& item : doc.items()) topKeys->push_back(item.key());
        return true;
    }
    // The parsed document (null when it is not JSON).
    nlohmann::ordered_json Parsed() const {
        nlohmann::ordered_json doc = nlohmann::ordered_json::parse(s_, nullptr, false);
        return doc.is_discarded() ? nlohmann::ordered_json() : doc;
    }

  private:
    const std::string& s_;
};

}  // namespace apptest
