#pragma once
// Our own analytics service: events go to "analytics.jsonl" in the data folder, one JSON
// object per line, so a developer can follow a session with any text tool. The
// readiness check can be told to succeed, fail or never answer, to exercise every path
// of the game's start-up handshake.
//
// The file never competes with the saved progress: it is moved to "analytics.jsonl.1"
// (replacing the older one) before it would pass kRotateBytes, lines are dropped while
// less than kKeepFreeBytes are free on its disk, and with a store given to
// WriteAfterSavesOf a line sent inside an open store batch is written only after that
// batch's save. It is only ever opened as a regular file of one name: a link planted in
// its place is refused, not written through.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/clock.h"
#include "engine/services.h"

namespace engine {

class Log;
class Store;

class LocalAnalytics final : public AnalyticsService {
  public:
    enum class Mode {
        Ready,  // the check completes with Available after the delay
        Fail,   // the check completes with the failure status after the delay
        Never,  // the check never completes
    };

    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kOlderFileName = "analytics.jsonl.1";
    static constexpr uintmax_t kRotateBytes = uintmax_t{1} << 20;
    static constexpr uintmax_t kKeepFreeBytes = uintmax_t{8} << 20;

    // Every event sent, as it is sent (a script's recorder). Main thread.
    using EventSink = std::function<void(const std::string& name,
                                         const std::vector<std::pair<std::string, std::string>>&)>;

    // `clock` stamps the events (the system clock when null; not owned, must outlive this
    // object); `onEvent`, when set, also receives every event.
    LocalAnalytics(std::filesystem::path dataFolder, Mode mode, Log& log, double delaySeconds = 0.3,
                   EventSink onEvent = {}, const LocalClock* clock = nullptr);
    // Stops a pending check without calling it back and waits for its thread.
    ~LocalAnalytics() override;
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    // The status a Fail check reports (NetworkError unless set). Call before CheckReadiness.
    void SetFailStatus(AnalyticsStatus status) { failStatus_ = status; }

    // Runs `onComplete` on a worker thread (in the browser, which has none, from a timer on
    // the main loop). A second call is refused with a diagnostic.
    void CheckReadiness(std::function<void(AnalyticsStatus)> onComplete) override;
    void SendEvent(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& params) override;

    std::filesystem::path EventFile() const { return folder_ / kFileName; }
    std::filesystem::path OlderEventFile() const { return folder_ / kOlderFileName; }
    // Lines of events sent while `store` has a batch open on the sending thread wait for
    // that batch's save. Not owned; must outlive this object's use. Main thread.
    void WriteAfterSavesOf(Store* store) { store_ = store; }
    // Replaces the free-space reading of the data folder's disk (bytes).
    void SetFreeSpaceProbeForTesting(std::function<uintmax_t()> probe) {
        freeSpace_ = std::move(probe);
    }
    // Stops (an empty sink) or moves the recording of events. Main thread, like SendEvent.
    void SetEventSink(EventSink onEvent) { onEvent_ = std::move(onEvent); }

  private:
    void Worker(std::function<void(AnalyticsStatus)> onComplete);
    void AppendLine(const std::string& line);
    bool OpenFile();  // fileMutex_ held
    uintmax_t FreeSpace() const;

    const std::filesystem::path folder_;
    const Mode mode_;
    Log& log_;
    const double delaySeconds_;
    EventSink onEvent_;
    SystemClock systemClock_;
    const LocalClock& clock_;
    AnalyticsStatus failStatus_ = AnalyticsStatus::NetworkError;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool checkStarted_ = false;
    std::thread worker_;
    // Cleared by the destructor, so that a browser timer still pending calls nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    Store* store_ = nullptr;
    std::function<uintmax_t()> freeSpace_;

    std::mutex fileMutex_;
    int fd_ = -1;
    uintmax_t size_ = 0;       // bytes in the open file
    bool fileFailed_ = false;  // reported once, then events only go to the sink
    bool lowSpaceReported_ = false;
};

// The text of one event line, without the newline.
std::string AnalyticsJsonLine(int64_t timeMillis, std::string_view name,
                              const std::vector<std::pair<std::string, std::string>>& params);

}  // namespace engine
