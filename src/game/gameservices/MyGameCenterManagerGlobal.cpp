/*
 * Passes calls from the menus and the race on to the GPGSManager singleton, and tells the player
 * how a requested sign-in went. A button sets the shared flag playerAsked_ and starts the sign-in;
 * the outcome returns through GPGSManager's two events, heard between onEnable and onDisable. Both
 * handlers save the outcome, then read and clear the flag, so a sign-in that no button asked for
 * ends without a notice.
 */
#include "game/gameservices/MyGameCenterManagerGlobal.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Notice.h"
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
    engine::Notice::show(engine::Localization::get("notice_signed_out"));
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

namespace {

void tellSignedIn() {
    std::string text = engine::Localization::get("notice_signed_in");
    // Without a provider the name is empty, and the notice is still shown.
    const std::string name =
        GPGSManager::Instance().services() ? GPGSManager::Instance().services()->userName() : "";
    // The first "%1" gives way to the name: "Hello %1" with "Player" becomes "Hello Player". A
    // text without the mark is shown as it is.
    if (const auto p = text.find("%1"); p != std::string::npos) text.replace(p, 2, name);
    engine::Notice::show(text);
}

}  // namespace

bool MyGameCenterManagerGlobal::signInFromButton(bool sayWhenSignedIn) {
    GPGSManager& g = GPGSManager::Instance();
    if (IsSignedIn()) {
        if (sayWhenSignedIn) tellSignedIn();
        return true;
    }
    // Two cases land here, told apart by signInFailed(): an earlier sign-in failed, or one is
    // still running. Neither sets playerAsked_.
    if (g.Authenticating()) {
        Authenticate();  // logs that the repeated request is ignored
        engine::Notice::show(
            engine::Localization::get(g.signInFailed() ? "notice_signin_failed" : "notice_signing_in"),
            g.signInFailed() ? engine::Localization::get("notice_signin_restart") : std::string());
        return false;
    }
    // Set before the call, because an outcome that arrives during Authenticate() must already find
    // the flag.
    playerAsked_ = true;
    Authenticate();  // the outcome's notice comes from the sign-in events
    // True only if the sign-in finished within the call; one still running gives false.
    return IsSignedIn();
}

void MyGameCenterManagerGlobal::start() {
    engine::Engine::get().dontDestroyOnLoad(gameObject());
}

void MyGameCenterManagerGlobal::onEnable() {
    // The lambdas hold a bare this, so the tokens are kept for onDisable to take them out again.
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
    // Reading and clearing in one step gives one notice per request and leaves a later automatic
    // sign-in silent.
    if (std::exchange(playerAsked_, false)) tellSignedIn();
}

void MyGameCenterManagerGlobal::authenticationFailedEvent() {
    spdlog::info("--------authenticationFailedEvent--------- ");
    SecureSaveGameManager::saveWillAuthGoogle(false);
    if (std::exchange(playerAsked_, false))
        engine::Notice::show(engine::Localization::get("notice_signin_failed"),
                             engine::Localization::get("notice_signin_restart"));
}

}  // namespace game
