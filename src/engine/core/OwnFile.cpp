#include "engine/core/OwnFile.h"

#include <fcntl.h>     // open: O_NOFOLLOW, O_NONBLOCK; fcntl to clear O_NONBLOCK again
#include <sys/stat.h>  // fstat: the kind of what was opened
#include <unistd.h>    // read, write, close

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {

namespace {

int flagsFor(OwnFileMode mode) {
    switch (mode) {
        case OwnFileMode::Read:
            return O_RDONLY;
        case OwnFileMode::Append:
            return O_WRONLY | O_CREAT | O_APPEND;
        case OwnFileMode::Overwrite:
            return O_WRONLY | O_CREAT;  // emptied once known to be a file
        case OwnFileMode::CreateNew:
            return O_WRONLY | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

std::string why(const std::filesystem::path& path, const char* what) {
    return path.string() + ": " + what;
}

}  // namespace

int openOwnFile(const std::filesystem::path& path, OwnFileMode mode, std::string& error, LinkPolicy links) {
    // O_NONBLOCK makes opening a FIFO return at once (or fail at once for writing without a
    // reader); the kind is checked before any byte moves, and blocking is cleared for a file.
    int flags = flagsFor(mode) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == LinkPolicy::Refuse) flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        const int e = errno;
        error = e == ELOOP   ? why(path, "is a symbolic link; refused")
                : e == ENXIO ? why(path, "is not a regular file; refused")
                             : why(path, std::strerror(e));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = why(path, "is not a regular file; refused");
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ||
        (mode == OwnFileMode::Overwrite && ::ftruncate(fd, 0) != 0)) {
        error = why(path, std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* openOwnStream(const std::filesystem::path& path, OwnFileMode mode, std::string& error,
                         LinkPolicy links) {
    const int fd = openOwnFile(path, mode, error, links);
    if (fd < 0) return nullptr;
    const char* how = mode == OwnFileMode::Read ? "rb" : mode == OwnFileMode::Append ? "ab" : "wb";
    std::FILE* f = ::fdopen(fd, how);
    if (!f) {
        error = why(path, std::strerror(errno));
        ::close(fd);
    }
    return f;
}

bool readOwnFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                 std::string& error, LinkPolicy links) {
    const int fd = openOwnFile(path, OwnFileMode::Read, error, links);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && std::uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        error = path.string() + " has " + std::to_string(st.st_size) + " bytes, over the cap of " +
                std::to_string(maxBytes);
        return false;
    }
    // Read up to one byte past the cap, so a file that grows while read is caught as well.
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = why(path, std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, std::size_t(n));
        if (text.size() > maxBytes) {
            ::close(fd);
            error = path.string() + " grew over the cap of " + std::to_string(maxBytes) + " bytes while read";
            return false;
        }
    }
    ::close(fd);
    out = std::move(text);
    return true;
}

bool writeAll(int fd, std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

}  // namespace engine
