#include "engine/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/log.h"

namespace engine {

namespace {

constexpr std::string_view kHeaderPrefix = "# tessadot store ";
constexpr std::string_view kHeader = "# tessadot store 1: key=value per line";
constexpr std::string_view kEndLine = "# end";
constexpr size_t kMaxKeyLength = 100;

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path p = file;
    p += suffix;
    return p;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// What one file held, before deciding which file to trust.
struct Parsed {
    bool exists = false;
    bool empty = false;
    bool headerOk = false;
    bool complete = false;  // the end line was read
    std::map<std::string, int32_t, std::less<>> values;
    std::vector<std::string> badLines;  // diagnostic lines, ready to write
};

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, bool& exists) {
    exists = false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return errno == ENOENT;
    exists = true;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

Parsed ParseFile(const std::filesystem::path& path) {
    Parsed p;
    std::string text;
    if (!ReadWholeFile(path, text, p.exists)) {
        // Unreadable (permissions, a folder in its place): treated like a missing file.
        p.exists = false;
        return p;
    }
    if (!p.exists) return p;
    p.empty = text.empty();
    std::string_view rest = text;
    size_t lineNo = 0;
    while (!rest.empty()) {
        ++lineNo;
        size_t nl = rest.find('\n');
        bool terminated = nl != std::string_view::npos;
        std::string_view raw = rest.substr(0, terminated ? nl : rest.size());
        rest.remove_prefix(terminated ? nl + 1 : rest.size());
        std::string_view line = Trim(raw);

        if (lineNo == 1 && line.substr(0, kHeaderPrefix.size()) == kHeaderPrefix) {
            p.headerOk = true;
            continue;
        }
        if (line == kEndLine) {
            p.complete = true;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;

        auto bad = [&](const char* why) {
            p.badLines.push_back("store: " + path.string() + ":" + std::to_string(lineNo) +
                                 ": skipped " + why + " \"" + Printable(raw, 60) + "\"");
        };
        if (!terminated && !p.complete) {
            // The write stopped inside this line: its value may be cut short.
            bad("unfinished line");
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            bad("bad line");
            continue;
        }
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view value = Trim(line.substr(eq + 1));
        int32_t v = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (!Store::IsValidKey(key) || value.empty() || ec != std::errc() ||
            end != value.data() + value.size()) {
            bad("bad line");
            continue;
        }
        p.values.insert_or_assign(std::string(key), v);
    }
    return p;
}

std::string Serialise(const std::map<std::string, int32_t, std::less<>>& values) {
    std::string out;
    out.reserve(64 + values.size() * 24);
    out += kHeader;
    out += '\n';
    for (const auto& [key, value] : values) {
        out += key;
        out += '=';
        out += std::to_string(value);
        out += '\n';
    }
    out += kEndLine;
    out += '\n';
    return out;
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

}  // namespace

Store::Store(std::filesystem::path file, Log& log)
    : file_(std::move(file)),
      backup_(WithSuffix(file_, ".bak")),
      temp_(WithSuffix(file_, ".tmp")),
      log_(log) {
    std::filesystem::path folder = file_.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) log_.Write("store: cannot create folder " + folder.string() + ": " + ec.message());
    }
    Load();
}

void Store::Load() {
    Parsed main = ParseFile(file_);
    Parsed bak = ParseFile(backup_);
    auto report = [this](const Parsed& p) {
        for (const std::string& line : p.badLines) log_.Write(line);
    };
    auto fillFrom = [this](const Parsed& p) {
        for (const auto& [key, value] : p.values) values_.try_emplace(key, value);
    };

    if (main.headerOk) {
        values_ = std::move(main.values);
        report(main);
        if (!main.complete) {
            if (bak.headerOk) {
                fillFrom(bak);
                report(bak);
                log_.Write("store: " + file_.string() + " ends early; took missing keys from " +
                           backup_.string());
            } else {
                log_.Write("store: " + file_.string() + " ends early and has no usable backup");
            }
        }
        mainIsGood_ = main.complete && main.badLines.empty();
    } else if (bak.headerOk) {
        const char* why = !main.exists ? "is missing" : main.empty ? "is empty" : "has no header";
        log_.Write("store: " + file_.string() + " " + why + "; loaded backup " + backup_.string());
        values_ = std::move(bak.values);
        report(bak);
        if (!bak.complete) log_.Write("store: " + backup_.string() + " ends early");
        mainIsGood_ = false;
    } else {
        // Neither file has a header: keep whatever lines still read, main file first.
        if (main.exists) {
            log_.Write("store: " + file_.string() + (main.empty ? " is empty" : " has no header") +
                       " and there is no usable backup");
        }
        values_ = std::move(main.values);
        report(main);
        fillFrom(bak);
        report(bak);
        mainIsGood_ = false;
    }
    // What was loaded is not what the main file holds: the first write must not be
    // skipped as unchanged, so that it repairs the file.
    if (!mainIsGood_ && !values_.empty()) version_ = 1;
}

bool Store::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

int32_t Store::GetInt(std::string_view key, int32_t def) const {
    std::lock_guard<std::mutex> lock(dataMutex_);
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

bool Store::HasKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(dataMutex_);
    return values_.find(key) != values_.end();
}

std::vector<std::pair<std::string, int32_t>> Store::All() const {
    std::lock_guard<std::mutex> lock(dataMutex_);
    return {values_.begin(), values_.end()};
}

void Store::SetInt(std::string_view key, int32_t value) {
    if (!IsValidKey(key)) {
        log_.Write("store: refused key \"" + Printable(key, 60) +
                   "\" (keys are letters, digits, '_', '-' and '.')");
        return;
    }
    uint64_t mine;
    {
        std::lock_guard<std::mutex> lock(dataMutex_);
        auto it = values_.find(key);
        // Only skip when nothing is waiting for the disk, or this call would return before
        // the value it relies on is durable.
        if (it != values_.end() && it->second == value && writtenVersion_ == version_) return;
        if (it != values_.end()) {
            it->second = value;
        } else {
            values_.emplace(std::string(key), value);
        }
        mine = ++version_;
    }

    std::lock_guard<std::mutex> disk(diskMutex_);
    Map snapshot;
    uint64_t snapshotVersion;
    {
        std::lock_guard<std::mutex> lock(dataMutex_);
        // Another thread's write since ours began already carried our value.
        if (writtenVersion_ >= mine) return;
        snapshot = values_;
        snapshotVersion = version_;
    }
    if (WriteFile(snapshot)) {
        {
            std::lock_guard<std::mutex> lock(dataMutex_);
            if (snapshotVersion > writtenVersion_) writtenVersion_ = snapshotVersion;
        }
        if (onWritten_) onWritten_();
    }
}

void Store::KeepBackup() {
    // A second name for the current main file becomes the backup, so the main file itself
    // is never missing: the rename of the new copy replaces it in one step.
    const std::filesystem::path linkPath = WithSuffix(file_, ".bak.new");
    ::unlink(linkPath.c_str());
    if (::link(file_.c_str(), linkPath.c_str()) == 0) {
        if (::rename(linkPath.c_str(), backup_.c_str()) != 0) {
            log_.Write("store: cannot keep backup " + backup_.string() + ": " + ErrnoText(errno));
            ::unlink(linkPath.c_str());
        }
        return;
    }
    if (errno == ENOENT) return;  // no main file yet
    // No hard links on this file system: move the main file aside instead. Until the
    // new copy is renamed in, loading finds the backup.
    if (::rename(file_.c_str(), backup_.c_str()) != 0 && errno != ENOENT) {
        log_.Write("store: cannot keep backup " + backup_.string() + ": " + ErrnoText(errno));
    }
}

bool Store::WriteFile(const Map& values) {
    const std::string text = Serialise(values);
    auto fail = [this](const std::string& what, int err) {
        log_.Write("store: cannot write " + file_.string() + ": " + what + ": " + ErrnoText(err) +
                   " (the value is kept for this run)");
        return false;
    };

    int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ENOENT && !file_.parent_path().empty()) {
        // The folder went away while running: make it again.
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd < 0) return fail("create " + temp_.string(), errno);

    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temp_.c_str());
            return fail("write " + temp_.string(), err);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp_.c_str());
        return fail("sync " + temp_.string(), err);
    }
    if (::close(fd) != 0) return fail("close " + temp_.string(), errno);

    if (mainIsGood_) KeepBackup();
    if (::rename(temp_.c_str(), file_.c_str()) != 0) {
        return fail("rename " + temp_.string(), errno);
    }
    mainIsGood_ = true;

    // Make the renames themselves durable.
    std::filesystem::path folder = file_.parent_path();
    if (folder.empty()) folder = ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        if (::fsync(dir) != 0 && errno != EINVAL && errno != EROFS) {
            log_.Write("store: cannot sync folder " + folder.string() + ": " + ErrnoText(errno));
        }
        ::close(dir);
    }
    return true;
}

}  // namespace engine
