#include "engine/prefs/PrefStore.h"

#include <ctime>
#include <optional>
#include <system_error>

#include <spdlog/spdlog.h>  // every failure of the store is a log line, never an error to the caller
#include <sqlite3.h>        // the file behind the store

namespace engine {

namespace fs = std::filesystem;

namespace {

// A second game on the same folder may hold the file for a moment; a frame must not stall longer.
constexpr int BUSY_TIMEOUT_MS = 100;

// Result codes that mean the file is not a usable store (as opposed to "not writable right now").
bool isDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// Words for the log that say what a failed write most likely means to the player's machine.
const char* failureHint(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return ", the disk is full";
        case SQLITE_READONLY:
            return ", the file or its folder is read-only";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ", another process holds the file";
        case SQLITE_IOERR:
            return ", the disk refused the write";
        default:
            return "";
    }
}

PrefStore::Problem problemOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return PrefStore::Problem::DiskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return PrefStore::Problem::ReadOnly;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return PrefStore::Problem::Busy;
        case SQLITE_IOERR:
            return PrefStore::Problem::Disk;
        default:
            return PrefStore::Problem::Other;
    }
}

// Steps a statement to its end and resets it for the next use; returns the step's result code.
int runStatement(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc;
}

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // SQLITE_STATIC: the text outlives the step that follows.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Local time as YYYYMMDD-HHMMSS, for the names of files moved aside.
std::string fileTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool pathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kSiblingSuffixes[] = {"-journal", "-wal", "-shm"};

}  // namespace

PrefStore& PrefStore::instance() {
    // The logger registry is made first so that it outlives the store, whose destructor may log.
    spdlog::default_logger_raw();
    static PrefStore store;
    return store;
}

PrefStore::PrefStore() = default;

PrefStore::~PrefStore() {
    close();
}

bool PrefStore::open(const fs::path& dataDir) {
    close();
    dataDir_ = dataDir;
    commitsBegun_ = 0;

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec)) {
        spdlog::warn("prefs: cannot use the data folder {} ({}); preferences are kept in memory only",
                     dataDir.string(), ec ? ec.message() : "not a folder");
        openFailed_ = true;
        problem_ = Problem::Folder;
        return false;
    }

    const fs::path file = dataDir / FILE_NAME;
    OpenResult result = openFile(file);
    if (result == OpenResult::OK) result = loadEntries();
    if (result == OpenResult::DAMAGED) {
        if (moveAside(file)) {
            values_.clear();
            result = openFile(file);
            if (result == OpenResult::OK) result = loadEntries();
        } else {
            result = OpenResult::UNAVAILABLE;
        }
    }
    if (result != OpenResult::OK) {
        closeFile();
        values_.clear();
        spdlog::warn("prefs: {} is unusable; preferences are kept in memory only", file.string());
        openFailed_ = true;
        problem_ = Problem::Folder;
        return false;
    }
    if (sqlite3_db_readonly(db_, "main") == 1) {
        spdlog::warn("prefs: {} is read-only; changes will not reach the disk", file.string());
    }
    spdlog::info("prefs: {} entries from {}", values_.size(), file.string());
    return true;
}

PrefStore::OpenResult PrefStore::openFile(const fs::path& file) {
    std::error_code ec;
    // SQLite resolves a symbolic link and opens (or creates) its target, wherever that is: a link
    // in the data folder counts as what is not a regular file, and is moved aside itself.
    const fs::file_status status = fs::symlink_status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        spdlog::warn("prefs: {} is not a regular file", file.string());
        return OpenResult::DAMAGED;
    }

    int rc = sqlite3_open_v2(file.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        spdlog::warn("prefs: cannot open {}: {}", file.string(), sqlite3_errstr(rc));
        closeFile();
        return isDamageCode(rc) ? OpenResult::DAMAGED : OpenResult::UNAVAILABLE;
    }
    filePath_ = file;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);

    // The first read also rolls back a transaction that a killed process left half-written.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            verdict = text ? text : "";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_OK) {
        spdlog::warn("prefs: cannot read {}: {}", file.string(), sqlite3_errmsg(db_));
        return isDamageCode(rc) ? OpenResult::DAMAGED : OpenResult::UNAVAILABLE;
    }
    if (verdict != "ok") {
        spdlog::warn("prefs: {} failed its integrity check: {}", file.string(), verdict);
        return OpenResult::DAMAGED;
    }

    // A rollback journal keeps one file at rest; EXTRA also syncs the folder when the journal is
    // removed, which is the moment a transaction commits, so a confirmed save survives power loss.
    sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    rc = sqlite3_exec(db_, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        spdlog::warn("prefs: cannot configure {}: {}", file.string(), sqlite3_errmsg(db_));
        return isDamageCode(rc) ? OpenResult::DAMAGED : OpenResult::UNAVAILABLE;
    }

    // Create the table only when it is missing, so that a read-only file can still be read.
    sqlite3_stmt* find = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='prefs'", -1, &find,
                            nullptr);
    const bool hasTable = rc == SQLITE_OK && sqlite3_step(find) == SQLITE_ROW;
    sqlite3_finalize(find);
    if (!hasTable) {
        rc = sqlite3_exec(db_, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)", nullptr,
                          nullptr, nullptr);
        if (rc != SQLITE_OK) {
            spdlog::warn("prefs: cannot create the table in {}: {}", file.string(), sqlite3_errmsg(db_));
            return isDamageCode(rc) ? OpenResult::DAMAGED : OpenResult::UNAVAILABLE;
        }
    }
    return prepareStatements();
}

