#pragma once
// What the engine's log and local analytics service hand to their sinks, kept for the
// tests to read back (the backends' recorder is above the engine).
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analytics_local.h"
#include "engine/log.h"

namespace enginetest {

class Recorder {
  public:
    struct Event {
        std::string name;
        std::vector<std::pair<std::string, std::string>> params;
    };
    struct Events {
        std::vector<Event> items;
        std::vector<Event> Take() { return std::exchange(items, {}); }
    };

    engine::Log::Sink LogSink() {
        return [this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex_);
            log_.emplace_back(line);
        };
    }
    engine::LocalAnalytics::EventSink EventSink() {
        return [this](const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& params) {
            events.items.push_back(Event{name, params});
        };
    }
    std::vector<std::string> TakeLog() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(log_, {});
    }

    Events events;

  private:
    std::mutex mutex_;
    std::vector<std::string> log_;
};

}  // namespace enginetest
