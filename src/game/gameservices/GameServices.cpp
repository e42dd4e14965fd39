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
    return "InternalError";
}

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores(leaderboard TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT "
    "NULL,"
    " at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY, unlocked_at INTEGER NOT NULL);";

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

LocalGameServices::LocalGameServices(const std::filesystem::path& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const std::filesystem::path file = dataDir / "gameservices.sqlite3";
    for (int attempt = 0; attempt < 2 && !db_; ++attempt) {
        // No link is followed out of the data folder; one under the name is moved aside like a
        // damaged file.
        if (sqlite3_open_v2(file.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                            nullptr) == SQLITE_OK &&
            exec(kSchema)) {
            break;
        }
        spdlog::warn("game services: {} unusable ({}){}", file.string(),
                     db_ ? sqlite3_errmsg(db_) : "no handle",
                     attempt == 0 ? "; moving it aside" : "; keeping scores in memory");
        sqlite3_close(db_);
        db_ = nullptr;
        if (attempt == 0 && std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
            std::filesystem::rename(file, file.string() + ".damaged-" + std::to_string(nowSeconds()), ec);
            if (ec) break;
        } else {
            break;
        }
    }
}

LocalGameServices::~LocalGameServices() {
    sqlite3_close(db_);
}

bool LocalGameServices::exec(const char* sql) const {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    spdlog::warn("game services: {}", err ? err : "error");
    sqlite3_free(err);
    return false;
}

void LocalGameServices::signIn(std::function<void(SignInStatus)> done) {
    const bool fail = engine::Settings::instance().getString("services.signin", "ok") == "fail";
    signedIn_ = !fail;
    if (debugLog_) spdlog::info("game services: sign-in {}", fail ? "refused" : "accepted");
    done(fail ? SignInStatus::NetworkError : SignInStatus::Success);
}

void LocalGameServices::reportScore(std::string_view leaderboardId, long long score) {
    if (!db_) {
        memScores_.emplace_back(std::string(leaderboardId), score);
        return;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO scores(leaderboard, player, score, at) VALUES(?, ?, ?, ?)", -1,
                           &st, nullptr) != SQLITE_OK)
        return;
    sqlite3_bind_text(st, 1, leaderboardId.data(), static_cast<int>(leaderboardId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, name_.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 3, score);
    sqlite3_bind_int64(st, 4, nowSeconds());
    if (sqlite3_step(st) != SQLITE_DONE)
        spdlog::warn("game services: score not kept: {}", sqlite3_errmsg(db_));
    sqlite3_finalize(st);
}

void LocalGameServices::reportProgress(std::string_view achievementId, double percent) {
    if (percent < 100) return;  // the game only ever unlocks whole
    if (!db_) {
        if (std::find(memAchievements_.begin(), memAchievements_.end(), achievementId) ==
            memAchievements_.end())
            memAchievements_.emplace_back(achievementId);
        return;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO achievements(id, unlocked_at) VALUES(?, ?)", -1, &st,
                           nullptr) != SQLITE_OK)
        return;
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

std::string LocalGameServices::takeScreenRequest() {
    std::string r;
    r.swap(screenRequest_);
    return r;
}

std::vector<LeaderboardEntry> LocalGameServices::topScores(std::string_view leaderboardId, int count) const {
    std::vector<LeaderboardEntry> out;
    if (!db_) {
        for (const auto& [board, score] : memScores_)
            if (board == leaderboardId) out.push_back({name_, score});
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
        if (static_cast<int>(out.size()) > count) out.resize(static_cast<std::size_t>(count));
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(
            db_, "SELECT player, score FROM scores WHERE leaderboard = ? ORDER BY score DESC LIMIT ?", -1,
            &st, nullptr) != SQLITE_OK)
        return out;
    sqlite3_bind_text(st, 1, leaderboardId.data(), static_cast<int>(leaderboardId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, count);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back(
            {reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int64(st, 1)});
    sqlite3_finalize(st);
    return out;
}

std::vector<std::string> LocalGameServices::unlockedAchievements() const {
    if (!db_) return memAchievements_;
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id FROM achievements ORDER BY unlocked_at, id", -1, &st, nullptr) !=
        SQLITE_OK)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

}  // namespace game
