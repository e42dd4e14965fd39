#pragma once
// FolderLock: an advisory lock on a data folder, so that tools which change the saved data (the
// `save` command lines) never work under a running game. A game holds the lock shared for its whole
// life (several games may share one folder, as before); a tool takes it exclusively, so it
// succeeds only while no game holds it. The lock is an flock() on the file `nearmiss.lock` in the
// folder: the kernel releases it when the process ends in any way, a crash or a kill included, so a
// lock is never left stale.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class FolderLock {
  public:
    static constexpr std::string_view FILE_NAME = "nearmiss.lock";

    enum class Result {
        LOCKED,       // held now
        BUSY,         // another process holds it in a way that excludes this one
        UNAVAILABLE,  // no lock file could be opened (missing or read-only folder); see error()
    };

    FolderLock() = default;
    ~FolderLock();  // release()
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Tries once, without waiting. Creates the lock file when it is missing; never the folder.
    // A lock already held by this object is released first.
    Result lock(const std::filesystem::path& folder, bool exclusive);
    void release();
    bool held() const { return fd_ >= 0; }
    // Why the last lock() gave UNAVAILABLE.
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace engine
