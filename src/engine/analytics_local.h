#pragma once
// Our own analytics service: events go to "analytics.jsonl" in the data folder, one JSON
// object per line, so a developer can follow a session with any text tool. The
// readiness check can be told to succeed, fail or never answer, to exercise every path
// of the game's start-up handshake.
#include <condition_variable>
#include <cstdio>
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
class Recorder;

class LocalAnalytics final : public AnalyticsService {
  public:
    enum class Mode {
        Ready,  // the check completes with Available after the delay
        Fail,   // the check completes with the failure status after the delay
        Never,  // the check never completes
    };

    static constexpr const char* kFileName = "analytics.jsonl";

    // `clock` stamps the events (the system clock when null); `recorder`, when set, also
    // receives every event. Neither is owned; both must outlive this object.
    LocalAnalytics(std::filesystem::path dataFolder, Mode mode, Log& log, double delaySeconds = 0.3,
                   Recorder* recorder = nullptr, const LocalClock* clock = nullptr);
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
    // Stops (nullptr) or moves the recording of events. Main thread, like SendEvent.
    void SetRecorder(Recorder* recorder) { recorder_ = recorder; }

  private:
    void Worker(std::function<void(AnalyticsStatus)> onComplete);

    const std::filesystem::path folder_;
    const Mode mode_;
    Log& log_;
    const double delaySeconds_;
    Recorder* recorder_;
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

    std::mutex fileMutex_;
    std::FILE* file_ = nullptr;
    bool fileFailed_ = false;  // reported once, then events only go to the recorder
};

// The text of one event line, without the newline.
std::string AnalyticsJsonLine(int64_t timeMillis, std::string_view name,
                              const std::vector<std::pair<std::string, std::string>>& params);

}  // namespace engine
