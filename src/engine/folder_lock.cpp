/*
 * Holds an exclusive flock on a file in the data folder by keeping its descriptor open. Acquire
 * opens the file, checks that it is a regular one, then tries the lock without waiting. Only a
 * lock already held elsewhere returns false; other failures are logged and return true with fd_
 * left at -1, so held() tells whether the lock was taken.
 */
#include "engine/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/log.h"

namespace engine {

bool FolderLock::Acquire(const std::filesystem::path& folder, Log& log, std::string& error) {
    // flock ties a lock to each open, so one still held here would make the new attempt conflict
    // with itself.
    Release();
    const std::filesystem::path path = folder / kFileName;
    // Never through a link, never a pipe or device planted at the name.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    // flock also works on a read-only descriptor, so an existing file that cannot be written can
    // still be locked.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = EINVAL;
    }
    if (fd < 0) {
        log.Write("data folder: cannot open the lock " + path.string() + ": " +
                  (errno == ELOOP    ? std::string("it is a symbolic link")
                   : errno == EINVAL ? std::string("it is not a regular file")
                                     : std::string(std::strerror(errno))) +
                  " (playing without it)");
        return true;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first because close may change errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            error = "another copy of the game is already playing from " + folder.string() +
                    "; close it first (or give this one its own --data-dir)";
            return false;
        }
        log.Write("data folder: cannot lock " + path.string() + ": " + std::strerror(err) +
                  " (playing without it)");
        return true;
    }
    fd_ = fd;
    return true;
}

void FolderLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the only descriptor releases the lock
    fd_ = -1;
}

}  // namespace engine
