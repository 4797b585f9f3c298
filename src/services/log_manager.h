#pragma once
// The one way out to the analytics service. Every event first passes a gate: the
// service must have reported itself ready ("isLogEnable" = 1, written by the start-up
// handshake), and the device must not be a developer device. Dropped events are not
// queued or retried. Every value goes out with "_" appended. The service and the store
// are those of the sender's engine (a behaviour passes `engine()`); with none the event
// is dropped.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Engine;
}

namespace game {

class LogManager {
  public:
    LogManager() = delete;

    // Ordered parameters: sent in the order they were added.
    using Dict = std::vector<std::pair<std::string, std::string>>;

    // -1 while readiness is unknown (the key is read again at every event); once the
    // key has held 0 or 1 at a read, that answer stands for the run.
    static inline int32_t hasInitNum = -1;

    static void LogEvent(const engine::Engine* engine, const std::string& name,
                         const std::string& paraName, int32_t paraValue);
    static void LogEvent(const engine::Engine* engine, const std::string& name, const Dict& dic);

    // Tests run many "runs" in one process: puts both caches (readiness and the
    // developer flag) back to their start-of-run state.
    static void ResetForTests();

  private:
    static bool hasInit(const engine::Engine* engine);
    static bool PassesGate(const engine::Engine* engine);
};

}  // namespace game
