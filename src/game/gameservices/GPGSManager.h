#pragma once
// The game's one client of the game services: sign-in, the score leaderboard and the five score
// achievements. Only the first sign-in request of a process reaches the services.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gameservices/GameServices.h"

namespace game {

class GPGSManager {
  public:
    // Events raised by sign-in results; handlers are added and removed by their owners.
    using Handler = std::function<void()>;
    struct Event {
        std::vector<std::pair<int, Handler>> handlers;
        int add(Handler h);
        void remove(int token);
        void raise() const;
        bool empty() const { return handlers.empty(); }
    };
    static inline Event authenticateFailed;
    static inline Event authenticateSuccess;

    static constexpr std::array<int, 5> SCORE_THRESHOLDS{250, 500, 1000, 2000, 5000};

    static GPGSManager& Instance();
    // The provider behind the manager (the local one in this build). Owned here.
    void setServices(std::unique_ptr<GameServices> services);
    GameServices* services() const { return services_.get(); }

    std::string defaultLeaderBoardID;
    bool mAuthenticating = false;
    bool savedGamesEnabled = false;

    bool Authenticated() const;
    bool Authenticating() const { return mAuthenticating; }
    // The last sign-in of this process failed (the services cannot be asked again until a restart).
    bool signInFailed() const { return signInFailed_; }
    void Authenticate();
    void OnSignInResult(SignInStatus status);
    // Ends the session at the services, so that reports and screens need a new sign-in, which a
    // later Authenticate may start again (a sign-out does not count as a failed request).
    void SignOut();
    void ShowLeaderboardUI();
    void ShowAchievementsUI();
    void PostToLeaderboard(int score);
    void UnlockAchievement(const std::string& achId);
    void ScoreAchievements(int score);
    // The achievement id of a threshold, from the settings "services.achievement.<points>".
    static std::string achievementIdFor(int threshold);

    // Back to a fresh process (tests).
    void reset();

  private:
    std::unique_ptr<GameServices> services_;
    bool signInFailed_ = false;
};

}  // namespace game
