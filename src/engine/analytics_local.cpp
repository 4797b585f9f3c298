/*
 * Appends each event as one JSON line to a file opened on first use, passes it on to the recorder,
 * and answers a single readiness check after a delay or not at all. Natively the check waits on a
 * worker thread, in the browser on a timer. One mutex covers the check's state and another the
 * file, so the callback can send events itself. The destructor therefore joins the worker before
 * it closes the file.
 */
#include "engine/analytics_local.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/recorder.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

const char* ToString(AnalyticsStatus status) {
    switch (status) {
        case AnalyticsStatus::Available:
            return "Available";
        case AnalyticsStatus::Unavailable:
            return "Unavailable";
        case AnalyticsStatus::NetworkError:
            return "NetworkError";
        case AnalyticsStatus::Timeout:
            return "Timeout";
    }
    return "Unknown";
}

// Params are written as an array of pairs, so their order and repeated keys survive: time 5, name
// a and one pair k, v give {"t_ms":5,"event":"a","params":[["k","v"]]}. JsonString has to supply
// the quotes, as none are added here.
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

// A NaN, infinite or negative delay becomes 0. Without a given clock, clock_ refers to this
// object's own systemClock_.
LocalAnalytics::LocalAnalytics(std::filesystem::path dataFolder, Mode mode, Log& log,
                               double delaySeconds, Recorder* recorder, const LocalClock* clock)
    : folder_(std::move(dataFolder)),
      mode_(mode),
      log_(log),
      delaySeconds_(std::isfinite(delaySeconds) && delaySeconds > 0 ? delaySeconds : 0),
      recorder_(recorder),
      clock_(clock ? *clock : systemClock_) {}

LocalAnalytics::~LocalAnalytics() {
    *alive_ = false;
    {
        // Setting the flag under the mutex keeps the worker from missing the wake-up between
        // testing stopping_ and going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Waits for a running callback too, so the callback must not destroy this object. Not joinable
    // when no thread was started.
    if (worker_.joinable()) worker_.join();
    if (file_) std::fclose(file_);
}

void LocalAnalytics::CheckReadiness(std::function<void(AnalyticsStatus)> onComplete) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag is never cleared, so a refused request's callback is dropped without being called.
    if (checkStarted_) {
        log_.Write("analytics: readiness check already started; second request ignored");
        return;
    }
    checkStarted_ = true;
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: a timer on the browser's loop answers instead, on
    // the main thread like everything else there.
    if (mode_ == Mode::Never) return;
    // Holds all that the timer needs, so it can fire after this object is gone. The status is
    // fixed here, when the check starts.
    struct Pending {
        std::shared_ptr<bool> alive;
        std::function<void(AnalyticsStatus)> onComplete;
        AnalyticsStatus status;
    };
    auto* pending = new Pending{alive_, std::move(onComplete),
                                mode_ == Mode::Ready ? AnalyticsStatus::Available : failStatus_};
    emscripten_async_call(
        [](void* arg) {
            // Takes ownership first, so the request is freed even when nothing is called.
            std::unique_ptr<Pending> p(static_cast<Pending*>(arg));
            if (*p->alive && p->onComplete) p->onComplete(p->status);
        },
        pending, static_cast<int>(delaySeconds_ * 1000.0));
#else
    worker_ = std::thread(&LocalAnalytics::Worker, this, std::move(onComplete));
#endif
}

void LocalAnalytics::Worker(std::function<void(AnalyticsStatus)> onComplete) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto stop = [this] { return stopping_; };
        if (mode_ == Mode::Never) {
            wake_.wait(lock, stop);
            return;
        }
        auto delay = std::chrono::duration<double>(delaySeconds_);
        // Returns true when stopping and false once the delay has run out; a spurious wake-up just
        // resumes the wait.
        if (wake_.wait_for(lock, delay, stop)) return;
    }
    // Called without the lock, so the callback may use this object; the destructor
    // waits for it to return.
    if (onComplete) onComplete(mode_ == Mode::Ready ? AnalyticsStatus::Available : failStatus_);
}

void LocalAnalytics::SendEvent(const std::string& name,
                               const std::vector<std::pair<std::string, std::string>>& params) {
    const std::string line = AnalyticsJsonLine(clock_.NowMillis(), name, params) + "\n";
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        // Opening is tried once; after a failure fileFailed_ blocks further attempts and repeated
        // log lines.
        if (!file_ && !fileFailed_) {
            std::error_code ec;
            // The error code is not examined, because a missing folder shows up as a failed open
            // just below. Append mode then keeps the lines of earlier sessions.
            std::filesystem::create_directories(folder_, ec);
            file_ = std::fopen(EventFile().c_str(), "ab");
            if (!file_) {
                fileFailed_ = true;
                log_.Write("analytics: cannot open " + EventFile().string() + ": " +
                           std::strerror(errno));
            }
        }
        if (file_) {
            // Flushing after each event lets a reader follow the file live. The failure is logged
            // before fclose, which could change errno.
            if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
                std::fflush(file_) != 0) {
                log_.Write("analytics: cannot write " + EventFile().string() + ": " +
                           std::strerror(errno));
                std::fclose(file_);
                // Cleared so that the destructor does not close the file a second time.
                file_ = nullptr;
                fileFailed_ = true;
            }
        }
    }
    if (recorder_) recorder_->events.Add(AnalyticsRecord{name, params});
}

}  // namespace engine
