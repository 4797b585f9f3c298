#include "engine/settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/log.h"
#include "engine/store.h"

namespace engine {

namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;  // settings are a few lines; ignore the rest
constexpr size_t kMaxValue = 2048;
constexpr size_t kReportedLines = 5;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool PrintableText(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

Settings::Settings(const std::filesystem::path& file, Log& log) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::ifstream in;
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (!in.is_open()) {
        log.Write("settings " + file.filename().string() + ": cannot be read; using defaults");
        return;
    }
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    const bool tooLong = text.size() > kMaxFileBytes;
    if (tooLong) text.resize(kMaxFileBytes);

    size_t bad = 0, lineNo = 0;
    std::string firstBad;
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view raw = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        ++lineNo;
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        size_t eq = line.find('=');
        std::string_view key = eq == std::string_view::npos ? line : Trim(line.substr(0, eq));
        std::string_view value = eq == std::string_view::npos ? "" : Trim(line.substr(eq + 1));
        if (eq == std::string_view::npos || !Store::IsValidKey(key) || value.size() > kMaxValue ||
            !PrintableText(value)) {
            if (bad++ < kReportedLines)
                firstBad += (firstBad.empty() ? "" : ", ") + std::to_string(lineNo);
            continue;
        }
        values_[std::string(key)] = std::string(value);
    }
    if (bad > 0)
        log.Write("settings " + file.filename().string() + ": skipped " + std::to_string(bad) +
                  " bad line" + (bad == 1 ? "" : "s") + " (line " + firstBad +
                  (bad > kReportedLines ? ", ..." : "") + ")");
    if (tooLong)
        log.Write("settings " + file.filename().string() + ": longer than " +
                  std::to_string(kMaxFileBytes) + " bytes; the rest is ignored");
}

std::string Settings::GetString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string(def) : it->second;
}

double Settings::GetNumber(std::string_view key, double def) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.empty()) return def;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    if (errno != 0 || end != it->second.c_str() + it->second.size() || !std::isfinite(v))
        return def;
    return v;
}

}  // namespace engine