PrefStore::OpenResult PrefStore::prepareStatements() {
    struct Entry {
        sqlite3_stmt** statement;
        const char* sql;
    };
    // Keys and values only ever travel as bound parameters.
    const Entry entries[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        // ON CONFLICT(key) also proves that the table has the expected primary key.
        {&upsert_,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&erase_, "DELETE FROM prefs WHERE key = ?1"},
        {&eraseAll_, "DELETE FROM prefs"},
    };
    for (const Entry& entry : entries) {
        const int rc = sqlite3_prepare_v2(db_, entry.sql, -1, entry.statement, nullptr);
        if (rc != SQLITE_OK) {
            spdlog::warn("prefs: cannot prepare the statements for {}: {}", filePath_.string(),
                         sqlite3_errmsg(db_));
            // SQLITE_ERROR here means a table of another shape: another program's file.
            return isDamageCode(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::DAMAGED
                                                                   : OpenResult::UNAVAILABLE;
        }
    }
    return OpenResult::OK;
}

namespace {

// The stored size in bytes of one column of one row, read from the row's header: a blob handle
// reads no content. Values that are neither text nor blob (numbers, NULL from hand edits) have a
// small size by their type and give 0.
long long storedBytes(sqlite3* db, const char* column, sqlite3_int64 rowid) {
    sqlite3_blob* blob = nullptr;
    long long bytes = 0;
    if (sqlite3_blob_open(db, "main", "prefs", column, rowid, 0, &blob) == SQLITE_OK)
        bytes = sqlite3_blob_bytes(blob);
    sqlite3_blob_close(blob);
    return bytes;
}

}  // namespace

PrefStore::OpenResult PrefStore::loadEntries() {
    // Rows are visited by rowid and measured before they are read, so an entry of absurd length is
    // refused without being loaded.
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* readKey = nullptr;  // names a refused entry in the log without reading its value
    int rc = sqlite3_prepare_v2(db_, "SELECT rowid FROM prefs", -1, &rows, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs WHERE rowid = ?1", -1, &read, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, "SELECT key FROM prefs WHERE rowid = ?1", -1, &readKey, nullptr);
    auto finalize = [&] {
        for (sqlite3_stmt* statement : {rows, read, readKey}) sqlite3_finalize(statement);
    };
    if (rc != SQLITE_OK) {
        spdlog::warn("prefs: cannot read the entries of {}: {}", filePath_.string(), sqlite3_errmsg(db_));
        finalize();
        // A table without these columns is another program's file: kept aside like a damaged one.
        return isDamageCode(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::DAMAGED
                                                               : OpenResult::UNAVAILABLE;
    }
    auto text = [](sqlite3_stmt* statement, int column) -> std::optional<std::string> {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        if (bytes == nullptr) return std::nullopt;  // NULLs only come from hand edits
        return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    };
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        const sqlite3_int64 rowid = sqlite3_column_int64(rows, 0);
        const long long keyBytes = storedBytes(db_, "key", rowid);
        const long long valueBytes = storedBytes(db_, "value", rowid);
        if (keyBytes > MAX_ENTRY_BYTES) {
            spdlog::warn(
                "prefs: an entry of {} has a key of {} bytes, more than the {} a saved entry may have; "
                "it is ignored",
                filePath_.string(), keyBytes, MAX_ENTRY_BYTES);
            continue;
        }
        sqlite3_stmt* statement = valueBytes > MAX_ENTRY_BYTES ? readKey : read;
        sqlite3_bind_int64(statement, 1, rowid);
        const int found = sqlite3_step(statement);
        if (found == SQLITE_ROW) {
            std::optional<std::string> key = text(statement, 0);
            if (statement == readKey) {
                spdlog::warn(
                    "prefs: the entry {} holds {} bytes, more than the {} a saved value may have; it is "
                    "ignored and the game uses its default",
                    key.value_or("(no key)"), valueBytes, MAX_ENTRY_BYTES);
            } else if (std::optional<std::string> value = text(statement, 1); key && value) {
                values_.insert_or_assign(std::move(*key), std::move(*value));
            }
        }
        sqlite3_reset(statement);
        if (found != SQLITE_ROW && found != SQLITE_DONE) {
            rc = found;
            break;
        }
    }
    finalize();
    if (rc != SQLITE_DONE) {
        spdlog::warn("prefs: reading {} failed: {}", filePath_.string(), sqlite3_errstr(rc));
        return isDamageCode(rc) ? OpenResult::DAMAGED : OpenResult::UNAVAILABLE;
    }
    return OpenResult::OK;
}

void PrefStore::closeFile() {
    for (sqlite3_stmt** statement : {&begin_, &commit_, &rollback_, &upsert_, &erase_, &eraseAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
    filePath_.clear();
}

bool PrefStore::moveAside(const fs::path& file) {
    closeFile();
    const std::string base = file.string() + ".damaged-" + fileTimestamp();
    std::string target = base;
    auto taken = [](const std::string& name) {
        if (pathExists(name)) return true;
        for (const char* suffix : kSiblingSuffixes) {
            if (pathExists(name + suffix)) return true;
        }
        return false;
    };
    for (int n = 1; taken(target); ++n) target = base + "-" + std::to_string(n);

    // The journal goes first: a fresh store must never meet the old store's leftover journal,
    // which SQLite would otherwise replay into it. Named after the moved file, it stays its journal.
    std::error_code ec;
    for (const char* suffix : kSiblingSuffixes) {
        const fs::path from = file.string() + suffix;
        if (!pathExists(from)) continue;
        fs::rename(from, target + suffix, ec);
        if (ec) {
            spdlog::warn("prefs: cannot move {} aside: {}", from.string(), ec.message());
            return false;
        }
    }
    fs::rename(file, target, ec);
    if (ec) {
        spdlog::warn("prefs: cannot move {} aside: {}", file.string(), ec.message());
        return false;
    }
    spdlog::warn("prefs: {} was damaged or unreadable; it is kept as {} and a fresh store replaces it",
                 file.string(), target);
    return true;
}

void PrefStore::close() {
    if (batchDepth_ > 0) {
        // Only a batch whose code never finished gets here; what it changed is all memory holds.
        spdlog::warn("prefs: closed inside a batch; writing what it holds");
        batchDepth_ = 0;
        batchWriteAsked_ = false;
    }
    if (db_ != nullptr && dirty_ && !save()) {
        spdlog::warn("prefs: closing {} with changes that could not be written", filePath_.string());
    }
    closeFile();
    values_.clear();
    held_ = false;
    heldValues_.clear();
    changedKeys_.clear();
    clearFile_ = rewriteAll_ = dirty_ = false;
    openFailed_ = false;
    problem_ = Problem::None;
    retryAt_ = 0.0;
}

bool PrefStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::string PrefStore::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
}

void PrefStore::setString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(key, value);
    } else if (it->second != value) {
        it->second.assign(value);
    } else {
        return;  // unchanged: nothing to write
    }
    markChanged(key);
}

void PrefStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    markChanged(key);
}

