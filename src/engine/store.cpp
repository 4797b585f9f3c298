#include "engine/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
// The closing line of a file this game wrote: "# end crc32 <8 hex digits>", the CRC-32 of
// its key lines as written ("key=value\n" each, in file order). Files without it (older
// ones, or edited by hand with the sum removed) still load.
constexpr std::string_view kSumPrefix = "crc32 ";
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

uint32_t Crc32(uint32_t crc, std::string_view bytes) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::string KeyLine(std::string_view key, int32_t value) {
    std::string line(key);
    line += '=';
    line += std::to_string(value);
    line += '\n';
    return line;
}

// Text that is not plain 8-bit lines ending in "\n" is turned into such lines before it
// is read: a byte-order mark dropped, UTF-16 narrowed, lone CRs taken as line ends.
// Returns what was done, for the report, or an empty string.
std::string Normalise(std::string& text) {
    std::string what;
    auto narrow = [&](bool littleEndian, size_t from) {
        std::string out;
        out.reserve(text.size() / 2);
        for (size_t i = from; i + 1 < text.size(); i += 2) {
            const unsigned lo = static_cast<unsigned char>(text[i + (littleEndian ? 0 : 1)]);
            const unsigned hi = static_cast<unsigned char>(text[i + (littleEndian ? 1 : 0)]);
            // Anything beyond ASCII cannot be part of a key line: keep it as a byte that
            // makes its line fail to read.
            out += hi == 0 && lo < 0x80 ? static_cast<char>(lo) : '\x7f';
        }
        text = std::move(out);
    };
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
        what = "starts with a byte-order mark";
    } else if (text.rfind("\xFF\xFE", 0) == 0 || text.rfind(std::string_view("#\0", 2), 0) == 0) {
        narrow(true, text[0] == '\xFF' ? 2 : 0);
        what = "is UTF-16";
    } else if (text.rfind("\xFE\xFF", 0) == 0 || text.rfind(std::string_view("\0#", 2), 0) == 0) {
        narrow(false, text[0] == '\xFE' ? 2 : 0);
        what = "is UTF-16";
    }
    bool loneCr = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            text[i] = '\n';
            loneCr = true;
        }
    }
    if (loneCr) what += std::string(what.empty() ? "" : " and ") + "ends its lines with CR alone";
    return what;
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
    bool tooLarge = false;       // refused unread for its size
    std::string encoding;        // what Normalise had to do, or empty
    bool complete = false;       // the end line was read
    bool hasSum = false;         // the end line carries a checksum...
    bool sumUnreadable = false;  // ...or something after "# end" that is none
    uint32_t sum = 0;
    uint32_t linesSum = 0;     // the checksum of the key lines that read
    bool repairedBit = false;  // one flipped bit was found from the checksum and undone
    std::map<std::string, int32_t, std::less<>> values;
    LineList bad;
    size_t unfinishedLine = 0;  // the line a write stopped inside, or 0
    LineList duplicates;
    LineList afterEnd;

    bool SumMismatch() const { return hasSum && sum != linesSum; }
    bool Verified() const { return hasSum && sum == linesSum; }
    // Anything that makes the file less than a copy this game wrote and never touched.
    bool Damaged() const {
        return !headerOk || !complete || bad.count || unfinishedLine || SumMismatch() ||
               sumUnreadable || duplicates.count || afterEnd.count || !encoding.empty() ||
               repairedBit;
    }
};

