#pragma once
// The developer log: diagnostic lines the player never sees. A window run echoes them to
// stderr; a run under a script also hands each line to a sink (the backend's recorder) so
// the script can dump them. Lines may come from any thread (the analytics readiness check
// completes on a worker), so the sink is called with the log's lock held.
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Log {
  public:
    using Sink = std::function<void(std::string_view line)>;

    explicit Log(bool echo = false, Sink sink = {}) : echo_(echo), sink_(std::move(sink)) {}
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Write(std::string_view line);
    // Writes `line` only the first time this log is given that exact text: for a fault
    // that every read would report again. True when it was written.
    bool WriteOnce(std::string_view line);

    void SetEcho(bool echo);
    // Pass an empty sink to stop capturing. What the sink writes into must outlive the
    // log's use.
    void SetSink(Sink sink);

  private:
    std::mutex mutex_;
    bool echo_;
    Sink sink_;
    std::set<std::string, std::less<>> once_;
};

// Makes arbitrary bytes safe to put inside one log line: control characters and
// non-ASCII bytes become \xNN, and the text is cut after `maxBytes` input bytes.
std::string Printable(std::string_view text, size_t maxBytes = 120);

}  // namespace engine
