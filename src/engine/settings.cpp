/*
 * Loads a small key=value file into a map and answers lookups from that map. The constructor does
 * all the file work: it opens the file, reads up to the size limit, parses line by line and only
 * then logs one summary for each kind of problem. A file that is missing or cannot be opened
 * leaves the map empty, so the getters fall back to the caller's default.
 */
#include "engine/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/log.h"
#include "engine/store.h"

namespace engine {

namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;  // settings are a few lines; ignore the rest
constexpr size_t kMaxValue = 2048;
constexpr size_t kReportedLines = 5;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The carriage return is dropped at the end only, which lets files with Windows line ends read
    // the same.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool PrintableText(std::string_view s) {
    // Unsigned matters: as signed chars, bytes from 0x80 up would be negative and fail the test,
    // refusing UTF-8 text.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

Settings::Settings(const std::filesystem::path& file, Log& log) {
    const std::string name = "settings " + file.filename().string();
    std::error_code ec;
    // The link itself, not what it names: a missing file is quiet, a dangling link is not.
    const auto status = std::filesystem::symlink_status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return;
    // Never through a link (the settings must not lead the game to a file outside its
    // data folder), never waiting on a pipe, only a plain file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // The check is made on the open descriptor, so it describes the very file that will be read,
    // even if the name has changed hands since.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const char* why = status.type() == std::filesystem::file_type::symlink
                              ? " (it is a symbolic link, never followed)"
                              : "";
        if (fd >= 0) ::close(fd);
        log.Write(name + ": cannot be read; using defaults" + why);
        return;
    }
    // One byte more than the limit tells a file of exactly 65536 bytes, which is fine, from a
    // longer one.
    std::string text(kMaxFileBytes + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        // A read may deliver less than asked, so the loop goes on until the buffer is full or read
        // returns 0 or an error; what arrived before an error is still parsed.
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    const bool tooLong = text.size() > kMaxFileBytes;
    if (tooLong) text.resize(kMaxFileBytes);

    size_t bad = 0, dup = 0, lineNo = 0;
    std::string firstBad, firstDup;
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view raw = rest.substr(0, end);
        // A last line without a newline gives npos: substr above took all that was left, and the
        // empty view ends the loop.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        ++lineNo;
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        size_t eq = line.find('=');
        std::string_view key = eq == std::string_view::npos ? line : Trim(line.substr(0, eq));
        // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c". An empty value is
        // accepted and stored.
        std::string_view value = eq == std::string_view::npos ? "" : Trim(line.substr(eq + 1));
        if (eq == std::string_view::npos || !Store::IsValidKey(key) || value.size() > kMaxValue ||
            !PrintableText(value)) {
            // The count rises for each bad line, but only the first five numbers are kept: seven
            // bad lines report 7, five numbers and "...".
            if (bad++ < kReportedLines)
                firstBad += (firstBad.empty() ? "" : ", ") + std::to_string(lineNo);
            continue;
        }
        // dup++ runs only when the key is already there, thanks to the short circuit; the
        // assignment below then replaces the earlier value.
        if (values_.count(key) && dup++ < kReportedLines)
            firstDup += (firstDup.empty() ? "" : ", ") + std::to_string(lineNo);
        values_[std::string(key)] = std::string(value);
    }
    if (bad > 0)
        log.Write("settings " + file.filename().string() + ": skipped " + std::to_string(bad) +
                  " bad line" + (bad == 1 ? "" : "s") + " (line " + firstBad +
                  (bad > kReportedLines ? ", ..." : "") + ")");
    if (dup > 0)
        log.Write(name + ": " + std::to_string(dup) + (dup == 1 ? " key is" : " keys are") +
                  " given again (line " + firstDup + (dup > kReportedLines ? ", ..." : "") +
                  "); the last value counts");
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
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    // The whole value must be a number: "12px" stops at the 'p', "1e999" overflows and "inf"
    // parses but is not finite, so all three give the default.
    if (errno != 0 || end != it->second.c_str() + it->second.size() || !std::isfinite(v))
        return def;
    return v;
}

}  // namespace engine
