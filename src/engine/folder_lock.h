#pragma once
// One copy of the game per data folder. Each copy rewrites the whole store from its own
// memory, so two copies on one folder would erase each other's progress: the first takes
// an exclusive lock on "<folder>/tessadot.lock" (flock, held until the process ends or the
// lock goes, released by the system even when the process is killed), and a second copy
// is told the folder is in use.
#include <filesystem>
#include <string>

namespace engine {

class Log;

class FolderLock {
  public:
    static constexpr const char* kFileName = "tessadot.lock";

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False, with a message for the player in `error`, only when another process holds
    // the folder's lock. A lock file that cannot be made (a read-only folder, a link
    // planted at its name) is reported to `log` and the run goes on without the lock:
    // it could not write progress there either.
    bool Acquire(const std::filesystem::path& folder, Log& log, std::string& error);
    void Release();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace engine
