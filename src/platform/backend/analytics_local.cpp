/*
 * Appends analytics events as JSON lines to a local file and answers one readiness check after a
 * delay. The check runs on a worker thread, or on a browser timer under Emscripten, and mutex_
 * guards its start and stop. Events take a separate path: SendEvent formats a line, AppendLine
 * writes it under fileMutex_, opening the file on first use and rotating it by size. A failure to
 * open, move or write the file stops file output for the rest of the object's life, while a full
 * disk only skips lines until space returns.
 */
#include "platform/backend/analytics_local.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/store.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

// Parameters become an array of pairs rather than an object, which keeps their order and any
// repeated names: {a,1},{a,2} gives [["a","1"],["a","2"]].
std::string AnalyticsJsonLine(int64_t timeMillis, std::string_view name,
                              const std::vector<std::pair<std::string, std::string>>& params) {
    std::string out = "{\"t_ms\":" + std::to_string(timeMillis) + ",\"event\":";
    out += JsonString(name);
    out += ",\"params\":[";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i) out.push_back(',');
        out.push_back('[');
        out += JsonString(params[i].first);
        out.push_back(',');
        out += JsonString(params[i].second);
        out.push_back(']');
    }
    out += "]}";
    return out;
}

// A NaN, infinite, zero or negative delay becomes 0, so the later conversions to a wait time start
// from a finite, non-negative number.
LocalAnalytics::LocalAnalytics(std::filesystem::path dataFolder, Mode mode, Log& log,
                               double delaySeconds, EventSink onEvent, const LocalClock* clock)
    : folder_(std::move(dataFolder)),
      mode_(mode),
      log_(log),
      delaySeconds_(std::isfinite(delaySeconds) && delaySeconds > 0 ? delaySeconds : 0),
      onEvent_(std::move(onEvent)),
      clock_(clock ? *clock : systemClock_) {}

// The order matters: the flag silences a browser timer still pending, stopping_ is set under the
// lock so that the worker cannot miss the wake-up, and the join comes before the members the
// worker uses go away.
LocalAnalytics::~LocalAnalytics() {
    *alive_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (fd_ >= 0) ::close(fd_);
}

void LocalAnalytics::CheckReadiness(std::function<void(AnalyticsStatus)> onComplete) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag is never cleared, so an object answers at most one check, even in the Never mode.
    if (checkStarted_) {
        log_.Write("analytics: readiness check already started; second request ignored");
        return;
    }
    checkStarted_ = true;
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: a timer on the browser's loop answers instead, on
    // the main thread like everything else there.
    if (mode_ == Mode::Never) return;
    struct Pending {
        std::shared_ptr<bool> alive;
        std::function<void(AnalyticsStatus)> onComplete;
        AnalyticsStatus status;
    };
    // The timer may fire after this object is gone, so everything it needs is copied to the heap,
    // including a share of alive_; the callback below takes ownership and frees it.
    auto* pending = new Pending{alive_, std::move(onComplete),
                                mode_ == Mode::Ready ? AnalyticsStatus::Available : failStatus_};
    emscripten_async_call(
        [](void* arg) {
            std::unique_ptr<Pending> p(static_cast<Pending*>(arg));
            if (*p->alive && p->onComplete) p->onComplete(p->status);
        },
        pending, static_cast<int>(delaySeconds_ * 1000.0));
#else
    worker_ = std::thread(&LocalAnalytics::Worker, this, std::move(onComplete));
#endif
}

// Runs on worker_, so onComplete is called on that thread. It must not destroy this object, since
// the destructor would then have the thread join itself.
void LocalAnalytics::Worker(std::function<void(AnalyticsStatus)> onComplete) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto stop = [this] { return stopping_; };
        if (mode_ == Mode::Never) {
            // This mode never answers: the thread sleeps until the destructor sets stopping_.
            wake_.wait(lock, stop);
            return;
        }
        auto delay = std::chrono::duration<double>(delaySeconds_);
        // True means stopping_ was set before the delay ran out, and the check ends without an
        // answer.
        if (wake_.wait_for(lock, delay, stop)) return;
    }
    // Called without the lock, so the callback may use this object; the destructor
    // waits for it to return.
    if (onComplete) onComplete(mode_ == Mode::Ready ? AnalyticsStatus::Available : failStatus_);
}