void PrefStore::deleteAll() {
    values_.clear();
    changedKeys_.clear();
    if (db_ == nullptr) return;
    clearFile_ = true;  // the table is emptied as a whole
    noteChange();
}

void PrefStore::markChanged(std::string_view key) {
    if (db_ == nullptr) return;  // memory only: there is nothing to write to
    if (!rewriteAll_ && changedKeys_.find(key) == changedKeys_.end()) changedKeys_.emplace(key);
    noteChange();
}

void PrefStore::noteChange() {
    if (!dirty_) firstChangeAt_ = now_;
    lastChangeAt_ = now_;
    dirty_ = true;
}

bool PrefStore::save() {
    if (batchDepth_ > 0) {
        batchWriteAsked_ = true;  // the batch's end writes this with the rest of the batch
        return false;
    }
    if (db_ == nullptr) {
        if (openFailed_) {
            spdlog::warn("prefs: no usable file in {}; changes are kept in memory only", dataDir_.string());
        } else {
            spdlog::debug("prefs: not opened; changes are kept in memory only");
        }
        return false;
    }
    if (!dirty_) return true;
    int rc = SQLITE_OK;
    if (writePending(rc)) return true;
    if (isDamageCode(rc) && recoverFromDamage()) {
        if (writePending(rc)) return true;
    }
    retryAt_ = now_ + RETRY_SECONDS;
    return false;
}

