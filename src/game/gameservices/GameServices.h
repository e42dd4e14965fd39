#pragma once
// The game-services platform (sign-in, one leaderboard, achievements, their screens) as the game
// sees it, and the local provider that really keeps them: a profile, scores and unlocked
// achievements in gameservices.sqlite3 in the data folder, shown on screens of the game's own.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace game {

// Outcome of a sign-in, named as the log prints it.
enum class SignInStatus { Success, Canceled, NetworkError, InternalError };
std::string_view toString(SignInStatus s);

class GameServices {
  public:
    virtual ~GameServices() = default;
    virtual void enableDebugLog(bool on) = 0;
    virtual void setDefaultLeaderboard(std::string_view leaderboardId) = 0;
    // Starts a sign-in; done is called exactly once with the outcome.
    virtual void signIn(std::function<void(SignInStatus)> done) = 0;
    virtual bool isSignedIn() const = 0;
    virtual std::string userName() const = 0;
    virtual std::string userId() const = 0;
    virtual void reportScore(std::string_view leaderboardId, long long score) = 0;
    virtual void reportProgress(std::string_view achievementId, double percent) = 0;
    virtual void showLeaderboard() = 0;
    virtual void showAchievements() = 0;
    // Ends the signed-in session; reports and screens need a new sign-in afterwards.
    virtual void signOut() = 0;
};

// What the local provider's screens show.
struct LeaderboardEntry {
    std::string player;
    long long score = 0;
    int car = -1;        // the car it was driven with; -1 for scores kept before cars were
    std::string level;   // the level's name ("JAPAN"); empty for those older scores
    long long at = 0;    // when, in seconds since 1970 (UTC)
    std::string replay;  // the race's replay in the replays folder; empty for scores kept before replays
};

class LocalGameServices final : public GameServices {
  public:
    // Opens (creating) dataDir/gameservices.sqlite3. A file that cannot be opened, fails its
    // integrity check or has tables of another shape is moved aside (gameservices.sqlite3.damaged-
    // <time>, logged) and replaced by an empty one; with no usable folder the provider keeps
    // everything in memory. Files of earlier versions, whose scores have no car, level or date
    // columns, are read as they are and get the columns added.
    explicit LocalGameServices(const std::filesystem::path& dataDir);
    ~LocalGameServices() override;

    void enableDebugLog(bool on) override { debugLog_ = on; }
    void setDefaultLeaderboard(std::string_view id) override { defaultLeaderboard_ = std::string(id); }
    // Succeeds unless the setting services.signin is "fail" (then NetworkError).
    void signIn(std::function<void(SignInStatus)> done) override;
    bool isSignedIn() const override { return signedIn_; }
    std::string userName() const override { return name_; }
    std::string userId() const override { return id_; }
    void reportScore(std::string_view leaderboardId, long long score) override;
    void reportProgress(std::string_view achievementId, double percent) override;
    void showLeaderboard() override;
    void showAchievements() override;
    void signOut() override { signedIn_ = false; }

    // The car and level that the next reported scores were made with (the race sets them).
    void setScoreDetails(int car, std::string_view level, std::string_view replay = {});

    // For the game's own screens: best scores first (ties: the earlier first), and the unlocked
    // achievement ids in the order they were unlocked.
    std::vector<LeaderboardEntry> topScores(std::string_view leaderboardId, int count) const;
    std::vector<std::string> unlockedAchievements() const;
    // When an achievement was unlocked (seconds since 1970), or 0 while it is locked.
    long long unlockedAt(std::string_view achievementId) const;
    // Whether scores and unlocks reach the file (false: kept in memory for this run only).
    bool keptOnDisk() const { return db_ != nullptr; }
    // The screen a request asked for ("leaderboard", "achievements"), taken once by the UI.
    std::string takeScreenRequest();

  private:
    bool exec(const char* sql) const;
    bool openStore(const std::filesystem::path& file);
    bool hasColumn(const char* table, const char* column) const;
    sqlite3* db_ = nullptr;
    int car_ = -1;
    std::string level_;
    std::string replay_;
    bool debugLog_ = false;
    bool signedIn_ = false;
    std::string name_ = "Player", id_ = "local-player";
    std::string defaultLeaderboard_;
    std::string screenRequest_;
    // Memory fallback when no database could be opened.
    std::vector<std::pair<std::string, LeaderboardEntry>> memScores_;
    std::vector<std::pair<std::string, long long>> memAchievements_;
};

}  // namespace game
