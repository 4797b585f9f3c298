/*
 * Delays the inner service's readiness answer until a set amount of game time has passed.
 * CheckReadiness starts the inner check, whose callback stores the status under the mutex; Advance
 * counts frame time and, once the answer is due, waits for that status and passes it on from the
 * main thread. Events go straight through.
 */
#include "app/game_time_analytics.h"

#include <chrono>

#include "engine/log.h"

namespace app {

namespace {
// The inner service is started without a delay, so its answer is normally there long
// before it is due; this only bounds the wait on a badly overloaded machine.
constexpr auto kLongestWait = std::chrono::seconds(10);
}  // namespace

GameTimeAnalytics::GameTimeAnalytics(engine::AnalyticsService& inner, engine::Log& log,
                                     double answerAfterSeconds, bool answers)
    : inner_(inner), log_(log), answerAfter_(answerAfterSeconds), answers_(answers) {}

void GameTimeAnalytics::CheckReadiness(std::function<void(engine::AnalyticsStatus)> onComplete) {
    if (started_) {
        log_.Write("analytics: readiness check already started; second request ignored");
        return;
    }
    started_ = true;
    // An empty onComplete_ tells Advance that nothing is pending, so a missing callback is
    // replaced by one that does nothing.
    onComplete_ = onComplete ? std::move(onComplete) : [](engine::AnalyticsStatus) {};
    elapsed_ = 0;
    // The callback holds this, so the inner service has to stop answering before this object is
    // destroyed.
    inner_.CheckReadiness([this](engine::AnalyticsStatus status) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            status_ = status;
        }
        arrived_.notify_all();
    });
}

void GameTimeAnalytics::SendEvent(const std::string& name,
                                  const std::vector<std::pair<std::string, std::string>>& params) {
    inner_.SendEvent(name, params);
}

void GameTimeAnalytics::Advance(double dt) {
    if (!onComplete_ || !answers_) return;
    elapsed_ += dt;
    // The margin absorbs rounding: eighteen steps of 1/60 may add up to slightly under 0.3, which
    // would push the answer to the nineteenth frame.
    if (elapsed_ + 1e-9 < answerAfter_) return;
    std::optional<engine::AnalyticsStatus> status;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, kLongestWait, [this] { return status_.has_value(); });
        status = status_;
    }
    // Emptied before the call, so the answer is handed on at most once, and a timeout is not
    // waited for again.
    auto done = std::exchange(onComplete_, {});
    if (!status) {
        log_.Write(
            "analytics: the readiness check did not answer; it is treated as never answering");
        return;
    }
    done(*status);
}

}  // namespace app