bool PrefStore::writePending(int& rc) {
    if (held_) {
        // Counted as written: the schedule stops asking, and the hold's end drops the changes.
        rc = SQLITE_OK;
        changedKeys_.clear();
        clearFile_ = rewriteAll_ = dirty_ = false;
        return true;
    }
    auto fail = [&](const char* step) {
        // SQLite may already have rolled back after a full disk or an I/O error.
        const std::string message = sqlite3_errmsg(db_);
        if (sqlite3_get_autocommit(db_) == 0) runStatement(rollback_);
        spdlog::warn(
            "prefs: writing {} failed at {}: {}{} (code {}); the last saved file is kept, "
            "changes stay in memory",
            filePath_.string(), step, message, failureHint(rc), rc);
        problem_ = problemOf(rc);
        return false;
    };

    if ((rc = runStatement(begin_)) != SQLITE_DONE) return fail("begin");
    if (clearFile_ || rewriteAll_) {
        if ((rc = runStatement(eraseAll_)) != SQLITE_DONE) return fail("delete all");
    }
    auto writeKey = [&](std::string_view key) {
        auto it = values_.find(key);
        if (it != values_.end()) {
            bindText(upsert_, 1, it->first);
            bindText(upsert_, 2, it->second);
            return runStatement(upsert_);
        }
        bindText(erase_, 1, key);
        return runStatement(erase_);
    };
    if (rewriteAll_) {
        for (const auto& entry : values_) {
            if ((rc = writeKey(entry.first)) != SQLITE_DONE) return fail("write");
        }
    } else {
        for (const std::string& key : changedKeys_) {
            if ((rc = writeKey(key)) != SQLITE_DONE) return fail("write");
        }
    }
    ++commitsBegun_;
    if (commitProbe_ != nullptr) commitProbe_(commitsBegun_);
    if ((rc = runStatement(commit_)) != SQLITE_DONE) return fail("commit");

    changedKeys_.clear();
    clearFile_ = rewriteAll_ = dirty_ = false;
    retryAt_ = 0.0;
    problem_ = Problem::None;
    return true;
}

bool PrefStore::recoverFromDamage() {
    const fs::path file = filePath_;
    if (!moveAside(file) || openFile(file) != OpenResult::OK) {
        spdlog::warn("prefs: cannot start a fresh {}; preferences are kept in memory only", file.string());
        // Without a file there is nothing to write: nothing stays pending.
        closeFile();
        openFailed_ = true;
        problem_ = Problem::Folder;
        changedKeys_.clear();
        clearFile_ = rewriteAll_ = dirty_ = false;
        return false;
    }
    // The fresh file is empty; memory holds every value.
    rewriteAll_ = true;
    changedKeys_.clear();
    return true;
}

void PrefStore::beginBatch() {
    ++batchDepth_;
}

bool PrefStore::endBatch() {
    if (batchDepth_ == 0) {
        spdlog::warn("prefs: a batch ended that was never begun");
        return false;
    }
    if (--batchDepth_ > 0) return false;
    const bool asked = batchWriteAsked_;
    batchWriteAsked_ = false;
    // Asked for or not, the batch's changes are written now: they belong together, and a write
    // left to the schedule could be lost with the process while the rest of them are safe.
    if (!dirty_ && !asked) return true;
    return save();
}

void PrefStore::tick(double realSeconds) {
    now_ = realSeconds;
    if (!dirty_ || realSeconds < retryAt_ || batchDepth_ > 0) return;
    if (realSeconds - lastChangeAt_ >= SAVE_DELAY_SECONDS ||
        realSeconds - firstChangeAt_ >= SAVE_MAX_DELAY_SECONDS) {
        save();
    }
}

void PrefStore::onApplicationPause(bool paused) {
    if (paused && dirty_) save();  // inside a batch, its end writes
}

void PrefStore::holdWrites(bool hold) {
    if (hold == held_) return;
    if (hold) {
        if (dirty_ && batchDepth_ == 0) save();
        heldValues_ = values_;
        held_ = true;
        return;
    }
    held_ = false;
    values_.swap(heldValues_);
    heldValues_.clear();
    discardPendingChanges();
}

void PrefStore::discardPendingChanges() {
    changedKeys_.clear();
    clearFile_ = rewriteAll_ = dirty_ = false;
}

}  // namespace engine
