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
};

// What the local provider's screens show.
struct LeaderboardEntry {
    std::string player;
    long long score = 0;
};

class LocalGameServices final : public GameServices {
  public:
    // Opens (creating) dataDir/gameservices.sqlite3. A file that cannot be opened or is damaged is
    // moved aside and replaced; with no usable folder the provider keeps everything in memory.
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

    // For the game's own screens: best scores first, and the unlocked achievement ids.
    std::vector<LeaderboardEntry> topScores(std::string_view leaderboardId, int count) const;
    std::vector<std::string> unlockedAchievements() const;
    // The screen a request asked for ("leaderboard", "achievements"), taken once by the UI.
    std::string takeScreenRequest();

  private:
    bool exec(const char* sql) const;
    sqlite3* db_ = nullptr;
    bool debugLog_ = false;
    bool signedIn_ = false;
    std::string name_ = "Player", id_ = "local-player";
    std::string defaultLeaderboard_;
    std::string screenRequest_;
    // Memory fallback when no database could be opened.
    std::vector<std::pair<std::string, long long>> memScores_;
    std::vector<std::string> memAchievements_;
};

}  // namespace game
