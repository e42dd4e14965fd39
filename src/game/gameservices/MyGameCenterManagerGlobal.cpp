#include "game/gameservices/MyGameCenterManagerGlobal.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "game/gameservices/GPGSManager.h"
#include "game/save/SecureSaveGameManager.h"

namespace game {

void MyGameCenterManagerGlobal::Authenticate() {
    GPGSManager::Instance().Authenticate();
}
bool MyGameCenterManagerGlobal::IsSignedIn() {
    return GPGSManager::Instance().Authenticated();
}
void MyGameCenterManagerGlobal::SignOut() {
    GPGSManager::Instance().SignOut();
}
void MyGameCenterManagerGlobal::postScore(int score) {
    GPGSManager::Instance().PostToLeaderboard(score);
}
void MyGameCenterManagerGlobal::scoreAchievements(int score) {
    GPGSManager::Instance().ScoreAchievements(score);
}
void MyGameCenterManagerGlobal::showLeaderBoard() {
    GPGSManager::Instance().ShowLeaderboardUI();
}
void MyGameCenterManagerGlobal::showAchievements() {
    GPGSManager::Instance().ShowAchievementsUI();
}

void MyGameCenterManagerGlobal::start() {
    engine::Engine::get().dontDestroyOnLoad(gameObject());
}

void MyGameCenterManagerGlobal::onEnable() {
    successToken_ = GPGSManager::authenticateSuccess.add([this] { authenticationSucceededEvent(); });
    failToken_ = GPGSManager::authenticateFailed.add([this] { authenticationFailedEvent(); });
}

void MyGameCenterManagerGlobal::onDisable() {
    GPGSManager::authenticateSuccess.remove(successToken_);
    GPGSManager::authenticateFailed.remove(failToken_);
}

void MyGameCenterManagerGlobal::authenticationSucceededEvent() {
    spdlog::info("--------authenticationSucceededEvent--------- ");
    SecureSaveGameManager::saveWillAuthGoogle(true);
}

void MyGameCenterManagerGlobal::authenticationFailedEvent() {
    spdlog::info("--------authenticationFailedEvent--------- ");
    SecureSaveGameManager::saveWillAuthGoogle(false);
}

}  // namespace game
