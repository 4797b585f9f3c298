/*
 * Gives app tests a private data folder with headless options, a substring counter and a JSON
 * syntax checker. The path from FreshFolder is meant to go into HeadlessOptions as the data
 * folder. JsonChecker is a recursive descent parser: its methods share the index i_, move it past
 * what they accept, and return false to end the whole check. Value chooses the method from the
 * next character, so the parser does not need to back up.
 */
#pragma once
// A headless app in a fresh data folder of its own, for the app tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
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

// A strict JSON syntax check (RFC 8259), so a dump that any JSON reader would refuse
// fails here too. `topKeys` receives the keys of the outermost object in order.
class JsonChecker {
  public:
    // Keeps a reference, so the text must outlive the checker; do not pass a temporary to a named
    // checker.
    explicit JsonChecker(const std::string& text) : s_(text) {}
    // Anything after the value fails: for "{} x" the index stops at 3 of 4. Keys are appended as
    // they are met, so topKeys is not cleared first and may be partly filled on failure.
    bool Valid(std::vector<std::string>* topKeys = nullptr) {
        keys_ = topKeys;
        i_ = 0;
        Space();
        if (!Value(0)) return false;
        Space();
        return i_ == s_.size();
    }

  private:
    bool Value(int depth) {
        if (i_ >= s_.size()) return false;
        char c = s_[i_];
        if (c == '{') return Object(depth);
        if (c == '[') return Array(depth);
        if (c == '"') return String(nullptr);
        if (c == '-' || (c >= '0' && c <= '9')) return Number();
        // "truex" gets past this test, but the caller then finds an x where a comma, a bracket or
        // the end should be.
        for (const char* word : {"true", "false", "null"}) {
            if (s_.compare(i_, std::strlen(word), word) == 0) {
                i_ += std::strlen(word);
                return true;
            }
        }
        return false;
    }
    bool Object(int depth) {
        ++i_;
        Space();
        // The empty object is settled before the loop, so a key must follow each comma and
        // {"a":1,} is refused.
        if (Eat('}')) return true;
        for (;;) {
            Space();
            std::string key;
            if (!String(&key)) return false;
            // Objects inside an outer array have depth 1, so [{"a":1}] reports no keys.
            if (depth == 0 && keys_) keys_->push_back(key);
            Space();
            if (!Eat(':')) return false;
            Space();
            if (!Value(depth + 1)) return false;
            Space();
            if (Eat('}')) return true;
            if (!Eat(',')) return false;
        }
    }
    bool Array(int depth) {
        ++i_;
        Space();
        if (Eat(']')) return true;
        for (;;) {
            Space();
            if (!Value(depth + 1)) return false;
            Space();
            if (Eat(']')) return true;
            if (!Eat(',')) return false;
        }
    }
    bool String(std::string* out) {
        if (!Eat('"')) return false;
        while (i_ < s_.size()) {
            // Unsigned, because bytes from 0x80 up could be negative as plain char and fail the
            // control character test below.
            auto c = static_cast<unsigned char>(s_[i_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (i_ >= s_.size()) return false;
                char e = s_[i_++];
                if (e == 'u') {
                    for (int k = 0; k < 4; ++k, ++i_)
                        if (i_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_])))
                            return false;
                } else if (!std::strchr("\"\\/bfnrt", e)) {
                    return false;
                }
                // Escapes are checked but not added to `out`: a key written a\nb is reported as
                // ab.
                continue;
            }
            if (out) out->push_back(static_cast<char>(c));
        }
        return false;
    }
    bool Number() {
        Eat('-');
        // A leading zero must stand alone: 0 and 0.5 pass, 01 does not. A lone minus fails in
        // Digits.
        if (Eat('0')) {
            if (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) return false;
        } else if (!Digits()) {
            return false;
        }
        if (Eat('.') && !Digits()) return false;
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (!Eat('+')) Eat('-');
            if (!Digits()) return false;
        }
        return true;
    }
    // False when there is no digit at all, which is how "1." and "1e" are refused.
    bool Digits() {
        size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > start;
    }
    bool Eat(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // strchr also finds the terminating null of its list, so the extra test keeps a null byte in
    // the text from passing as a space.
    void Space() {
        while (i_ < s_.size() && std::strchr(" \t\r\n", s_[i_]) && s_[i_]) ++i_;
    }
    const std::string& s_;
    size_t i_ = 0;
    std::vector<std::string>* keys_ = nullptr;
};

}  // namespace apptest