// Reads a regular file without following a link and without blocking on a pipe or a
// device planted in its place. Returns false with `error` when it exists but cannot be
// read; `exists` tells a missing file apart.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, bool& exists,
                   bool& tooLarge, std::string& error) {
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
    auto refuse = [&](uint64_t size) {
        tooLarge = true;
        error = "it is larger than " + std::to_string(Store::kMaxFileBytes >> 20) +
                " MiB: " + std::to_string(size) + " bytes";
        ::close(fd);
        return false;
    };
    if (static_cast<uint64_t>(st.st_size) > Store::kMaxFileBytes) return refuse(st.st_size);
    char buf[8192];
    for (;;) {
        // A file that grows while it is read is held to the same limit.
        if (out.size() > Store::kMaxFileBytes) return refuse(out.size());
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

Parsed ParseText(Parsed p, std::string_view text) {
    uint32_t crc = 0;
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
        if (line == kEndLine || line.substr(0, kEndLine.size() + 1) == "# end ") {
            p.complete = true;
            std::string_view sum = Trim(line.substr(kEndLine.size()));
            if (sum.empty()) continue;
            uint32_t v = 0;
            std::string_view hex = sum.substr(std::min(sum.size(), kSumPrefix.size()));
            auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
            if (sum.substr(0, kSumPrefix.size()) == kSumPrefix && hex.size() == 8 &&
                ec == std::errc() && end == hex.data() + hex.size()) {
                p.hasSum = true;
                p.sum = v;
            } else {
                p.sumUnreadable = true;
            }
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
        crc = Crc32(crc, KeyLine(key, v));
    }
    p.linesSum = crc;
    return p;
}

// One flipped bit in the key lines of a file this game wrote can be found from its
// checksum: CRC-32 is linear, so the difference between the stored and the computed sum
// is the sum of that one bit alone, and each bit position has its own. Returns the text
// with that bit set right again, or an empty string when no single bit explains it.
std::string RepairOneBit(std::string_view text, uint32_t stored) {
    const size_t start = text.find('\n');
    const size_t endLine = text.rfind("\n# end ");
    if (start == std::string_view::npos || endLine == std::string_view::npos || endLine < start)
        return {};
    const std::string_view body = text.substr(start + 1, endLine - start);
    const uint32_t syndrome = Crc32(0, body) ^ stored;
    // The effect of a flip in the body's last bit (CRC-32 takes each byte's bits from the
    // lowest), then one register step for each bit before it.
    uint32_t effect = 0xEDB88320u;
    for (size_t bit = body.size() * 8; bit-- > 0;) {
        if (effect == syndrome) {
            std::string fixed(text);
            fixed[start + 1 + bit / 8] ^= static_cast<char>(1 << (bit % 8));
            return fixed;
        }
        effect = effect & 1 ? 0xEDB88320u ^ (effect >> 1) : effect >> 1;
    }
    return {};
}

Parsed ParseFile(const std::filesystem::path& path) {
    Parsed p;
    std::string text;
    if (!ReadWholeFile(path, text, p.exists, p.tooLarge, p.readError)) {
        p.unreadable = true;
        return p;
    }
    if (!p.exists) return p;
    p.empty = text.empty();
    const std::string raw = text;
    Parsed read = p;
    read.encoding = Normalise(text);
    read = ParseText(std::move(read), text);
    if (read.SumMismatch()) {
        // The flip may have made a byte that reads as a line end: repair the bytes as read.
        std::string fixed = RepairOneBit(raw, read.sum);
        if (!fixed.empty()) {
            Parsed repaired = p;
            repaired.encoding = Normalise(fixed);
            repaired = ParseText(std::move(repaired), fixed);
            // Only a repair that gives a clean file as this game writes them is taken.
            if (repaired.Verified() && !repaired.Damaged()) {
                repaired.repairedBit = true;
                return repaired;
            }
        }
    }
    return read;
}

std::string Serialise(const std::map<std::string, int32_t, std::less<>>& values) {
    std::string out;
    out.reserve(64 + values.size() * 24);
    out += kHeader;
    out += '\n';
    uint32_t crc = 0;
    for (const auto& [key, value] : values) {
        const std::string line = KeyLine(key, value);
        crc = Crc32(crc, line);
        out += line;
    }
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08x", static_cast<unsigned>(crc));
    out += kEndLine;
    out += ' ';
    out += kSumPrefix;
    out += sum;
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
    struct sigaction old {};
    if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
        old.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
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
        if (!p.encoding.empty()) log_.Write(where + " " + p.encoding + "; read it as text lines");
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
        if (p.sumUnreadable) log_.Write(where + ": the end line's checksum does not read");
        if (p.repairedBit)
            log_.Write(where +
                       " had one flipped bit in its key lines; set it right by its checksum");
    };
    auto backupNote = [&] {
        return bak.unreadable ? " and the backup cannot be read (" + bak.readError + ")"
                              : std::string(" and there is no usable backup");
    };
    // The game never deletes a key, so a key the backup holds and the main file lacks
    // was lost from the main file: it comes back from the backup.
    auto fillFrom = [this](const Parsed& p) {
        size_t taken = 0;
        for (const auto& [key, value] : p.values) taken += values_.try_emplace(key, value).second;
        return taken;
    };
    // The backup decides: its value for every key it holds.
    auto overrideFrom = [this](const Parsed& p) {
        size_t changed = 0;
        for (const auto& [key, value] : p.values) {
            auto [it, added] = values_.try_emplace(key, value);
            if (!added && it->second != value) {
                it->second = value;
                ++changed;
            }
            changed += added;
        }
        return changed;
    };
    const bool bakUsable = bak.headerOk;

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
    } else if (main.headerOk || (!main.values.empty() && bak.headerOk)) {
        // Whatever still reads in the main file is the newest progress there is; the
        // backup, one write older, supplies what it lost.
        values_ = std::move(main.values);
        report(main, file_);
        const std::string from = " from " + backup_.string();
        bool lost = false;  // keys had to come from the backup
        if (!main.headerOk) {
            log_.Write("store: " + file_.string() +
                       " has a damaged header; read the key lines that still read");
        }
        if (main.Verified()) {
            // Exactly what this game wrote: nothing the backup holds can be missing.
        } else if (main.SumMismatch()) {
            // A silent change (a flipped digit or key name) somewhere in the key lines: no
            // line can be told from the others, so the backup decides every key it holds.
            if (bakUsable && !bak.SumMismatch()) {
                size_t n = overrideFrom(bak);
                lost = true;
                log_.Write("store: " + file_.string() + " does not match its checksum; took " +
                           Plural(n, "value", "values") + from);
                report(bak, backup_);
            } else {
                log_.Write("store: " + file_.string() + " does not match its checksum" +
                           (bakUsable ? "; nor does the backup" : backupNote()));
            }
        } else if (bakUsable) {
            size_t n = fillFrom(bak);
            if (!main.complete) {
                log_.Write("store: " + file_.string() + " ends early; took missing keys" + from);
            } else if (n) {
                log_.Write("store: " + file_.string() + " lacks " + Plural(n, "key", "keys") +
                           " the backup holds; took them" + from);
            }
            if (!main.complete || n) report(bak, backup_);
            lost = n > 0;
        } else if (!main.complete) {
            log_.Write("store: " + file_.string() + " ends early" + backupNote());
        }
        // A damaged file never replaces the backup: the first write makes a clean one.
        mainIsGood_ = !main.Damaged() && !lost;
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
        if (writer_.joinable() && WriterBusy()) {
            // Behind the writes and the work queued before it, so the lines keep their order.
            afterQueue_.emplace_back(queuedVersion_, std::move(work));
            writerWake_.notify_one();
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
        if (writer_.joinable() && (mine || WriterBusy())) {
            // The writer thread does the file work and then the batch's after-work, in
            // the order the batches ended.
            const uint64_t tag = std::max(mine, queuedVersion_);
            queuedVersion_ = tag;
            for (auto& work : after) afterQueue_.emplace_back(tag, std::move(work));
            after.clear();
            mine = 0;
            writerWake_.notify_one();
        }
    }
    batchDone_.notify_all();
    if (mine) WriteThrough(mine);
    for (auto& work : after)
        if (work) work();
}

bool Store::WriterBusy() const {
    return queuedVersion_ > doneVersion_ || !afterQueue_.empty() || afterRunning_;
}

void Store::StartWriter() {
    std::lock_guard<std::mutex> lock(dataMutex_);
    if (writer_.joinable()) return;
    writerStop_ = false;
    writer_ = std::thread([this] { WriterLoop(); });
}

void Store::WriterLoop() {
    std::unique_lock<std::mutex> lock(dataMutex_);
    auto afterDue = [this] {
        return !afterQueue_.empty() && afterQueue_.front().first <= doneVersion_;
    };
    for (;;) {
        writerWake_.wait(
            lock, [&] { return writerStop_ || queuedVersion_ > doneVersion_ || afterDue(); });
        if (queuedVersion_ > doneVersion_) {
            // Everything ended so far in one rewrite: a later batch is never on the disk
            // without the earlier ones, and each is there whole or not at all.
            const uint64_t target = queuedVersion_;
            lock.unlock();
            WriteThrough(target);
            lock.lock();
            doneVersion_ = std::max(doneVersion_, target);  // written, or failed and reported
        } else if (afterDue()) {
            auto work = std::move(afterQueue_.front().second);
            afterQueue_.pop_front();
            afterRunning_ = true;
            lock.unlock();
            if (work) work();
            lock.lock();
            afterRunning_ = false;
        } else if (writerStop_) {
            writerIdle_.notify_all();
            return;
        }
        if (!WriterBusy()) writerIdle_.notify_all();
    }
}

void Store::Flush() {
    std::unique_lock<std::mutex> lock(dataMutex_);
    if (!writer_.joinable()) return;
    writerIdle_.wait(lock, [this] { return !WriterBusy(); });
}

void Store::StopWriter() {
    {
        std::lock_guard<std::mutex> lock(dataMutex_);
        if (!writer_.joinable()) return;
        writerStop_ = true;
    }
    Flush();
    writerWake_.notify_one();
    writer_.join();
}

Store::~Store() {
    StopWriter();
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