void LocalAnalytics::SendEvent(const std::string& name,
                               const std::vector<std::pair<std::string, std::string>>& params) {
    std::string line = AnalyticsJsonLine(clock_.NowMillis(), name, params) + "\n";
    if (store_) {
        // The player's progress takes the disk first: inside a save's batch the line waits.
        store_->RunAfterCommit([this, line = std::move(line)] { AppendLine(line); });
    } else {
        AppendLine(line);
    }
    // Told of every event, whether or not its line reaches the file.
    if (onEvent_) onEvent_(name, params);
}

uintmax_t LocalAnalytics::FreeSpace() const {
    if (freeSpace_) return freeSpace_();
    std::error_code ec;
    std::filesystem::space_info info = std::filesystem::space(folder_, ec);
    // When the free space cannot be read, the largest value stands for it, so an unknown amount
    // does not block writing.
    return ec ? UINTMAX_MAX : info.available;
}

bool LocalAnalytics::OpenFile() {
    std::error_code ec;
    // An error here is not reported on its own; the open below then fails and logs the reason.
    std::filesystem::create_directories(folder_, ec);
    const std::filesystem::path path = EventFile();
    // Either our own file from an earlier run, or a new one made here and now; never a
    // link or anything else planted at the name.
    int fd = -1;
    // Another try is made only when the file was absent at the first open but existed by the time
    // of the exclusive create.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps the open from
        // hanging on a pipe that has no reader.
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0 && errno == EEXIST) continue;
        }
        break;
    }
    if (fd < 0) {
        log_.Write("analytics: cannot open " + path.string() + ": " +
                   (errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno)));
        return false;
    }
    struct stat st {};
    // Checks the open descriptor, not the path, so the answer holds for the very file that will be
    // written. A link count other than 1 means the file has another name or none.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        log_.Write("analytics: cannot open " + path.string() +
                   ": it is not a regular file of one name");
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // Starts from the bytes already there, so the rotation limit counts earlier runs too.
    size_ = static_cast<uintmax_t>(st.st_size);
    return true;
}

void LocalAnalytics::AppendLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(fileMutex_);
    if (fileFailed_) return;
    if (FreeSpace() < kKeepFreeBytes + line.size()) {
        if (!lowSpaceReported_) {
            lowSpaceReported_ = true;
            log_.Write("analytics: less than " + std::to_string(kKeepFreeBytes >> 20) +
                       " MiB free for " + EventFile().string() +
                       "; events are not written while the disk is this full");
        }
        return;
    }
    // Cleared once there is room, so that a later shortage is reported again, one line for each
    // spell.
    lowSpaceReported_ = false;
    if (fd_ < 0 && !OpenFile()) {
        fileFailed_ = true;
        return;
    }
    // An empty file is never rotated, so a single line longer than the limit is still written
    // instead of moving an empty file aside.
    if (size_ > 0 && size_ + line.size() > kRotateBytes) {
        // Keep one older file; the rename replaces names and writes through nothing.
        ::close(fd_);
        fd_ = -1;
        if (::rename(EventFile().c_str(), OlderEventFile().c_str()) != 0) {
            log_.Write("analytics: cannot move " + EventFile().string() + " to " +
                       OlderEventFile().string() + ": " + std::strerror(errno));
            fileFailed_ = true;
            return;
        }
        // Makes a fresh file under the old name and resets size_ from it.
        if (!OpenFile()) {
            fileFailed_ = true;
            return;
        }
    }
    size_t done = 0;
    // A write may take only part of the line: if 120 of 200 bytes go out, the next turn sends the
    // remaining 80. An interrupted call is simply repeated.
    while (done < line.size()) {
        ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO is reported in its place.
            log_.Write("analytics: cannot write " + EventFile().string() + ": " +
                       std::strerror(n < 0 ? errno : EIO));
            ::close(fd_);
            fd_ = -1;
            fileFailed_ = true;
            return;
        }
        done += static_cast<size_t>(n);
    }
    size_ += line.size();
}

}  // namespace engine
