#pragma once
// Reads prefs.sqlite3 behind the store's back, with a connection of its own, to show what has
// really reached the disk.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <sqlite3.h>

namespace nmtest {

// Every entry of the file, or nothing when the file cannot be read as a store.
inline std::optional<std::map<std::string, std::string>> readPrefFile(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    std::map<std::string, std::string> entries;
    sqlite3_stmt* select = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &select, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        entries[std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                            sqlite3_column_bytes(select, 0))] =
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                        sqlite3_column_bytes(select, 1));
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(select);
    sqlite3_close(db);
    if (!ok) return std::nullopt;
    return entries;
}

// The result of PRAGMA quick_check ("ok" for a sound file).
inline std::string checkPrefFile(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        } else {
            verdict = sqlite3_errmsg(db);
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return verdict;
}

}  // namespace nmtest
