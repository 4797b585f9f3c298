#pragma once
// The developer log: diagnostic lines the player never sees. A window run echoes them to
// stderr; a headless run hands them to the Recorder so a script can dump them. Lines may
// come from any thread (the analytics readiness check completes on a worker).
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

class Recorder;

class Log {
  public:
    explicit Log(bool echo = false, Recorder* recorder = nullptr)
        : echo_(echo), recorder_(recorder) {}
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Write(std::string_view line);

    void SetEcho(bool echo);
    // Not owned; pass nullptr to stop capturing. The recorder must outlive the log's use.
    void SetRecorder(Recorder* recorder);

  private:
    std::mutex mutex_;
    bool echo_;
    Recorder* recorder_;
};

// Makes arbitrary bytes safe to put inside one log line: control characters and
// non-ASCII bytes become \xNN, and the text is cut after `maxBytes` input bytes.
std::string Printable(std::string_view text, size_t maxBytes = 120);

}  // namespace engine
