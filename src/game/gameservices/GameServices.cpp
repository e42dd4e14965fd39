/*
 * Keeps leaderboard scores and achievement unlocks in an SQLite file under the data folder and
 * answers sign-in requests from a setting. The constructor opens and checks the file; an unusable
 * one is moved aside and a fresh one is tried once. If no store can be had, db_ stays null and the
 * score and unlock methods work on vectors in memory instead, which are gone with the object. A
 * score takes its car, level and replay from the last setScoreDetails call, so that call comes
 * first. Failed writes are logged and not reported to the caller.
 */
#include "game/gameservices/GameServices.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "engine/core/Settings.h"

namespace game {

std::string_view toString(SignInStatus s) {
    switch (s) {
        case SignInStatus::Success:
            return "Success";
        case SignInStatus::Canceled:
            return "Canceled";
        case SignInStatus::NetworkError:
            return "NetworkError";
        case SignInStatus::InternalError:
            return "InternalError";
    }
    // A value outside the cases above is named InternalError too.
    return "InternalError";
}

namespace {

// Scores and unlocks. Files of earlier versions have scores(leaderboard, player, score, at) only:
// the car, level and replay columns are added to them (older rows keep NULL there).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores(leaderboard TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT "
    "NULL, at INTEGER NOT NULL, car INTEGER, level TEXT, replay TEXT);"
    "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY, unlocked_at INTEGER NOT NULL);";

// Seconds of the system clock, a wall time that stays comparable between runs, as stored rows
// need.
long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The higher score ranks first, and of two equal scores the earlier one: 900 made at time 10 comes
// before 900 made at time 20. The query in topScores orders its rows the same way.
bool betterScore(const LeaderboardEntry& a, const LeaderboardEntry& b) {
    return a.score != b.score ? a.score > b.score : a.at < b.at;
}

}  // namespace

LocalGameServices::LocalGameServices(const std::filesystem::path& dataDir) {
    std::error_code ec;
    // The error code overload does not throw. A folder that could not be made shows up as a failed
    // open below.
    std::filesystem::create_directories(dataDir, ec);
    const std::filesystem::path file = dataDir / "gameservices.sqlite3";
    if (openStore(file)) return;
    // symlink_status looks at the name itself, so a link whose target is gone still counts as
    // present and is moved aside. Only when nothing has this name is there nothing to rescue.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        spdlog::warn("game services: {} cannot be created; scores are kept in memory for this run",
                     file.string());
        return;
    }
    // The time in the name keeps files set aside at different seconds apart.
    const std::string aside = file.string() + ".damaged-" + std::to_string(nowSeconds());
    // The old file has to leave its name first, otherwise the second openStore would meet the same
    // file again.
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        spdlog::warn("game services: {} cannot be moved aside ({}); scores are kept in memory for this run",
                     file.string(), ec.message());
        return;
    }
    spdlog::warn("game services: {} was damaged; it is kept as {} and a fresh one replaces it", file.string(),
                 aside);
    if (!openStore(file)) spdlog::warn("game services: no fresh store either; scores are kept in memory");
}

// Returns true only with db_ open and the tables complete. Every failure goes through the lambda
// below, which closes the handle and sets db_ back to null, the sign by which the other methods
// choose memory.
bool LocalGameServices::openStore(const std::filesystem::path& file) {
    auto fail = [&](const char* what) {
        // The message belongs to the handle, so it is read before the close. SQLite usually hands
        // out a handle even when opening fails, and that one must be closed as well.
        spdlog::warn("game services: {} unusable: {} ({})", file.string(), what,
                     db_ ? sqlite3_errmsg(db_) : "no handle");
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    };
    // No link is followed out of the data folder; one under the name is moved aside like a damaged
    // file.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK)
        return fail("cannot open");
    // Waits up to 100 ms for a lock held by another connection before a statement gives up as
    // busy.
    sqlite3_busy_timeout(db_, 100);
    // A damaged page can hide behind a good header: look at the whole file before trusting it.
    sqlite3_stmt* st = nullptr;
    // An intact file yields a single row with the text "ok"; otherwise the rows describe the
    // problems. The order of the conditions matters: a step needs a prepared statement, and the
    // text needs a row.
    bool ok = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW &&
              std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (!ok) return fail("integrity check");
    if (!exec(kSchema)) return fail("schema");
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so missing columns are added
    // here. Columns already present are skipped, which lets an upgrade that was cut short go on at
    // the next start.
    for (const auto& [column, type] :
         {std::pair{"car", "INTEGER"}, std::pair{"level", "TEXT"}, std::pair{"replay", "TEXT"}}) {
        if (hasColumn("scores", column)) continue;
        const std::string alter = std::string("ALTER TABLE scores ADD COLUMN ") + column + " " + type;
        if (!exec(alter.c_str())) return fail("adding a column");
    }
    // Tables of another shape (a column the queries need is missing) are no store of ours.
    for (const auto& [table, column] :
         {std::pair{"scores", "leaderboard"}, std::pair{"scores", "score"}, std::pair{"scores", "at"},
          std::pair{"scores", "player"}, std::pair{"achievements", "id"},
          std::pair{"achievements", "unlocked_at"}})
        if (!hasColumn(table, column)) return fail("tables of another shape");
    return true;
}

