#include "engine/platform/FolderLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>     // open
#include <sys/file.h>  // flock
#include <unistd.h>    // close

namespace engine {

FolderLock::~FolderLock() {
    release();
}

FolderLock::Result FolderLock::lock(const std::filesystem::path& folder, bool exclusive) {
    release();
    error_.clear();
    const std::filesystem::path file = folder / FILE_NAME;
    // Close-on-exec: a browser started for a link must not inherit the lock and keep it after the
    // game has ended. A folder the process may only read still has a lock file it can open to read,
    // once any game has run there; flock works on such a descriptor as well.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = file.string() + ": " + std::strerror(errno);
        return Result::UNAVAILABLE;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) return Result::BUSY;
        error_ = file.string() + ": " + std::strerror(why);
        return Result::UNAVAILABLE;
    }
    fd_ = fd;
    return Result::LOCKED;
}

void FolderLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the only descriptor releases the flock
    fd_ = -1;
}

}  // namespace engine
