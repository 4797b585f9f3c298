#pragma once
// Headless runs must repeat exactly, but the analytics service answers its readiness
// check on a worker thread whenever the system gets round to it. This wrapper holds the
// answer and hands it on when a fixed amount of game time has passed since the check
// began, so that a script sees "isLogEnable" change at the same frame on every run.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/services.h"

namespace engine {
class Log;
}

namespace app {

class GameTimeAnalytics final : public engine::AnalyticsService {
  public:
    // `answers` is false for a service that is known never to answer, so that nothing
    // waits for it. Neither `inner` nor `log` is owned.
    GameTimeAnalytics(engine::AnalyticsService& inner, engine::Log& log, double answerAfterSeconds,
                      bool answers);

    void CheckReadiness(std::function<void(engine::AnalyticsStatus)> onComplete) override;
    void SendEvent(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& params) override;

    // Main thread, once per frame, with the frame's game time.
    void Advance(double dt);

  private:
    engine::AnalyticsService& inner_;
    engine::Log& log_;
    const double answerAfter_;
    const bool answers_;

    std::function<void(engine::AnalyticsStatus)> onComplete_;  // main thread only
    double elapsed_ = 0;
    bool started_ = false;

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<engine::AnalyticsStatus> status_;
};

}  // namespace app
