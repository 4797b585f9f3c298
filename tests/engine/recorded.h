#pragma once
// What the engine's log hands to its sink, kept for the tests to read back (the backends'
// recorder is above the engine).
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace enginetest {

class Recorder {
  public:
    engine::Log::Sink LogSink() {
        return [this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex_);
            log_.emplace_back(line);
        };
    }
    std::vector<std::string> TakeLog() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(log_, {});
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> log_;
};

}  // namespace enginetest
