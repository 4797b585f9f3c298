#pragma once
// What the headless backend's platform services record, so the script driver can
// report it in `dump`. Each list holds what happened since the previous Take*.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace engine