bool LocalGameServices::hasColumn(const char* table, const char* column) const {
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("PRAGMA table_info(") + table + ")";
    bool found = false;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (!found && sqlite3_step(st) == SQLITE_ROW)
            found = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) == column;
    sqlite3_finalize(st);
    return found;
}

LocalGameServices::~LocalGameServices() {
    // Closing a null handle does nothing, so memory mode needs no check here.
    sqlite3_close(db_);
}

bool LocalGameServices::exec(const char* sql) const {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    spdlog::warn("game services: {}", err ? err : "error");
    // SQLite allocates the message, so it has to be released with sqlite3_free.
    sqlite3_free(err);
    return false;
}

// Only the setting value "fail" refuses; a missing one or any other signs in. The callback runs
// inside this call, so signedIn_ is settled before it and the caller's own state must be ready as
// well.
void LocalGameServices::signIn(std::function<void(SignInStatus)> done) {
    const bool fail = engine::Settings::instance().getString("services.signin", "ok") == "fail";
    signedIn_ = !fail;
    if (debugLog_) spdlog::info("game services: sign-in {}", fail ? "refused" : "accepted");
    done(fail ? SignInStatus::NetworkError : SignInStatus::Success);
}

// Copies the texts, so the views need not outlive the call. The details stay in place until the
// next call replaces them.
void LocalGameServices::setScoreDetails(int car, std::string_view level, std::string_view replay) {
    car_ = car;
    level_.assign(level);
    replay_.assign(replay);
}

