// HUDManager, second part: the end of a run (the continue offer, the rewarded videos, the game-over
// screen that pays the coins) and the ways out of the race.

#include <algorithm>
#include <iterator>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdOrganizer.h"
#include "game/ads/MyVideoAdManager.h"
#include "game/gameservices/MyGameCenterManagerGlobal.h"
#include "game/gameservices/ServiceScreens.h"
#include "game/race/DailyRun.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/race/HUDManager.h"
#include "game/race/LocalizeAtlas.h"
#include "game/race/RaceReplay.h"  // the player's decisions, recorded or replayed
#include "game/save/Counters.h"    // cash that does not wrap
#include "game/save/SaveGameManager.h"
#include "game/save/SaveHelper.h"  // the pay of a run reaches the disk in one write
#include "game/save/SecureSaveGameManager.h"
#include "game/sound/SoundManager.h"

namespace game {

using GSM = GameStateManager;
using engine::GameObject;
using engine::HandlerArg;

namespace {

void show(GameObject* obj, bool on) {
    if (obj) obj->setActive(on);
}

// The UI is laid out 768 units high; its width follows the screen's shape.
float screenWidthInUiUnits() {
    const int h = engine::Screen::height();
    return h > 0 ? static_cast<float>(engine::Screen::width()) * engine::UIRoot::UI_HEIGHT /
                       static_cast<float>(h)
                 : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// End of a run

void HUDManager::checkEndOfRun() {
    if (GSM::carState != CarState::CRASHED) return;
    // Whether a video is there is the outside world's answer: a replay gets the recorded one.
    if (!RaceReplay::answer(ReplayEvent::VIDEO_AVAILABLE, MyVideoAdManager::IsVideoAvailable()) ||
        dailyContinuedOnce) {
        GSM::gameState = GameState::FINISHED;
        show(pauseButton, false);
        exitButtonReady = false;
        startRoutine(waitAndOver());
        return;
    }
    dailyContinuedOnce = true;
    GSM::gameState = GameState::FINISHED;
    show(panelHUD, false);
    show(panelDailyContinue, true);
    // The fader darkens with the panel's move, so the crash stays in clear view until then.
    fadeBlackInAfter(0.5f, 0.35f);
    soundManager->fadeOutAllSounds(0.35f);
    continueTweenPanel_ = panelDailyContinue;
    moveVertical(panelDailyContinue, 15.0f, 0.35f, 0.5f, false, "afterDailyContinueAnim");
}

engine::Routine HUDManager::waitAndOver() {
    co_await engine::waitSeconds(0.9);
    playGameOverScreen();
}

void HUDManager::afterDailyContinueAnim() {
    continueTweenPanel_ = nullptr;
    pause(false);
    closeDialogCallback = "dailyContinueRejected";
}

void HUDManager::hideContinuePanel() {
    // An answer given while the panel is still moving in: its arrival must not freeze the game
    // or arm the Back key for an offer that is already settled.
    if (continueTweenPanel_) engine::Tweens::killAll(continueTweenPanel_);
    continueTweenPanel_ = nullptr;
    show(panelDailyContinue, false);
}

void HUDManager::watchVideoContinuePressed() {
    if (!RaceReplay::decide(ReplayEvent::WATCH_VIDEO_CONTINUE)) return;
    shouldRewardContinue = true;
    // A replay shows no video: the one watched is a decision it replays as it came.
    if (!RaceReplay::playing()) MyVideoAdManager::DisplayVideo();
    AdOrganizer::adTimer = 0;
}

void HUDManager::dailyContinueRejected() {
    if (!RaceReplay::decide(ReplayEvent::CONTINUE_REJECTED)) return;
    shouldRewardContinue = false;
    show(panelHUD, false);
    hideContinuePanel();
    engine::Time::setTimeScale(1.0f);
    GSM::gameState = GameState::FINISHED;
    playGameOverScreen();
    closeDialogCallback.clear();
}

void HUDManager::DidCompleteRewardedVideoEvent() {
    if (!RaceReplay::decide(ReplayEvent::VIDEO_COMPLETED)) return;
    if (shouldRewardContinue) {
        dailyContinueAccepted();
        return;
    }
    displayRewardDialog(VIDEO_REWARD);
    {
        // The dialog says "coins": they go to the balance the garage spends and to the lifetime
        // total-money counter as well, in one durable write on every migration path (the older
        // players' key is not written at once otherwise).
        SaveHelper::Batch batch;
        Globals::totalCoins = saturatingAdd(Globals::totalCoins, VIDEO_REWARD);
        SecureSaveGameManager::saveTotalCoins(Globals::totalCoins, true);
        SaveGameManager::increaseTotalMoney(VIDEO_REWARD);
    }
    // The money label shows the cash the player now has, the figure the garage shows.
    scratch_.clear();
    fmt::format_to(std::back_inserter(scratch_), "{}", Globals::totalCoins);
    labelTopRightMoney->setText(scratch_);
    show(panelTopRightMoney, true);
    // The video panel slides away by 800, the width of the phone screens it was laid out for, or
    // by the whole width of a wider screen, so that neither of its buttons stays half on it. Once
    // away it stays there when a second video pays.
    const float away = vungleHomeX_ - std::max(800.0f, screenWidthInUiUnits());
    if (restingX(panelVungle) != away) slideHorizontal(panelVungle, away - restingX(panelVungle));
}

void HUDManager::dailyContinueAccepted() {
    shouldRewardContinue = false;
    AdOrganizer::adTimer = 0;
    GSM::gameState = GameState::CONTINUE;
    fadeBlackOut(0.35f);
    startRoutine(CountDownAfterPause(false));
    hideContinuePanel();
    closeDialogCallback.clear();
}

void HUDManager::playGameOverScreen() {
    // The count, the coins, the total money, the best score and the run's records reach the disk
    // in one write: a kill leaves the run wholly paid or not at all. The best score is kept here rather than
    // when the panel has arrived, so leaving the screen at once no longer loses it.
    SaveHelper::Batch batch;
    SaveGameManager::incrementTimesPlayed();
    show(panelGameOver, true);
    show(watchAndShareButton, false);
    fadeBlackIn(0.35f);
    finalizedScore = roundHalfToEven(curScore);
    scratch_.clear();
    fmt::format_to(std::back_inserter(scratch_), "{}", finalizedScore);
    labelFinalScore->setText(scratch_);
    labelCoinsEarned->setText(scratch_);
    Globals::totalCoins = saturatingAdd(Globals::totalCoins, finalizedScore);
    SecureSaveGameManager::saveTotalCoins(Globals::totalCoins, true);
    SaveGameManager::increaseTotalMoney(finalizedScore);
    saveBestScore();
    recordResults();
    soundManager->fadeOutAllSounds(0.35f);
    moveVertical(panelGameOver, 20.0f, 0.35f, 0.0f, true, "setNewScore");
    show(panelHUD, false);
}

void HUDManager::setNewScore() {
    // A replayed race posts nothing: its score was posted when it was driven.
    if (!RaceReplay::playing() && MyGameCenterManagerGlobal::IsSignedIn()) {
        MyGameCenterManagerGlobal::postScore(finalizedScore);
        MyGameCenterManagerGlobal::scoreAchievements(finalizedScore);
    }
    pause(false);
    saveBestScore();  // written with the pay already; a best score equal to the run's is not rewritten
}

void HUDManager::saveBestScore() {
    if (SaveGameManager::getBestSprintScoreNormal() < static_cast<float>(finalizedScore))
        SaveGameManager::saveBestSprintScoreNormal(static_cast<float>(finalizedScore));
}

void HUDManager::displayRewardDialog(int reward) {
    setModalLevel(MODAL_LEVEL_2);
    blackFaderBlocker->setEnabled(true);
    show(panelVungleReward, true);
    labelVungleSuccess->setText(LocalizeAtlas::getRewardLabel(reward));
    closeDialogCallback = "vungleRewardBackPressed";
}

void HUDManager::vungleRewardBackPressed() {
    setModalLevel(MODAL_LEVEL_1);
    show(panelVungleReward, false);
    closeDialogCallback.clear();
}

void HUDManager::watchVideoPressed() {
    vungleButtonAfterGame->isEnabled = false;
    labelVungleButton->setText(LocalizeAtlas::getWaitingLabel());
    MyVideoAdManager::DisplayVideo();
    AdOrganizer::adTimer = 0;
}

void HUDManager::watchVideo500Pressed() {
    button500AfterGame->isEnabled = false;
    MyVideoAdManager::DisplayVideo();
    AdOrganizer::adTimer = 0;
}

// ---------------------------------------------------------------------------------------------
// Leaving the race

void HUDManager::restartPressed() {
    engine::Time::setTimeScale(1.0f);
    GSM::menuToLoad = "restart";
    engine::Engine::get().loadScene("menu_loader");
}

void HUDManager::mainMenuPressed() {
    DailyRun::leave();  // the lent car and level go back
    engine::Time::setTimeScale(1.0f);
    engine::Screen::setKeepScreenOn(false);
    auto& eng = engine::Engine::get();
    if (!eng.hasScene("menu")) {
        // The menu is not part of this build yet: race again instead of stopping the game.
        spdlog::info("HUDManager: no \"menu\" scene; restarting the race instead");
        GSM::menuToLoad = "restart";
    } else {
        GSM::menuToLoad = "menu";
    }
    eng.loadScene("menu_loader");
}

void HUDManager::watchReplayPressed() {
    // The race on screen was written when its results came; a replay's results play the same
    // race again.
    ReplayData data;
    std::string reason;
    const std::filesystem::path file = RaceReplay::lastReplayFile();
    if (file.empty() || !RaceReplay::load(file, data, reason)) {
        spdlog::warn("replay: cannot play {}: {}", file.string(), reason);
        return;
    }
    const std::string scene = RaceReplay::sceneFor(data);
    RaceReplay::startPlaying(std::move(data));
    engine::Time::setTimeScale(1.0f);
    engine::Engine::get().loadScene(scene);
}

// Not signed in: the keys sign in first (a notice tells how that went), then open their screen.
void HUDManager::ggsLeaderboardsPressed() {
    if (MyGameCenterManagerGlobal::signInFromButton()) MyGameCenterManagerGlobal::showLeaderBoard();
}

void HUDManager::ggsAchievementsPressed() {
    if (MyGameCenterManagerGlobal::signInFromButton()) MyGameCenterManagerGlobal::showAchievements();
}

void HUDManager::serviceScreenBackPressed() {
    if (serviceScreens) serviceScreens->backPressed();
}

std::array<HUDManager::NamedPanel, HUDManager::DUMPED_PANELS> HUDManager::dumpedPanels() const {
    return {{{"PanelHUD", &panelHUD},
             {"Panel_Buttons", &panelButtons},
             {"Panel_Options", &panelOptions},
             {"Panel_GameOver", &panelGameOver},
             {"Panel_Daily_Continue", &panelDailyContinue},
             {"Panel_Vungle_Reward", &panelVungleReward},
             {"Panel_HUD_Left", &panelHUDLeft},
             {"Panel_HUD_Right", &panelHUDRight},
             {"Panel_AnalogSteer", &panelAnalogSteer},
             {"Panel_DigitalSteer", &panelDigitalSteer},
             {"Panel_WheelSteer", &panelWheelSteer},
             {"Panel_DigitalGasBrake", &panelDigitalGasBrake},
             {"Panel_DigitalSteerAutoAcc", &panelDigitalSteerAutoAcc},
             {"Button_BrakeForAutoAccAnalog", &buttonBrakeForAutoAccAnalog},
             {"Button_BrakeForAutoAccDigital", &buttonBrakeForAutoAccDigital},
             {"Pause_Button", &pauseButton},
             {"Panel_Tutorial_Speed", &panelTutorialSpeed}}};
}

}  // namespace game
