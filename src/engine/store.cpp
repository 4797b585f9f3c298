#include "engine/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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
// How many line numbers a damage report names before it stops counting them out.
constexpr size_t kLinesNamed = 5;

std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix) {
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

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// Line numbers of one kind of damage: all of them counted, the first few kept.
struct LineList {
    size_t count = 0;
    std::vector<size_t> first;
    void Add(size_t line) {
        ++count;
        if (first.size() < kLinesNamed) first.push_back(line);
    }
    std::string Numbers() const {
        std::string out;
        for (size_t i = 0; i < first.size(); ++i) {
            if (i) out += ", ";
            out += std::to_string(first[i]);
        }
        if (count > first.size()) out += ", ...";
        return out;
    }
};

// What one file held, before deciding which file to trust.
struct Parsed {
    bool exists = false;
    bool unreadable = false;  // exists, but is no regular file we could read
    std::string readError;
    bool empty = false;
    bool headerOk = false;
    bool complete = false;  // the end line was read
    std::map<std::string, int32_t, std::less<>> values;
    LineList bad;
    size_t unfinishedLine = 0;  // the line a write stopped inside, or 0
    LineList duplicates;
    LineList afterEnd;
};

// Reads a regular file without following a link and without blocking on a pipe or a
// device planted in its place. Returns false with `error` when it exists but cannot be
// read; `exists` tells a missing file apart.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, bool& exists,
                   std::string& error) {
    exists = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        exists = true;
        error = errno == ELOOP ? "it is a symbolic link" : ErrnoText(errno);
        return false;
    }
    exists = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "it is not a regular file";
        ::close(fd);
        return false;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = ErrnoText(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

Parsed ParseFile(const std::filesystem::path& path) {
    Parsed p;
    std::string text;
    if (!ReadWholeFile(path, text, p.exists, p.readError)) {
        p.unreadable = true;
        return p;
    }
    if (!p.exists) return p;
    p.empty = text.empty();
    std::map<std::string, size_t, std::less<>> seenAt;
    std::string_view rest = text;
    size_t lineNo = 0;
    while (!rest.empty()) {
        ++lineNo;
        size_t nl = rest.find('\n');
        bool terminated = nl != std::string_view::npos;
        std::string_view raw = rest.substr(0, terminated ? nl : rest.size());
        rest.remove_prefix(terminated ? nl + 1 : rest.size());
        std::string_view line = Trim(raw);

        if (p.complete) {
            // Nothing after the end line is part of the store.
            if (!line.empty()) p.afterEnd.Add(lineNo);
            continue;
        }
        if (lineNo == 1 && line.substr(0, kHeaderPrefix.size()) == kHeaderPrefix) {
            p.headerOk = true;
            continue;
        }
        if (line == kEndLine) {
            p.complete = true;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;

        if (!terminated) {
            // The write stopped inside this line: its value may be cut short.
            p.unfinishedLine = lineNo;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            p.bad.Add(lineNo);
            continue;
        }
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view value = Trim(line.substr(eq + 1));
        int32_t v = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (!Store::IsValidKey(key) || value.empty() || ec != std::errc() ||
            end != value.data() + value.size()) {
            p.bad.Add(lineNo);
            continue;
        }
        if (!seenAt.try_emplace(std::string(key), lineNo).second) p.duplicates.Add(lineNo);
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

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Whether the name of a temporary copy ("<main>.tmp.<pid>.<n>") belongs to a process
// that is gone, so that its leftover may be removed.
bool IsStaleTemp(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return false;
    std::string_view rest = name.substr(prefix.size());
    long pid = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || pid <= 0 || end == rest.data() + rest.size() || *end != '.')
        return false;
    if (pid == static_cast<long>(::getpid())) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

Store::Store(std::filesystem::path file, Log& log)
    : file_(std::move(file)), backup_(WithSuffix(file_, ".bak")), log_(log) {
    std::filesystem::path folder = file_.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) log_.Write("store: cannot create folder " + folder.string() + ": " + ec.message());
    }
    RemoveStaleTemps();
    Load();
}

std::filesystem::path Store::UnreadableFile() const {
    return WithSuffix(file_, ".unreadable");
}

void Store::RemoveStaleTemps() {
    // A process killed in the middle of a write leaves its temporary copy behind.
    std::filesystem::path folder = file_.parent_path();
    if (folder.empty()) folder = ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = file_.filename().string() + ".tmp.";
    while (const dirent* e = ::readdir(dir)) {
        if (IsStaleTemp(e->d_name, prefix)) ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

void Store::Load() {
    Parsed main = ParseFile(file_);
    Parsed bak = ParseFile(backup_);
    // Once per load and file: what was wrong, where, and never the content itself.
    auto report = [this](const Parsed& p, const std::filesystem::path& path) {
        const std::string where = "store: " + path.string();
        if (p.bad.count) {
            log_.Write(where + ": skipped " + Plural(p.bad.count, "bad line", "bad lines") + " (" +
                       (p.bad.count == 1 ? "line " : "lines ") + p.bad.Numbers() + ")");
        }
        if (p.unfinishedLine) {
            log_.Write(where + ":" + std::to_string(p.unfinishedLine) +
                       ": skipped unfinished line");
        }
        if (p.duplicates.count) {
            log_.Write(where + ": " + Plural(p.duplicates.count, "key is", "keys are") +
                       " given again (" + (p.duplicates.count == 1 ? "line " : "lines ") +
                       p.duplicates.Numbers() + "); the last value counts");
        }
        if (p.afterEnd.count) {
            log_.Write(where + ": ignored " + Plural(p.afterEnd.count, "line", "lines") +
                       " after the end line (" + (p.afterEnd.count == 1 ? "line " : "lines ") +
                       p.afterEnd.Numbers() + ")");
        }
    };
    auto fillFrom = [this](const Parsed& p) {
        for (const auto& [key, value] : p.values) values_.try_emplace(key, value);
    };
    auto backupNote = [&] {
        return bak.unreadable ? " and the backup cannot be read (" + bak.readError + ")"
                              : std::string(" and there is no usable backup");
    };

    if (main.unreadable) {
        // Never treated as missing: it may hold newer progress than the backup, so it is
        // kept aside before anything replaces it.
        setAside_ = true;
        const std::string keep = "; it is kept as " + UnreadableFile().string();
        if (bak.headerOk) {
            log_.Write("store: " + file_.string() + " cannot be read (" + main.readError +
                       "); loaded backup " + backup_.string() + keep);
            values_ = std::move(bak.values);
            report(bak, backup_);
            if (!bak.complete) log_.Write("store: " + backup_.string() + " ends early");
        } else {
            log_.Write("store: " + file_.string() + " cannot be read (" + main.readError + ")" +
                       backupNote() + keep);
        }
        mainIsGood_ = false;
    } else if (main.headerOk) {
        values_ = std::move(main.values);
        report(main, file_);
        if (!main.complete) {
            if (bak.headerOk) {
                fillFrom(bak);
                report(bak, backup_);
                log_.Write("store: " + file_.string() + " ends early; took missing keys from " +
                           backup_.string());
            } else {
                log_.Write("store: " + file_.string() + " ends early" + backupNote());
            }
        }
        mainIsGood_ = main.complete && main.bad.count == 0 && main.unfinishedLine == 0;
    } else if (bak.headerOk) {
        const char* why = !main.exists ? "is missing" : main.empty ? "is empty" : "has no header";
        log_.Write("store: " + file_.string() + " " + why + "; loaded backup " + backup_.string());
        values_ = std::move(bak.values);
        report(bak, backup_);
        if (!bak.complete) log_.Write("store: " + backup_.string() + " ends early");
        mainIsGood_ = false;
    } else {
        // Neither file has a header: keep whatever lines still read, main file first.
        if (main.exists) {
            log_.Write("store: " + file_.string() + (main.empty ? " is empty" : " has no header") +
                       backupNote());
        }
        values_ = std::move(main.values);
        report(main, file_);
        fillFrom(bak);
        report(bak, backup_);
        mainIsGood_ = false;
    }
    // What was loaded is not what the main file holds: the first write must not be
    // skipped as unchanged, so that it repairs the file.
    const bool tidy = mainIsGood_ && main.duplicates.count == 0 && main.afterEnd.count == 0;
    if (!tidy && !values_.empty()) version_ = 1;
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

bool Store::InMyBatch() const {
    return batchDepth_ > 0 && batchOwner_ == std::this_thread::get_id();
}

int32_t Store::GetInt(std::string_view key, int32_t def) const {
    std::lock_guard<std::mutex> lock(dataMutex_);
    if (InMyBatch()) {
        auto p = pending_.find(key);
        if (p != pending_.end()) return p->second;
    }
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

bool Store::HasKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(dataMutex_);
    if (InMyBatch() && pending_.find(key) != pending_.end()) return true;
    return values_.find(key) != values_.end();
}

std::vector<std::pair<std::string, int32_t>> Store::All() const {
    std::lock_guard<std::mutex> lock(dataMutex_);
    if (!InMyBatch() || pending_.empty()) return {values_.begin(), values_.end()};
    Map merged = values_;
    for (const auto& [key, value] : pending_) merged.insert_or_assign(key, value);
    return {merged.begin(), merged.end()};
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
        if (InMyBatch()) {
            pending_.insert_or_assign(std::string(key), value);
            return;
        }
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
    WriteThrough(mine);
}

void Store::RunAfterCommit(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(dataMutex_);
        if (InMyBatch()) {
            afterCommit_.push_back(std::move(work));
            return;
        }
    }
    if (work) work();
}

Store::Batch::Batch(Store* store) : store_(store) {
    if (store_) store_->BeginBatch();
}

Store::Batch::~Batch() {
    if (store_) store_->EndBatch();
}

void Store::BeginBatch() {
    std::unique_lock<std::mutex> lock(dataMutex_);
    const std::thread::id me = std::this_thread::get_id();
    batchDone_.wait(lock, [&] { return batchDepth_ == 0 || batchOwner_ == me; });
    if (batchDepth_ == 0) batchOwner_ = me;
    ++batchDepth_;
}

void Store::EndBatch() {
    std::vector<std::function<void()>> after;
    uint64_t mine = 0;
    {
        std::lock_guard<std::mutex> lock(dataMutex_);
        if (--batchDepth_ > 0) return;
        bool changed = false;
        for (auto& [key, value] : pending_) {
            auto it = values_.find(key);
            if (it == values_.end()) {
                values_.emplace(key, value);
                changed = true;
            } else if (it->second != value) {
                it->second = value;
                changed = true;
            }
        }
        pending_.clear();
        if (changed) ++version_;
        // Unchanged values are still written when an earlier write is not on disk yet.
        if (changed || writtenVersion_ != version_) mine = version_;
        after.swap(afterCommit_);
        batchOwner_ = std::thread::id();
    }
    batchDone_.notify_all();
    if (mine) WriteThrough(mine);
    for (auto& work : after)
        if (work) work();
}

void Store::WriteThrough(uint64_t mine) {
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
    // is never missing: the rename of the new copy replaces it in one step. link() and
    // rename() work on names and never write through a link planted at either name.
    const std::filesystem::path linkPath = WithSuffix(file_, ".bak.new");
    ::unlink(linkPath.c_str());
    if (::link(file_.c_str(), linkPath.c_str()) == 0) {
        if (::rename(linkPath.c_str(), backup_.c_str()) != 0) {
            BackupFailed(errno);
            ::unlink(linkPath.c_str());
        }
        return;
    }
    if (errno == ENOENT) return;  // no main file yet
    // No hard links on this file system: move the main file aside instead. Until the
    // new copy is renamed in, loading finds the backup.
    if (::rename(file_.c_str(), backup_.c_str()) != 0 && errno != ENOENT) {
        BackupFailed(errno);
    }
}

void Store::BackupFailed(int err) {
    // Once a run: the same obstacle would be reported again at every write.
    if (backupFailReported_) return;
    backupFailReported_ = true;
    log_.Write("store: cannot keep backup " + backup_.string() + ": " + ErrnoText(err) +
               " (reported once; the main file is still written)");
}

bool Store::SetUnreadableAside() {
    // The first free name, so that an earlier unreadable copy is not lost either.
    for (int n = 0; n < 100; ++n) {
        std::filesystem::path aside = UnreadableFile();
        if (n) aside += "." + std::to_string(n);
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0 || errno != ENOENT) continue;
        if (::rename(file_.c_str(), aside.c_str()) == 0) {
            log_.Write("store: moved the unreadable " + file_.string() + " to " + aside.string());
            setAside_ = false;
            return true;
        }
        if (errno == ENOENT) {  // gone meanwhile: nothing left to keep
            setAside_ = false;
            return true;
        }
        log_.Write("store: cannot move the unreadable " + file_.string() +
                   " aside: " + ErrnoText(errno) + " (the value is kept for this run)");
        return false;
    }
    log_.Write("store: cannot move the unreadable " + file_.string() +
               " aside: every name is taken (the value is kept for this run)");
    return false;
}

bool Store::WriteFile(const Map& values) {
    const std::string text = Serialise(values);
    auto fail = [this](const std::string& what, int err) {
        // Once until a write succeeds again: a full disk or a read-only folder would
        // otherwise be reported at every move of the game.
        if (!writeFailReported_)
            log_.Write("store: cannot write " + file_.string() + ": " + what + ": " +
                       ErrnoText(err) + " (the value is kept for this run)");
        writeFailReported_ = true;
        return false;
    };

    // A fresh name each time, made by this call alone: never a file or link someone else
    // left at a predictable name.
    std::filesystem::path temp;
    int fd = -1;
    bool madeFolder = false;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = WithSuffix(
            file_, ".tmp." + std::to_string(::getpid()) + "." + std::to_string(tempCounter_++));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno == EEXIST) continue;
        if (errno == ENOENT && !madeFolder && !file_.parent_path().empty()) {
            // The folder went away while running: make it again.
            madeFolder = true;
            std::error_code ec;
            std::filesystem::create_directories(file_.parent_path(), ec);
            continue;
        }
        break;
    }
    if (fd < 0) return fail("create " + temp.string(), errno);

    auto abandon = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(what + " " + temp.string(), err);
    };
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return abandon("write", n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("sync", errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail("close " + temp.string(), err);
    }
    Step(WriteStep::TempSynced);

    if (setAside_ && !SetUnreadableAside()) {
        ::unlink(temp.c_str());
        return false;
    }
    if (mainIsGood_) KeepBackup();
    Step(WriteStep::BackupKept);
    if (::rename(temp.c_str(), file_.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail("rename " + temp.string(), err);
    }
    mainIsGood_ = true;
    Step(WriteStep::Renamed);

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
    Step(WriteStep::Durable);
    writeFailReported_ = false;  // a later failure is news again
    return true;
}

}  // namespace engine
