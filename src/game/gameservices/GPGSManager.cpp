/*
 * Passes sign-in, scores and achievements of the game on to a replaceable services provider.
 * Authenticate starts a sign-in, and its result comes back through OnSignInResult, which raises
 * one of two events that other code can listen to. The methods that report or show something first
 * ask Authenticated and do nothing without a provider or a session. mAuthenticating stays set
 * after a result, so it also marks that the one request has been spent.
 */
#include "game/gameservices/GPGSManager.h"

#include <spdlog/spdlog.h>

#include "engine/core/Settings.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/race/RaceReplay.h"  // each score keeps its race's replay

namespace game {

// Tokens start at 1 and come from one counter shared by every Event, so a token of one event never
// matches a handler in another.
int GPGSManager::Event::add(Handler h) {
    static int next = 0;
    handlers.emplace_back(++next, std::move(h));
    return next;
}

void GPGSManager::Event::remove(int token) {
    std::erase_if(handlers, [token](const auto& p) { return p.first == token; });
}

void GPGSManager::Event::raise() const {
    // Handlers added during this pass wait for the next raise, and those removed during it still
    // run in this one.
    const auto copy = handlers;  // a handler may remove itself
    for (const auto& [token, h] : copy) h();
}

GPGSManager& GPGSManager::Instance() {
    static GPGSManager sInstance;
    return sInstance;
}

void GPGSManager::setServices(std::unique_ptr<GameServices> services) {
    services_ = std::move(services);
}

bool GPGSManager::Authenticated() const {
    return services_ && services_->isSignedIn();
}

void GPGSManager::Authenticate() {
    spdlog::info("*******************************  TRY Authenticate()  ***********************************");
    if (Authenticated() || mAuthenticating) {
        spdlog::warn("Ignoring repeated call to Authenticate().");
        return;
    }
    if (!services_) {
        spdlog::warn("game services: no provider; sign-in skipped");
        return;
    }
    // An id set beforehand wins over the setting, since only an empty one is filled in.
    if (defaultLeaderBoardID.empty())
        defaultLeaderBoardID =
            engine::Settings::instance().getString("services.leaderboardId", "score_leaderboard");
    services_->enableDebugLog(true);
    services_->setDefaultLeaderboard(defaultLeaderBoardID);
    // Set before signIn because the provider may call back before it returns, as the local one
    // does.
    mAuthenticating = true;
    services_->signIn([this](SignInStatus s) { OnSignInResult(s); });
}

void GPGSManager::OnSignInResult(SignInStatus status) {
    signInFailed_ = status != SignInStatus::Success;
    if (status != SignInStatus::Success) {
        spdlog::info("**** Failed to authenticate with {}", toString(status));
        if (!authenticateFailed.empty()) authenticateFailed.raise();
        return;
    }
    spdlog::info("**** Authenticated. Hello, {} ({})", services_->userName(), services_->userId());
    if (!authenticateSuccess.empty()) authenticateSuccess.raise();
}

void GPGSManager::SignOut() {
    if (!Authenticated()) return;
    services_->signOut();
    // Lifts the block in Authenticate, so a new sign-in can follow.
    mAuthenticating = false;
    spdlog::info("game services: signed out");
}

void GPGSManager::ShowLeaderboardUI() {
    if (Authenticated()) services_->showLeaderboard();
}

void GPGSManager::ShowAchievementsUI() {
    if (Authenticated()) services_->showAchievements();
}

void GPGSManager::PostToLeaderboard(int score) {
    if (!Authenticated()) return;
    // The local provider keeps each score with the car and level of the race that made it.
    if (auto* local = dynamic_cast<LocalGameServices*>(services_.get()))
        local->setScoreDetails(Globals::selectedCar, toString(GameStateManager::selectedLevel),
                               RaceReplay::keepForScore(score));
    services_->reportScore(defaultLeaderBoardID, score);
}

void GPGSManager::UnlockAchievement(const std::string& achId) {
    if (Authenticated()) services_->reportProgress(achId, 100.0);
}

std::string GPGSManager::achievementIdFor(int threshold) {
    // For 500 the key is "services.achievement.500" and the fallback id is "score_500".
    return engine::Settings::instance().getString("services.achievement." + std::to_string(threshold),
                                                  "score_" + std::to_string(threshold));
}

void GPGSManager::ScoreAchievements(int score) {
    for (int threshold : SCORE_THRESHOLDS) {
        // Stopping here relies on the thresholds being in ascending order: a score of 1200 unlocks
        // 250, 500 and 1000, then ends at 2000.
        if (score < threshold) break;
        UnlockAchievement(achievementIdFor(threshold));
    }
}

void GPGSManager::reset() {
    mAuthenticating = false;
    signInFailed_ = false;
    defaultLeaderBoardID.clear();
    services_.reset();
}

}  // namespace game
