#pragma once
// What a backend's platform services record while a script drives them, so the script
// driver can report it in `dump`. Each list holds what happened since the previous Take*.
// The engine knows no recorder: the log, the local analytics service and the animator
// report to it through the sinks made here.
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/node.h"
#include "platform/backend/analytics_local.h"

namespace engine {

struct AnalyticsRecord {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
};

struct AnimRecord {
    std::string object;
    std::string state;
};

class Recorder {
  public:
    template <class T>
    struct Channel {
        std::vector<T> items;
        void Add(T v) { items.push_back(std::move(v)); }
        std::vector<T> Take() { return std::exchange(items, {}); }
    };

    // Only the log may be written from another thread (the analytics readiness check
    // logs from its worker), so it alone is locked.
    void AddLog(std::string line) {
        std::lock_guard<std::mutex> lock(logMutex_);
        log_.push_back(std::move(line));
    }
    std::vector<std::string> TakeLog() {
        std::lock_guard<std::mutex> lock(logMutex_);
        return std::exchange(log_, {});
    }

    Channel<std::string> sounds;      // effect names played ("C3", "HasError", ...)
    Channel<std::string> music;       // "start" / "pause" calls
    Channel<AnimRecord> anims;        // animation states played
    Channel<int> vibrations;          // milliseconds
    Channel<std::string> urls;        // addresses handed to the system
    Channel<std::string> ads;         // calls into the advert services
    Channel<AnalyticsRecord> events;  // analytics events sent

    // A log sink that keeps every line here.
    Log::Sink LogSink() {
        return [this](std::string_view line) { AddLog(std::string(line)); };
    }
    // A local analytics sink that keeps every event sent here.
    LocalAnalytics::EventSink EventSink() {
        return [this](const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& params) {
            events.Add(AnalyticsRecord{name, params});
        };
    }

  private:
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

// An engine animation observer that records each state played, under the node's member
// path (or its name when the game gave it none).
inline std::function<void(const Node&, const std::string&)> RecordAnimations(Recorder& rec) {
    return [&rec](const Node& node, const std::string& state) {
        rec.anims.Add(AnimRecord{!node.member.empty() ? node.MemberPath() : node.name, state});
    };
}

}  // namespace engine