// Each report adds an entry of its own, even for a score the player has reached before; ranking is
// left to topScores.
void LocalGameServices::reportScore(std::string_view leaderboardId, long long score) {
    LeaderboardEntry e{name_, score, car_, level_, nowSeconds(), replay_};
    if (!db_) {
        memScores_.emplace_back(std::string(leaderboardId), std::move(e));
        return;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO scores(leaderboard, player, score, at, car, level, replay) VALUES(?, "
                           "?, ?, ?, ?, ?, ?)",
                           -1, &st, nullptr) != SQLITE_OK) {
        spdlog::warn("game services: score not kept: {}", sqlite3_errmsg(db_));
        return;
    }
    // A string_view need not end in a zero, so its length is passed along. SQLITE_TRANSIENT makes
    // SQLite take its own copy.
    sqlite3_bind_text(st, 1, leaderboardId.data(), static_cast<int>(leaderboardId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, e.player.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 3, score);
    sqlite3_bind_int64(st, 4, e.at);
    // A negative car means none and is stored as NULL, which topScores turns back into -1. Empty
    // level and replay texts become NULL in the same way.
    if (e.car >= 0)
        sqlite3_bind_int(st, 5, e.car);
    else
        sqlite3_bind_null(st, 5);
    if (!e.level.empty())
        sqlite3_bind_text(st, 6, e.level.c_str(), -1, SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(st, 6);
    if (!e.replay.empty())
        sqlite3_bind_text(st, 7, e.replay.c_str(), -1, SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(st, 7);
    if (sqlite3_step(st) != SQLITE_DONE)
        spdlog::warn("game services: score not kept: {}", sqlite3_errmsg(db_));
    sqlite3_finalize(st);
}

void LocalGameServices::reportProgress(std::string_view achievementId, double percent) {
    if (percent < 100) return;  // the game only ever unlocks whole
    if (!db_) {
        // Zero from unlockedAt means still locked, so a repeated unlock keeps its first time, as
        // INSERT OR IGNORE does for the table below.
        if (unlockedAt(achievementId) == 0) memAchievements_.emplace_back(achievementId, nowSeconds());
        return;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO achievements(id, unlocked_at) VALUES(?, ?)", -1, &st,
                           nullptr) != SQLITE_OK) {
        spdlog::warn("game services: unlock not kept: {}", sqlite3_errmsg(db_));
        return;
    }
    sqlite3_bind_text(st, 1, achievementId.data(), static_cast<int>(achievementId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, nowSeconds());
    if (sqlite3_step(st) != SQLITE_DONE)
        spdlog::warn("game services: unlock not kept: {}", sqlite3_errmsg(db_));
    sqlite3_finalize(st);
}

void LocalGameServices::showLeaderboard() {
    screenRequest_ = "leaderboard";
}

void LocalGameServices::showAchievements() {
    screenRequest_ = "achievements";
}

// Hands out the pending request and leaves it empty, so each one is delivered once. If both
// screens were asked for in between, the later request wins.
std::string LocalGameServices::takeScreenRequest() {
    std::string r;
    r.swap(screenRequest_);
    return r;
}

std::vector<LeaderboardEntry> LocalGameServices::topScores(std::string_view leaderboardId, int count) const {
    std::vector<LeaderboardEntry> out;
    // Needed before the query too, because SQLite reads a negative LIMIT as no limit.
    if (count <= 0) return out;
    if (!db_) {
        for (const auto& [board, e] : memScores_)
            if (board == leaderboardId) out.push_back(e);
        // The stable sort keeps entries with equal score and time in the order they were reported,
        // as rowid does in the query.
        std::stable_sort(out.begin(), out.end(), betterScore);
        if (static_cast<int>(out.size()) > count) out.resize(static_cast<std::size_t>(count));
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT player, score, car, level, at, replay FROM scores WHERE leaderboard = ? "
                           "ORDER BY score DESC, at, rowid LIMIT ?",
                           -1, &st, nullptr) != SQLITE_OK)
        return out;
    sqlite3_bind_text(st, 1, leaderboardId.data(), static_cast<int>(leaderboardId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, count);
    while (sqlite3_step(st) == SQLITE_ROW) {
        LeaderboardEntry e;
        // A NULL column gives a null pointer, which a std::string must not be built from; the
        // field then keeps its initial value.
        if (const auto* p = sqlite3_column_text(st, 0)) e.player = reinterpret_cast<const char*>(p);
        e.score = sqlite3_column_int64(st, 1);
        e.car = sqlite3_column_type(st, 2) == SQLITE_INTEGER ? sqlite3_column_int(st, 2) : -1;
        if (const auto* l = sqlite3_column_text(st, 3)) e.level = reinterpret_cast<const char*>(l);
        e.at = sqlite3_column_int64(st, 4);
        if (const auto* r = sqlite3_column_text(st, 5)) e.replay = reinterpret_cast<const char*>(r);
        out.push_back(std::move(e));
    }
    sqlite3_finalize(st);
    return out;
}

// Oldest unlock first. The id settles equal times in the table, while the list in memory is
// already in the order of unlocking.
std::vector<std::string> LocalGameServices::unlockedAchievements() const {
    std::vector<std::string> out;
    if (!db_) {
        for (const auto& [id, at] : memAchievements_) out.push_back(id);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id FROM achievements ORDER BY unlocked_at, id", -1, &st, nullptr) !=
        SQLITE_OK)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Returns 0 for an achievement that is still locked, and its unlock time otherwise.
long long LocalGameServices::unlockedAt(std::string_view achievementId) const {
    if (!db_) {
        for (const auto& [id, at] : memAchievements_)
            if (id == achievementId) return at;
        return 0;
    }
    sqlite3_stmt* st = nullptr;
    long long at = 0;
    if (sqlite3_prepare_v2(db_, "SELECT unlocked_at FROM achievements WHERE id = ?", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(st, 1, achievementId.data(), static_cast<int>(achievementId.size()),
                          SQLITE_TRANSIENT);
        // A stored time of 0 or less is raised to 1, so that an existing row is never taken for a
        // locked achievement.
        if (sqlite3_step(st) == SQLITE_ROW) at = std::max<long long>(1, sqlite3_column_int64(st, 0));
    }
    sqlite3_finalize(st);
    return at;
}

}  // namespace game
