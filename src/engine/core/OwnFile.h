#pragma once
// Files of ours: what the game reads from and writes to its data folder (the log, screenshots,
// analytics, settings, caches). Such a file is opened without following a final symbolic link, so
// a link planted in the folder never makes the game create or read a file elsewhere, and without
// waiting on whatever is there, so a FIFO or a device in its place is refused at once instead of
// blocking the boot. Only a regular file is ever handed back.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class OwnFileMode {
    Read,       // an existing file, read only
    Append,     // created when missing, written at its end
    Overwrite,  // created when missing, emptied when present
    CreateNew,  // created; refused when anything, even a dangling link, has the name already
};

// Whether a final symbolic link is refused (files the game names in its own folders) or followed
// (files the player named: a script, a configuration source, settings kept in a dotfiles folder).
// Either way only a regular file is accepted.
enum class LinkPolicy { Refuse, Follow };

// Opens path and returns its descriptor (close-on-exec, blocking cleared), or -1 with the reason
// in error.
int openOwnFile(const std::filesystem::path& path, OwnFileMode mode, std::string& error,
                LinkPolicy links = LinkPolicy::Refuse);

// The same as a stdio stream ("rb", "ab" or "wb" by mode); nullptr with the reason in error.
std::FILE* openOwnStream(const std::filesystem::path& path, OwnFileMode mode, std::string& error,
                         LinkPolicy links = LinkPolicy::Refuse);

// Reads a whole file of at most maxBytes into out. False, out untouched and the reason in error
// for a missing, unsafe, unreadable or oversized file.
bool readOwnFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                 std::string& error, LinkPolicy links = LinkPolicy::Refuse);

// Writes all of bytes to an open descriptor; false with the reason in error.
bool writeAll(int fd, std::string_view bytes, std::string& error);

}  // namespace engine
