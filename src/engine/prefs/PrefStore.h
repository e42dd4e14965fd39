#pragma once
// PrefStore: the key/value preference store. String names map to string values; the game keeps
// everything that survives a restart here.
//
// Contract
// - Reads and writes go to an in-memory map, so a value set is seen at once by every reader.
// - The map is mirrored into the SQLite file `prefs.sqlite3` in the data folder, one table
//   `prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)`. Changes reach the file on the store's own
//   schedule (tick(): a couple of seconds after the last change, at most a few seconds after the
//   first unsaved one; onApplicationPause(true); close()) and at once on save().
// - save() writes every pending change in one durable transaction: a process killed at any moment
//   leaves the file holding either all of the last committed values or all of the new ones.
// - Changes that belong together (a purchase: the item and its price) are made inside a Batch.
//   While one is open nothing reaches the file: save() and the schedule only note that a write is
//   due, and the end of the outermost batch writes every pending change in one durable transaction.
// - A file that is damaged or cannot be opened is renamed aside (prefs.sqlite3.damaged-<time>,
//   never deleted), logged, and replaced by a fresh store: the game starts with defaults.
// - An entry longer than MAX_ENTRY_BYTES is refused on open (logged) without being read whole.
// - A data folder that cannot be created runs the store in memory only; a file that cannot be
//   written (full disk, read-only file, locked by another process) keeps its last good contents,
//   the failure is logged and the changes stay pending for the next attempt.
// - Main thread only; nothing is locked.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

struct sqlite3;       // the SQLite connection; kept out of this header
struct sqlite3_stmt;  // a prepared statement

namespace engine {

class PrefStore {
  public:
    static constexpr std::string_view FILE_NAME = "prefs.sqlite3";
    // Seconds of quiet after the last change before tick() writes it.
    static constexpr double SAVE_DELAY_SECONDS = 2.0;
    // Upper bound on how long tick() lets a change wait while changes keep coming.
    static constexpr double SAVE_MAX_DELAY_SECONDS = 5.0;
    // After a failed write tick() waits this long before it tries again (keeps the log readable).
    static constexpr double RETRY_SECONDS = 30.0;
    // An entry whose key or value is longer than this (in bytes) is refused when the file is read:
    // no saved value comes near it, and a hand-edited giant would cost the boot seconds and its
    // size in memory several times over. Its key reads as absent, so the game uses its default.
    static constexpr long long MAX_ENTRY_BYTES = 64 * 1024;

    // The process's store. Other instances exist only in tests.
    static PrefStore& instance();

    PrefStore();
    ~PrefStore();  // close()
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Opens (creating when needed) the folder and dataDir/prefs.sqlite3 and loads every entry,
    // replacing what the map held. An open store is closed first. Returns true when the store is
    // backed by the file; false when it runs in memory only (the folder or the file is unusable;
    // logged). Either way the game goes on.
    bool open(const std::filesystem::path& dataDir);
    // Writes pending changes, releases the file and empties the map. Safe to call when not open.
    void close();

    bool isBackedByFile() const { return db_ != nullptr; }

    // Why the player's changes cannot reach the disk right now, for the game to tell the player:
    // None while the file holds them (or no write has failed since the last good one); Folder
    // while the store runs in memory only because the folder or the file is unusable; otherwise
    // the cause of the last failed write, which tick() and save() go on retrying.
    enum class Problem { None, Folder, DiskFull, ReadOnly, Busy, Disk, Other };
    Problem problem() const { return problem_; }
    // The file in use, or empty when there is none.
    const std::filesystem::path& filePath() const { return filePath_; }
    bool hasPendingChanges() const { return dirty_; }

    bool hasKey(std::string_view key) const;
    // The text stored under key, or fallback when there is none.
    std::string getString(std::string_view key, std::string_view fallback = "") const;
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes every pending change now, in one durable transaction. True when the file holds the
    // current values; false (logged) when it could not be written, the last good file kept.
    // Inside a batch it writes nothing yet and returns false: the batch's end writes.
    bool save();

    // A scope whose changes reach the file together: nothing is written while it lives, and its
    // end (that of the outermost one, when they nest) writes every pending change, asked for or
    // not, in one durable transaction. A process killed at any moment leaves the file with all of
    // the batch's changes or none of them.
    class Batch {
      public:
        explicit Batch(PrefStore& store = PrefStore::instance()) : store_(store) { store_.beginBatch(); }
        ~Batch() { store_.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        PrefStore& store_;
    };
    void beginBatch();
    // Ends one level; at the outermost one, writes as save() does and returns its result (true
    // also when nothing was pending). Inner levels return false: nothing was written yet.
    bool endBatch();

    // For fault tests only: called with the commit's number (1 for the first since open()) when a
    // write transaction has put all its changes into the file and is about to commit them. The
    // app installs one that ends the process there, to prove that a kill leaves the file whole.
    using CommitProbe = void (*)(int commitNumber);
    void setCommitProbe(CommitProbe probe) { commitProbe_ = probe; }

    // Called once per frame with real seconds since start. Writes pending changes on the store's
    // schedule. Allocates nothing and touches no file while nothing is pending.
    void tick(double realSeconds);
    // Suspending the application writes pending changes, as the system may end it there.
    void onApplicationPause(bool paused);
    // Forgets the changes not yet written, so that neither tick() nor close() writes them: for a
    // command line that has reported a failed save() and must not succeed behind its message.
    void discardPendingChanges();

    // Held writes: from holdWrites(true) on, changes are seen by every reader as usual but never
    // reach the file (what was pending before is written first); holdWrites(false) forgets them
    // and brings back the values held when the hold began. A game can run its own saving code
    // this way (a replay of a recorded run) without leaving a trace on disk.
    void holdWrites(bool hold);
    bool writesHeld() const { return held_; }

  private:
    enum class OpenResult { OK, DAMAGED, UNAVAILABLE };

    OpenResult openFile(const std::filesystem::path& file);
    OpenResult prepareStatements();
    OpenResult loadEntries();
    void closeFile();
    bool moveAside(const std::filesystem::path& file);
    bool writePending(int& rc);
    bool recoverFromDamage();
    void markChanged(std::string_view key);
    void noteChange();

    // The read path: every entry, always current.
    std::map<std::string, std::string, std::less<>> values_;
    // Keys whose entry changed or went away since the last successful write.
    std::set<std::string, std::less<>> changedKeys_;
    bool clearFile_ = false;   // deleteAll() since the last write: empty the table first
    bool rewriteAll_ = false;  // the file was replaced: write every entry, not only changed ones
    bool dirty_ = false;       // anything above is pending

    // Schedule, in the real seconds that tick() reports.
    double now_ = 0.0;
    double firstChangeAt_ = 0.0;
    double lastChangeAt_ = 0.0;
    double retryAt_ = 0.0;

    int batchDepth_ = 0;
    bool held_ = false;
    std::map<std::string, std::string, std::less<>> heldValues_;  // the values when the hold began
    bool batchWriteAsked_ = false;                                // save() was called inside the open batch
    int commitsBegun_ = 0;
    CommitProbe commitProbe_ = nullptr;

    std::filesystem::path dataDir_;
    std::filesystem::path filePath_;
    bool openFailed_ = false;  // open() was asked for a file and fell back to memory
    Problem problem_ = Problem::None;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
};

}  // namespace engine
