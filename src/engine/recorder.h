#pragma once
// What the headless backend's platform services record, so the script driver can
// report it in `dump`. Each list holds what happened since the previous Take*.
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/node.h"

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
