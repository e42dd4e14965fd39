/*
 * Runs the race's on-screen side: score and speed texts, near-miss pop-ups, steering layouts,
 * countdowns, pause and options. awake registers the handlers by name, which is how buttons,
 * tweens and the Back key reach them; start then checks the widgets and begins the countdown. A
 * pause slides the buttons panel in and almost stops game time when the slide arrives; moveOut
 * undoes this through a countdown in real time. The fields paused, curMenu, resumeCounting_ and
 * the shared game state tell which of these steps is under way, so they must change together.
 */
#include "game/race/HUDManager.h"

#include "game/menu/MenuFocus.h"
#include "game/services/GeneralUtils.h"

#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/ads/MyVideoAdManager.h"
#include "game/gameservices/ServiceScreens.h"
#include "game/input/Controls.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/race/HUDManagerNoUI.h"  // the saved-text to mode rules, shared
#include "game/race/LocalizeAtlas.h"
#include "game/race/RaceReplay.h"  // the player's decisions, recorded or replayed
#include "game/save/SaveGameManager.h"
#include "game/sound/SoundManager.h"
#include "game/vehicle/CarMover.h"

namespace game {

using GSM = GameStateManager;
using engine::GameObject;
using engine::HandlerArg;
using engine::HandlerParam;

namespace {

// The fader's tweens replace each other: a fade-in started during a fade-out wins.
constexpr int FADER_CHANNEL = 7;

// Accepts null because some panels are not on setUpWidgets's required list and may be absent from
// a scene.
void show(GameObject* obj, bool on) {
    if (obj) obj->setActive(on);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

void HUDManager::awake() {
    // Room is set aside once, so that writing the score several times a second or opening a dialog
    // doesn't allocate. The longest dialog name assigned in this code, "serviceScreenBackPressed",
    // has 24 characters and fits.
    scratch_.reserve(32);
    backHandler_.reserve(32);
    closeDialogCallback.reserve(32);
    // A handler name is a contract with whoever calls it by text: moveIn's slide ends by calling
    // "pause", and closeDialogCallback holds such a name for the Back key. Renaming one here
    // without its callers breaks them at run time, not at build time.
    auto onBool = [this](std::string name, void (HUDManager::*fn)(bool)) {
        registerHandler(std::move(name), HandlerParam::Bool,
                        [this, fn](const HandlerArg& a) { (this->*fn)(a.b); });
    };
    auto onNone = [this](std::string name, void (HUDManager::*fn)()) {
        registerHandler(std::move(name), [this, fn] { (this->*fn)(); });
    };
    onBool("gasPressed", &HUDManager::gasPressed);
    onBool("brakePressed", &HUDManager::brakePressed);
    onBool("leftPressed", &HUDManager::leftPressed);
    onBool("rightPressed", &HUDManager::rightPressed);
    onBool("selektorPressed", &HUDManager::selektorPressed);
    onBool("pause", &HUDManager::pause);
    // The system taking the game away, as a replay makes it happen again.
    onBool("applicationPaused", &HUDManager::onApplicationPause);
    onNone("brakeHelperPressed", &HUDManager::brakeHelperPressed);
    onNone("gasHelperPressed", &HUDManager::gasHelperPressed);
    onNone("autoAccHelperPressed", &HUDManager::autoAccHelperPressed);
    onNone("accelerationTypePressed", &HUDManager::accelerationTypePressed);
    onNone("steeringTypePressed", &HUDManager::steeringTypePressed);
    onNone("pausePressed", &HUDManager::pausePressed);
    onNone("optionsPressed", &HUDManager::optionsPressed);
    onNone("optionsOKPressed", &HUDManager::optionsOKPressed);
    onNone("restartPressed", &HUDManager::restartPressed);
    onNone("mainMenuPressed", &HUDManager::mainMenuPressed);
    onNone("ggsLeaderboardsPressed", &HUDManager::ggsLeaderboardsPressed);
    onNone("ggsAchievementsPressed", &HUDManager::ggsAchievementsPressed);
    onNone("serviceScreenBackPressed", &HUDManager::serviceScreenBackPressed);
    onNone("watchVideoContinuePressed", &HUDManager::watchVideoContinuePressed);
    onNone("dailyContinueRejected", &HUDManager::dailyContinueRejected);
    onNone("watchVideoPressed", &HUDManager::watchVideoPressed);
    onNone("watchVideo500Pressed", &HUDManager::watchVideo500Pressed);
    onNone("vungleRewardBackPressed", &HUDManager::vungleRewardBackPressed);
    onNone("shareScreenPressed", &HUDManager::shareScreenPressed);
    onNone("downloadLumoPressed", &HUDManager::downloadLumoPressed);
    onNone("watchReplayPressed", &HUDManager::watchReplayPressed);
    onNone("fadeOutBlackComplete", &HUDManager::fadeOutBlackComplete);
    onNone("afterDailyContinueAnim", &HUDManager::afterDailyContinueAnim);
    onNone("setNewScore", &HUDManager::setNewScore);
    onNone("DidCompleteRewardedVideoEvent", &HUDManager::DidCompleteRewardedVideoEvent);
    // Only the passed car's position comes with the call; the speed is the one read in the last
    // fixed step.
    registerHandler("playWow", HandlerParam::Float,
                    [this](const HandlerArg& a) { playWow(static_cast<float>(a.f), speed); });
    registerHandler("fadeBlackUpdate", HandlerParam::Float,
                    [this](const HandlerArg& a) { fadeBlackUpdate(static_cast<float>(a.f)); });
    registerHandler("setModalLevel", HandlerParam::Float,
                    [this](const HandlerArg& a) { setModalLevel(static_cast<float>(a.f)); });
}

void HUDManager::onEnable() {
    // A token of 0 means not subscribed. The check keeps a repeated enable from subscribing twice,
    // which would run the reward handler twice for one video.
    if (!videoToken_)
        videoToken_ = MyVideoAdManager::subscribeVideoCompleted([this] { DidCompleteRewardedVideoEvent(); });
}

void HUDManager::onDisable() {
    if (videoToken_) MyVideoAdManager::unsubscribeVideoCompleted(videoToken_);
    videoToken_ = 0;
}

// The order matters. The widgets are checked before anything touches them, and the car is found
// before the steering layout is chosen, because SwitchSteeringPanelTo releases the pedals through
// carMover. The brake reminder comes after the layout, since it picks its panel by the
// acceleration mode.
void HUDManager::start() {
    auto& eng = engine::Engine::get();
    // 1. Partners and widgets; the screen stays awake through a race.
    GameObject* sm = eng.activeScene().findIncludingInactive("SoundManager");
    // Found even when inactive, and required: the pause and resume paths below use soundManager
    // without a null check.
    if (!sm || !(soundManager = sm->getComponent<SoundManager>()))
        throw engine::FatalError("HUDManager: no \"SoundManager\" with a SoundManager in the scene");
    setUpWidgets();
    engine::Screen::setKeepScreenOn(true);
    // 2. The player's car.
    GameObject* body = eng.findWithTag("body");
    if (!body || !(carMover = body->getComponent<CarMover>()))
        throw engine::FatalError("HUDManager: no car body with a CarMover");
    // 3. The menu's music, if it came along.
    if (GameObject* music = eng.find("MenuMusic")) soundManager->fadeoutAndDestroy(music, 1.0f);
    // 4. Horn and headlight flash.
    GSM::hornEnabled = true;
    show(buttonSelektor, true);
    // 5. A clean run. A dialog's handler name never outlives the scene that opened it.
    show(panelTutorialSpeed, false);
    show(panelVungleReward, false);
    curScore = 0;
    paused = false;
    exitButtonReady = true;
    closeDialogCallback.clear();
    for (std::size_t i = 0; i < wowTransforms.size(); ++i) wowTransforms[i]->localPosition.x = WOW_PARK_X;
    resetNearMissStreak();
    // 6. Countdown.
    startRoutine(CountDown());
    // 7. Every race starts with tilt steering and the saved acceleration mode.
    // The saved mode is the data folder's: a replay starts with the one its race started with.
    const bool autoAcc =
        RaceReplay::answer(ReplayEvent::AUTO_ACCELERATION,
                           HUDManagerNoUI::accelerationModeFromSave(SaveGameManager::getAccelerationMode()) ==
                               AccelerationMode::AUTO);
    SwitchSteeringPanelTo(ControllerMode::ANALOG,
                          autoAcc ? AccelerationMode::AUTO : AccelerationMode::MANUAL);
    // 8. Brake reminder.
    showBrakeReminder();
    // 9. Panels that open later.
    for (GameObject* p :
         {panelDailyContinue, panelGameOver, panelOptions, panelButtons, panelHUDLeft, panelHUDRight})
        show(p, false);
}

// Turns a widget missing from the scene into an error at the start of the race, not a null access
// later on. It also notes the panels' home positions, so it has to run before the first slide.
void HUDManager::setUpWidgets() {
    // A broken build stops here, naming the object the builder did not hand in.
    const std::pair<std::string_view, const void*> required[] = {
        {"OptionsSliderManager", optionsSliderManager},
        {"Label_Top_Right_Money", labelTopRightMoney},
        {"Panel_Top_Right_Money", panelTopRightMoney},
        {"Button_Selektor", buttonSelektor},
        {"Label_Vungle_Button", labelVungleButton},
        {"Vungle_Button_AfterGame", vungleButtonAfterGame},
        {"500_Button_AfterGame", button500AfterGame},
        {"Label_Vungle_Success", labelVungleSuccess},
        {"Panel_Vungle_Reward", panelVungleReward},
        {"Panel_Vungle", panelVungle},
        {"Pause_Button", pauseButton},
        {"Button_BrakeForAutoAccAnalog", buttonBrakeForAutoAccAnalog},
        {"Button_BrakeForAutoAccDigital", buttonBrakeForAutoAccDigital},
        {"Panel_AnalogSteer", panelAnalogSteer},
        {"Panel_DigitalSteer", panelDigitalSteer},
        {"Panel_DigitalGasBrake", panelDigitalGasBrake},
        {"Panel_DigitalSteerAutoAcc", panelDigitalSteerAutoAcc},
        {"Panel_WheelSteer", panelWheelSteer},
        {"Panel_HUD_Left", panelHUDLeft},
        {"Panel_HUD_Right", panelHUDRight},
        {"Panel_Tutorial_Speed", panelTutorialSpeed},
        {"Panel_Buttons", panelButtons},
        {"Panel_Options", panelOptions},
        {"Panel_GameOver", panelGameOver},
        {"PanelHUD", panelHUD},
        {"Label_FINAL_SCORE", labelFinalScore},
        {"Label_value_coins_earned", labelCoinsEarned},
        {"Countdown", countdown},
        {"Value_Score", scoreText},
        {"Value_Speed", speedText},
        {"Sprite_Score_Up_1", spriteScoreUp1},
        {"Sprite_Score_Up_2", spriteScoreUp2},
        {"Panel_Cash", panelCash},
        {"Panel_Time_Left", panelTimeLeft},
        {"Value_TimeLeftPlus", valueTimeLeftPlus},
        {"Label_Speed_Up", labelSpeedUp},
        {"Panel_Daily_Continue", panelDailyContinue},
        {"WatchAndShare_Button", watchAndShareButton},
        {"Sprite_Black_Fader", blackFader},
        {"Label_Your_Daily_Bonus", labelYourDailyBonus},
        {"WowText_1", wowTexts[0]},
        {"WowText_2", wowTexts[1]},
        {"WowText_3", wowTexts[2]},
        {"WowText_4", wowTexts[3]},
    };
    for (const auto& [name, widget] : required)
        if (!widget)
            throw engine::FatalError("HUDManager: the scene builder handed in no \"" + std::string(name) +
                                     "\"");
    if (!blackFaderBlocker) throw engine::FatalError("HUDManager: the black fader has no touch blocker");
    for (std::size_t i = 0; i < wowTexts.size(); ++i) wowTransforms[i] = wowTexts[i]->transform();

    for (GameObject* o : {textureDirtyLens, spriteCheckFor500, spriteWhiteThunder}) show(o, false);
    for (GameObject* o : {panelTopRightMoney, valueTimeLeftPlus, labelSpeedUp}) show(o, false);
    // The blocker starts switched off, so the fader doesn't hold back touches at the start of the
    // race.
    blackFaderBlocker->setEnabled(false);
    yellowColorWow = GSM::selectedLevel == Level::DESERT ? glm::vec4(0.8f, 0.51f, 0.0f, 1.0f)
                                                         : glm::vec4(1.0f, 0.78f, 0.0f, 1.0f);
    show(labelYourDailyBonus, false);
    // slideTo and placeAt look panels up in this list. A panel that is missing from it has no
    // remembered destination, and a slide that interrupts another would be measured from wherever
    // the panel happens to be.
    for (std::size_t i = 0; GameObject * p : {panelButtons, panelOptions, panelVungle})
        rests_[i++] = {p, p->transform()->localPosition.x};
    // Kept apart from rests_, whose value moves with each slide: this one stays the position the
    // scene was built with.
    vungleHomeX_ = panelVungle->transform()->localPosition.x;
    // An open service screen takes the Back key; closing it (Back or its button) gives it back.
    if (serviceScreens)
        serviceScreens->onChanged = [](ServiceScreens::Screen open) {
            // Closing clears the name only if it is still the service screen's own. Another dialog
            // may have put its handler there in the meantime, and clearing that would leave the
            // Back key unable to close it.
            if (open != ServiceScreens::Screen::None)
                closeDialogCallback = "serviceScreenBackPressed";
            else if (closeDialogCallback == "serviceScreenBackPressed")
                closeDialogCallback.clear();
        };
    setUpCallout();
}

// The first match wins, so the order is that of the screens on top of each other: an open service
// screen takes the focus from the game-over panel it was opened from. Null means no menu is open.
// That is also so during the resume countdown, when moveOut has already set curMenu to -1.
engine::GameObject* HUDManager::focusScope() const {
    if (serviceScreens && serviceScreens->openPanel()) return serviceScreens->openPanel();
    if (closeDialogCallback == "vungleRewardBackPressed") return panelVungleReward;
    if (GSM::gameState == GameState::FINISHED) return panelGameOver;
    if (closeDialogCallback == "dailyContinueRejected") return panelDailyContinue;
    if (curMenu == 1) return panelOptions;
    if (curMenu == 0) return panelButtons;
    return nullptr;
}

// Called every frame, so the label is touched only when the state changes: 0 for no replay,
// otherwise the viewer's speed. At speed 1 the label shows the word alone.
void HUDManager::showReplayLabel() {
    if (!labelReplay) return;
    const int state = RaceReplay::playing() ? RaceReplay::viewerSpeed() : 0;
    if (state == replayLabelState_) return;
    replayLabelState_ = state;
    show(labelReplay->gameObject(), state != 0);
    if (state == 0) return;
    // The word in the player's language, the speed the same in every one.
    const std::string_view word = engine::Localization::get("label_replay");
    replayText_.assign(word);
    if (state > 1) replayText_.append(" \u00d72");
    labelReplay->setText(replayText_);
}

void HUDManager::updateFocus() {
    if (!menuFocus) return;
    engine::GameObject* scope = focusScope();
    const bool open = scope != nullptr;
    // Nothing is done while the scope stays the same, so the player's place in a menu isn't
    // disturbed each frame.
    if (scope == menuFocus->scope && open == menuFocus->enabled()) return;
    menuFocus->scope = scope;
    if (!open) menuFocus->release();
    menuFocus->setEnabled(open);
    // The same keys drive the car and move through menus, so exactly one side has them: opening a
    // panel takes them from the car, closing it gives them back.
    Controls::drive().setDriving(!open);
}

void HUDManager::update() {
    if (!started()) return;
    updateFocus();
    showReplayLabel();
    // The pop-up rises, once per rendered frame in game time.
    for (std::size_t i = 0; i < wowRises_.size(); ++i)
        if (wowRises_[i].active && wowRises_[i].startedFrame != engine::Time::frameCount())
            stepWow(i, engine::Time::deltaTime());
    stepNearMiss(engine::Time::deltaTime());
    // The Back key, or the pause key (Esc unless the player chose another) while a race is on the
    // road: both close the open dialog, or pause. A replay makes the key happen again.
    const bool back =
        Controls::menu().pressed(MenuMove::Back) || (raceOnTheRoad() && actionPressed(Action::Pause));
    if (!RaceReplay::pressed(ReplayEvent::BACK_KEY, true, back)) return;
    // What the Back key does is the key's doing: the replay makes the key happen again, not them.
    const RaceReplay::Internal byTheKey;
    if (GSM::gameState != GameState::RUNNING && GSM::gameState != GameState::FINISHED) return;
    if (!closeDialogCallback.empty()) {
        // Cleared first: the handler may open another dialog. Copied into a buffer of our own so
        // that neither string gives up its capacity.
        backHandler_.assign(closeDialogCallback);
        closeDialogCallback.clear();
        std::string error;
        if (!engine::Engine::get().callHandler(gameObject(), backHandler_, HandlerArg::none(), error))
            spdlog::warn("HUDManager: Back key: {}", error);
    } else if (GSM::gameState == GameState::FINISHED) {
        mainMenuPressed();
    } else if (exitButtonReady) {
        pausePressed();
        // One press is enough for one change of screen. Further presses do nothing until the pause
        // has settled, the resume countdown has ended or the pause screen is put back, as each of
        // those sets the flag again.
        exitButtonReady = false;
    }
}

void HUDManager::fixedUpdate() {
    if (!carMover) return;
    // The texts are rewritten about seven times a second at most, to keep the digits readable and
    // the layout work low. With fixed steps of 0.02 s the timer passes 0.15 on the eighth step, at
    // 0.16, and the flag is true for that single step.
    canUpdateGUITextsTimer += engine::Time::deltaTime();
    if (canUpdateGUITextsTimer > 0.15f) {
        canUpdateGUITextsTimer = 0;
        canUpdateGUITexts = true;
    } else {
        canUpdateGUITexts = false;
    }
    speed = carMover->getSpeed();
    if (GSM::gameState == GameState::RUNNING) {
        // A crashed car's time and speed are left out of the results, although the run itself is
        // still checked for its end.
        if (GSM::carState != CarState::CRASHED) results.track(speed, engine::Time::deltaTime());
        checkEndOfRun();
        // Remembered for playWow, which compares the passed car's position with it to choose the
        // side of the pop-up.
        carPosX = carMover->getPosX();
    }
    if (canUpdateGUITexts) {
        formatScore(curScore, scratch_);
        scoreText->setText(scratch_);
        formatSpeed(speed, scratch_);
        speedText->setText(scratch_);
    }
}

// Handles both directions. Leaving a race that isn't paused brings the pause screen up at once,
// without a slide that could not play. Leaving during the resume countdown puts that screen back.
// Coming back does not resume the race: it stays paused until the player asks.
void HUDManager::onApplicationPause(bool isPaused) {
    if (!started()) return;
    if (!RaceReplay::decide(ReplayEvent::APPLICATION_PAUSE, isPaused)) return;
    // Any race on the road, not only a running one: a start countdown left alone would start the
    // race without the player, and a resume countdown would resume it.
    if (raceOnTheRoad() && !paused) {
        if (isPaused) moveInFast();
        soundManager->stopAllSounds();
        soundManager->stopMusic();
    } else if (isPaused && raceOnTheRoad() && resumeCounting_) {
        reopenPauseScreen();
        soundManager->stopAllSounds();
        soundManager->stopMusic();
    }
    engine::Screen::setKeepScreenOn(!isPaused);
}

// True from the start countdown to the end of the run. MAIN_MENU and FINISHED are out, which keeps
// the pause screen from opening over the game-over panel.
bool HUDManager::raceOnTheRoad() {
    return GSM::gameState == GameState::STARTING || GSM::gameState == GameState::RUNNING ||
           GSM::gameState == GameState::CONTINUE;
}

// ---------------------------------------------------------------------------------------------
// Set-up and steering layouts

void HUDManager::setupHUDForGameMode() {
    for (GameObject* o : {spriteScoreUp1, spriteScoreUp2, panelTimeLeft, panelCash}) show(o, false);
}

// Hides every layout first and then shows the ones that fit, so no earlier layout has to be known
// and calling it again with the same modes is harmless. Tilt with automatic acceleration shows no
// steering panel, just its brake button. Touch and wheel share the other brake button in automatic
// mode and the gas and brake panel in manual mode.
void HUDManager::SwitchSteeringPanelTo(ControllerMode mode, AccelerationMode acc) {
    for (GameObject* p : {panelAnalogSteer, panelDigitalSteer, panelDigitalGasBrake, panelDigitalSteerAutoAcc,
                          panelWheelSteer})
        show(p, false);
    GSM::controllerMode = mode;
    const bool manual = acc == AccelerationMode::MANUAL;
    switch (mode) {
        case ControllerMode::ANALOG:
            if (manual) show(panelAnalogSteer, true);
            break;
        case ControllerMode::DIGITAL:
            if (manual) {
                show(panelDigitalSteer, true);
                show(panelDigitalGasBrake, true);
            } else {
                show(panelDigitalSteerAutoAcc, true);
            }
            break;
        case ControllerMode::WHEEL:
            show(panelWheelSteer, true);
            if (manual) show(panelDigitalGasBrake, true);
            break;
    }
    if (manual) {
        show(buttonBrakeForAutoAccAnalog, false);
        show(buttonBrakeForAutoAccDigital, false);
        GSM::accelerationMode = AccelerationMode::MANUAL;
        // The gas button may have been held when its panel was hidden, and its release might then
        // not arrive.
        gasPressed(false);
    } else {
        GSM::accelerationMode = AccelerationMode::AUTO;
        const bool analog = mode == ControllerMode::ANALOG;
        show(buttonBrakeForAutoAccAnalog, analog);
        show(buttonBrakeForAutoAccDigital, !analog);
    }
    // Lets go of the brake for the same reason. A release is not counted in timesBrakePressed, so
    // switching layouts doesn't silence the brake reminder.
    brakePressed(false);
    // The options' buttons name what is chosen now, as it is saved.
    if (labelSteeringMode) labelSteeringMode->setText(steeringSaveName(mode));
    if (labelAccelerationMode) labelAccelerationMode->setText(manual ? "MANUAL" : "AUTO");
}

std::string_view HUDManager::steeringSaveName(ControllerMode mode) {
    return game::steeringSaveName(mode);
}

// Changes only the running mode. It is written to the save when moveOut leaves the options.
void HUDManager::accelerationTypePressed() {
    if (!RaceReplay::decide(ReplayEvent::ACCELERATION_TYPE)) return;
    SwitchSteeringPanelTo(GSM::controllerMode, GSM::accelerationMode == AccelerationMode::MANUAL
                                                   ? AccelerationMode::AUTO
                                                   : AccelerationMode::MANUAL);
}

// Steps round the three methods, in saved names TILT, TOUCH, WHEEL and back to TILT, and keeps the
// acceleration mode.
void HUDManager::steeringTypePressed() {
    if (!RaceReplay::decide(ReplayEvent::STEERING_TYPE)) return;
    ControllerMode next = ControllerMode::ANALOG;
    switch (GSM::controllerMode) {
        case ControllerMode::ANALOG:
            next = ControllerMode::DIGITAL;
            break;
        case ControllerMode::DIGITAL:
            next = ControllerMode::WHEEL;
            break;
        case ControllerMode::WHEEL:
            next = ControllerMode::ANALOG;
            break;
    }
    SwitchSteeringPanelTo(next, GSM::accelerationMode);
}

// ---------------------------------------------------------------------------------------------
// Slides and the fader

float HUDManager::restingX(const GameObject* panel) const {
    for (const Rest& r : rests_)
        if (r.panel == panel) return r.x;
    return panel->transform()->localPosition.x;
}

// The destination is stored as the panel's rest before the slide begins, so the next relative
// slide is measured from where this one was going. Say a panel at 0 is sent by +100 and stopped at
// 40: a slide of -100 then ends at 0, not at -60. Real time is needed because the pause menus move
// while game time almost stands still.
engine::Tween& HUDManager::slideTo(GameObject* panel, float x, float time) {
    for (Rest& r : rests_)
        if (r.panel == panel) r.x = x;
    glm::vec3 target = panel->transform()->localPosition;
    target.x = x;
    // A new slide of the panel replaces the one under way (the move channel), completion and all.
    return engine::Tweens::moveTo(panel, target, time).ease(engine::Ease::InQuad).realTime();
}

// The slide under way is killed first, since it would otherwise go on moving the panel away from
// x. The rest is updated as well, so later slides start from here.
void HUDManager::placeAt(GameObject* panel, float x) {
    engine::Tweens::killChannel(panel, engine::Tween::MOVE_CHANNEL);
    for (Rest& r : rests_)
        if (r.panel == panel) r.x = x;
    panel->transform()->localPosition.x = x;
}

void HUDManager::slideHorizontal(GameObject* panel, float amount) {
    slideTo(panel, restingX(panel) + amount, 0.3f);
}

// The handler runs when the slide arrives. If another slide replaces this one, it does not run, so
// whatever depends on it must be done by the code that replaces it, as optionsPressed does through
// settlePause.
engine::TweenHandle HUDManager::slideHorizontal(GameObject* panel, float amount, float time,
                                                std::string_view completeHandler, bool completeArg) {
    return slideTo(panel, restingX(panel) + amount, time)
        .onComplete(gameObject(), completeHandler, HandlerArg::ofBool(completeArg));
}

// The x of the target is the panel's x at the time of the call, before the delay. Unlike the
// horizontal slides, this runs in game time and leaves the stored rests alone.
void HUDManager::moveVertical(GameObject* panel, float localY, float time, float delay, bool easeOut,
                              std::string_view completeHandler) {
    glm::vec3 target = panel->transform()->localPosition;
    target.y = localY;
    engine::Tweens::moveTo(panel, target, time)
        .delay(delay)
        .ease(easeOut ? engine::Ease::OutQuad : engine::Ease::InQuad)
        .onComplete(gameObject(), completeHandler);
}

void HUDManager::fadeBlackIn(float time) {
    enableFader();
    engine::Tweens::valueTo(blackFader->gameObject(), 0.0f, FADER_ALPHA, time)
        .channel(FADER_CHANNEL)
        .onUpdate([this](float a) { fadeBlackUpdate(a); });
}

void HUDManager::fadeBlackInAfter(float delay, float time) {
    // The alpha is cleared before the fader is switched on. Otherwise the colour left by its last
    // use would show during the delay.
    fadeBlackUpdate(0.0f);
    enableFader();
    engine::Tweens::valueTo(blackFader->gameObject(), 0.0f, FADER_ALPHA, time)
        .delay(delay)
        .channel(FADER_CHANNEL)
        .onUpdate([this](float a) { fadeBlackUpdate(a); });
}

// Runs in real time because moveOut starts it while the game is still paused, when a tween in game
// time would hardly advance. Switching the fader off is left to the completion, so a fade-in that
// replaces this one keeps the fader on.
void HUDManager::fadeBlackOut(float time) {
    engine::Tweens::valueTo(blackFader->gameObject(), FADER_ALPHA, 0.0f, time)
        .channel(FADER_CHANNEL)
        .realTime()
        .onUpdate([this](float a) { fadeBlackUpdate(a); })
        .onComplete([this] { fadeOutBlackComplete(); });
}

void HUDManager::fadeBlackUpdate(float alpha) {
    blackFader->color = glm::vec4(0.0f, 0.0f, 0.0f, alpha);
}

void HUDManager::fadeOutBlackComplete() {
    disableFader();
}

void HUDManager::enableFader() {
    blackFader->gameObject()->setActive(true);
    blackFader->setEnabled(true);
}

// The object is deactivated as well as the sprite, and CountDown relies on this: it reads the
// object's active state to tell whether there is still a fade to play.
void HUDManager::disableFader() {
    blackFader->setEnabled(false);
    blackFader->gameObject()->setActive(false);
}

// The level arrives as a float through the handler and loses its fraction: 5.9 gives depth 5.
void HUDManager::setModalLevel(float level) {
    blackFader->depth = static_cast<int>(level);
}

// ---------------------------------------------------------------------------------------------
// Touch buttons. Before the first frame the car is not looked up yet; a press has nothing to reach.

void HUDManager::gasPressed(bool pressed) {
    if (carMover) carMover->setGasPressed(pressed);
}

void HUDManager::brakePressed(bool pressed) {
    if (carMover) carMover->setBrakePressed(pressed);
    // Presses count only while the race runs. A single one is enough to stop showBrakeReminder for
    // as long as the count is kept, since the reminder is meant for players who haven't braked
    // yet.
    if (pressed && GSM::gameState == GameState::RUNNING) ++GSM::timesBrakePressed;
}

void HUDManager::leftPressed(bool pressed) {
    if (carMover) carMover->setLeftPressed(pressed);
}

void HUDManager::rightPressed(bool pressed) {
    if (carMover) carMover->setRightPressed(pressed);
}

void HUDManager::selektorPressed(bool pressed) {
    if (!RaceReplay::decide(ReplayEvent::FLASH, pressed)) return;
    // The routine is started on the car's mover and not on this component, so it belongs to the
    // car.
    if (carMover) carMover->startRoutine(carMover->turnSelektorOn(pressed));
}

void HUDManager::brakeHelperPressed() {
    show(panel_brake_helper, false);
}

void HUDManager::gasHelperPressed() {
    show(panel_gas_helper, false);
}

void HUDManager::autoAccHelperPressed() {
    show(panel_auto_acc_helper, false);
}

// ---------------------------------------------------------------------------------------------
// Scoring

void HUDManager::formatScore(float score, std::string& out) {
    out.clear();
    fmt::format_to(std::back_inserter(out), "{:.0f}", score);
}

void HUDManager::formatSpeed(float v, std::string& out) {
    out.clear();
    const float whole = std::round(v);  // halves away from zero, as the custom format rounds
    if (whole == 0) return;
    fmt::format_to(std::back_inserter(out), "{:.0f}", whole);
}

// A half goes to the even neighbour: 2.5 has the lower value 2, which is even, and gives 2, while
// 3.5 has 3 and gives 4. floor makes this hold for negative scores too, so -2.5 gives -2. The
// result must fit an int.
int HUDManager::roundHalfToEven(float score) {
    const double x = score;
    const double lower = std::floor(x);
    const double diff = x - lower;
    double r = lower;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0)) r = lower + 1;
    return static_cast<int>(r);
}

// Takes the labels in turn, 0, 1, 2, 3 and 0 again, without asking whether one is free. A fifth
// pop-up in quick succession therefore takes over the first label while it may still be rising.
int HUDManager::selectEmptyWowText() {
    const int k = curWowTextNo % 4;
    ++curWowTextNo;
    return k;
}

// Adds one near miss to the score and shows the same number beside the car. With a multiplier of
// 20, passing a car whose x is below the player's writes "+20" at x -120 and adds 20 points.
void HUDManager::playWow(float posX, float /*carSpeed*/) {
    if (!started()) return;
    const int p = GSM::scoreMultiplier;
    const auto k = static_cast<std::size_t>(selectEmptyWowText());
    const float x = posX < carPosX ? -120.0f : 120.0f;
    char text[16];
    const auto end = fmt::format_to_n(text, sizeof text, "+{}", p).out;
    // The buffer gets no terminating zero, so the view takes its length from the end that the
    // formatter returned. Sixteen characters hold the sign and any int.
    animateWow(wowTexts[k], nullptr, wowTransforms[k], x, -30.0f,
               std::string_view(text, static_cast<std::size_t>(end - text)), yellowColorWow);
    curScore += static_cast<float>(p);
    noteNearMiss(x);
}

void HUDManager::animateWow(engine::UILabel* label, engine::UIWidget* widget, engine::Transform* t,
                            float posX, float startPosY, std::string_view wowText,
                            const glm::vec4& newColor) {
    // The caller gives a label or a plain widget; at least one must not be null, as its colour is
    // set right below. The opacity goes back to 1 because the label's previous rise faded it.
    engine::UIWidget* shown = label ? static_cast<engine::UIWidget*>(label) : widget;
    if (label) label->setText(wowText);
    shown->color = glm::vec4(newColor.x, newColor.y, newColor.z, 1.0f);
    t->localPosition.y = startPosY;
    t->localPosition.x = posX;
    // A reused label restarts: its earlier rise is replaced.
    moveWow(t, widget, label, 80.0f, 55.0f);
}

// Sets up a rise that update carries on frame by frame. From y -30 with an amount of 80 the goal
// is 50, at 55 units a second. A transform that isn't one of the four pop-ups' matches no entry
// and nothing happens.
void HUDManager::moveWow(engine::Transform* t, engine::UIWidget* widget, engine::UILabel* label, float amount,
                         float riseSpeed) {
    for (std::size_t i = 0; i < wowTransforms.size(); ++i) {
        if (wowTransforms[i] != t) continue;
        WowRise& r = wowRises_[i];
        r.shown = label ? static_cast<engine::UIWidget*>(label) : widget;
        r.label = label;
        r.goTo = t->localPosition.y + amount;
        r.remaining = amount;
        r.speed = riseSpeed;
        r.active = true;
        // As a timed sequence would, the first step is taken at once and the next one in the
        // following frame.
        r.startedFrame = engine::Time::frameCount();
        stepWow(i, engine::Time::deltaTime());
        return;
    }
}

void HUDManager::stepWow(std::size_t i, float dt) {
    WowRise& r = wowRises_[i];
    engine::Transform* t = wowTransforms[i];
    if (r.remaining < 10) r.speed /= 1.02f;
    if (r.remaining < 2) {
        r.active = false;
        wowFinished(r.label, t);
        return;
    }
    t->localPosition.y += r.speed * dt;
    r.remaining = r.goTo - t->localPosition.y;
    // At 0.9 a second the opacity is used up after about 1.1 s, when the text has risen some 61 of
    // its 80 units, so it has faded before it is parked.
    r.shown->color.w -= 0.9f * dt;
}

void HUDManager::wowFinished(engine::UILabel* /*label*/, engine::Transform* t) {
    // The label is moved to its parking place and stays active, so the next pop-up only has to set
    // its position, text and colour.
    t->localPosition.x = WOW_PARK_X;
}

// ---------------------------------------------------------------------------------------------
// Brake reminder

void HUDManager::showBrakeReminder() {
    // With one crash before each race, crash 1 gives 1 % 2 = 1 and shows it, and the interval
    // becomes 3. Crashes 2 and 3 leave 2 and 0, crash 4 leaves 1 and shows it again, and from the
    // fifth on this line ends it.
    if (GSM::timesCrashed > 4 || GSM::timesBrakePressed != 0) return;
    // The check for zero or less comes first because the remainder by zero is undefined.
    if (GSM::BRAKE_REMINDER_FREQUENCY <= 0 || GSM::timesCrashed % GSM::BRAKE_REMINDER_FREQUENCY != 1) return;
    GameObject* panel = GSM::accelerationMode == AccelerationMode::MANUAL ? panel_dont_forget_brakes_left
                                                                          : panel_dont_forget_brakes_middle;
    if (panel) startRoutine(blinkDontForgetBrakes(panel));
    ++GSM::BRAKE_REMINDER_FREQUENCY;
}

// In game time from the start of the routine, the panel is on from 0.5 to 1.1 s, from 1.2 to 2.0 s
// and from 2.1 to 4.2 s. A pause holds the sequence where it is.
engine::Routine HUDManager::blinkDontForgetBrakes(GameObject* panel) {
    co_await engine::waitSeconds(0.5);
    panel->setActive(true);
    co_await engine::waitSeconds(0.6);
    panel->setActive(false);
    co_await engine::waitSeconds(0.1);
    panel->setActive(true);
    co_await engine::waitSeconds(0.8);
    panel->setActive(false);
    co_await engine::waitSeconds(0.1);
    panel->setActive(true);
    co_await engine::waitSeconds(0.8 + 1.3);
    panel->setActive(false);
}

// ---------------------------------------------------------------------------------------------
// Countdowns

engine::Routine HUDManager::CountDown() {
    // Each countdown takes a new number and compares it after every wait. When a resume starts
    // another one, the older sees that its number is out of date and returns before writing the
    // label or starting the race.
    const int run = ++startRun_;
    GSM::gameState = GameState::STARTING;
    // The race waits behind the black fader until the traffic is ready, looking again every tenth
    // of a second.
    while (!Globals::trafficWarmedUp) {
        co_await engine::waitSeconds(0.1);
        if (run != startRun_) co_return;
    }
    // A countdown begun again after a pause finds the fader already gone.
    if (blackFader->gameObject()->activeSelf()) fadeBlackOut(1.75f);
    // These waits are in game time, so a pause stops the count. Once the traffic is ready, the go
    // label comes after 0.2 + 3 x 0.5 = 1.7 s.
    co_await engine::waitSeconds(0.2);
    if (run != startRun_) co_return;
    show(countdown->gameObject(), true);
    for (const char* n : {"3", "2", "1"}) {
        countdown->setText(n);
        co_await engine::waitSeconds(0.5);
        if (run != startRun_) co_return;
    }
    countdown->setText(LocalizeAtlas::getGoLabel());
    GSM::gameState = GameState::RUNNING;
    show(panelHUDLeft, true);
    show(panelHUDRight, true);
    setupHUDForGameMode();
    // Noted so that the end of this routine can tell whether a resume countdown has since taken
    // over the same label.
    const int resumesAtGo = resumeRun_;
    co_await engine::waitSeconds(0.7);
    // A pause taken on the go label has its own countdown on the label by now.
    if (resumeRun_ == resumesAtGo) show(countdown->gameObject(), false);
}

// Leads from the pause screen back to the race. The waits are in real time because game time
// almost stands still until resumeFromPause. The number taken here works as in CountDown:
// stopResumeCountdown raises it, and a countdown that wakes up to a newer number leaves everything
// alone.
engine::Routine HUDManager::CountDownAfterPause(bool fadeInMusic) {
    const int run = ++resumeRun_;
    resumeCounting_ = true;
    if (GSM::gameState == GameState::STARTING) {
        // Paused before the start's go label: once the pause screens have gone, the start countdown
        // counts again from 3, so the race begins on its own go label and one countdown at a time
        // writes the label.
        show(countdown->gameObject(), false);
        // Half a second covers the panels' slides of 0.3 s, so they have left the screen before
        // they are switched off.
        co_await engine::waitRealSeconds(0.5);
        if (run != resumeRun_) co_return;
        resumeCounting_ = false;
        show(panelButtons, false);
        show(panelOptions, false);
        resumeFromPause();
        reopenHUDAfterPause();
        if (fadeInMusic)
            soundManager->fadeInAll(0.35f);
        else
            soundManager->fadeInAllSounds(0.35f);
        startRoutine(CountDown());
        exitButtonReady = true;
        co_return;
    }
    // A race that was already running counts on the label: 3 at once, 2 after 0.5 s, 1 after 1.0
    // s, and the go label at 1.5 s, when the race moves again. The label goes at 2.2 s.
    show(countdown->gameObject(), true);
    countdown->setText("3");
    co_await engine::waitRealSeconds(0.5);
    if (run != resumeRun_) co_return;
    countdown->setText("2");
    show(panelButtons, false);
    show(panelOptions, false);
    co_await engine::waitRealSeconds(0.5);
    if (run != resumeRun_) co_return;
    countdown->setText("1");
    co_await engine::waitRealSeconds(0.5);
    if (run != resumeRun_) co_return;
    // Cleared just before the race resumes. From here on a loss of focus is an ordinary pause of a
    // running race, not a resume to be called off.
    resumeCounting_ = false;
    countdown->setText(LocalizeAtlas::getGoLabel());
    resumeFromPause();
    reopenHUDAfterPause();
    if (fadeInMusic)
        soundManager->fadeInAll(0.35f);
    else
        soundManager->fadeInAllSounds(0.35f);
    co_await engine::waitRealSeconds(0.7);
    if (run != resumeRun_) co_return;
    show(countdown->gameObject(), false);
    // A Back press during the count changes nothing but does use up the flag, so it is given back
    // here.
    exitButtonReady = true;
}

void HUDManager::reopenHUDAfterPause() {
    show(panelHUD, true);
    setupHUDForGameMode();
    // Choosing the current layout again shows its panels and releases the pedals, which may have
    // been held when the HUD was hidden.
    SwitchSteeringPanelTo(GSM::controllerMode, GSM::accelerationMode);
}

// ---------------------------------------------------------------------------------------------
// Pause

void HUDManager::pausePressed() {
    if (!RaceReplay::decide(ReplayEvent::PAUSE_PRESSED)) return;
    if (paused) {
        // With paused still true, a curMenu of -1 means the resume countdown is already running,
        // and another press must not start a second one. From the options this goes straight back
        // to the race, and moveOut saves the settings on the way.
        if (curMenu != -1) moveOut();
    } else if (pauseSettling()) {
        // A tap while the pause screen slides in (its Resume button): the pause is on its way, and
        // settles before it can be undone, as the Back key waits for it. Should the slide have been
        // lost, the pause settles now rather than leave its screen half open over a running race.
        if (!pauseSlideIn_.alive()) settlePause(true);
    } else if (raceOnTheRoad()) {
        // An ended run has its own screens; only a race on the road pauses.
        moveIn();
    }
}

// The race goes on during the slide of 0.35 s and stops when its arrival calls "pause". Until then
// curMenu is 0 while paused is still false.
void HUDManager::moveIn() {
    hideStartCount();
    show(panelButtons, true);
    soundManager->fadeOutAll(0.35f);
    fadeBlackIn(0.35f);
    pauseSlideIn_ = slideHorizontal(panelButtons, menuDiff, 0.35f, "pause", true);
    show(panelHUD, false);
    curMenu = 0;
}

// Brings forward the pause that the slide-in was to bring. The slide is killed first because pause
// toggles: a second call from the slide's arrival would set the race going again. With place true
// the panel is also put at its destination; with false the caller is about to move it.
void HUDManager::settlePause(bool place) {
    if (!pauseSettling()) return;
    pauseSlideIn_.kill();
    if (place) placeAt(panelButtons, restingX(panelButtons));
    pause(true);
}

void HUDManager::hideStartCount() {
    // The start's count stands still while paused; it counts again from 3 on the resume.
    if (GSM::gameState == GameState::STARTING) show(countdown->gameObject(), false);
}

// Raising the number is what stops the countdown: the routine finds it changed after its current
// wait and returns.
void HUDManager::stopResumeCountdown() {
    ++resumeRun_;
    resumeCounting_ = false;
    show(countdown->gameObject(), false);
}

// Call it only while paused is false, as the toggle at the end would otherwise resume the race.
void HUDManager::moveInFast() {
    // Whatever was sliding or counting, the pause screen is simply there.
    if (resumeCounting_) stopResumeCountdown();
    hideStartCount();
    show(panelButtons, true);
    enableFader();
    engine::Tweens::killChannel(blackFader->gameObject(), FADER_CHANNEL);
    fadeBlackUpdate(FADER_ALPHA);
    pauseSlideIn_.kill();
    // A slide-in under way has already stored its destination as the panel's rest, so that is used
    // as it stands. If no pause was on its way, the panel rests off the screen and menuDiff is
    // added. Adding it in both cases would push the panel one step too far.
    placeAt(panelButtons, pauseSettling() ? restingX(panelButtons) : restingX(panelButtons) + menuDiff);
    show(panelHUD, false);
    curMenu = 0;
    pause(false);
}

// For a resume that is called off halfway. The race is still paused and game time still held, so
// pause is not called here: it would toggle both. The buttons panel's rest is back at its hidden
// place by now, hence the added menuDiff.
void HUDManager::reopenPauseScreen() {
    stopResumeCountdown();
    show(panelButtons, true);
    enableFader();
    engine::Tweens::killChannel(blackFader->gameObject(), FADER_CHANNEL);
    fadeBlackUpdate(FADER_ALPHA);
    placeAt(panelButtons, restingX(panelButtons) + menuDiff);
    show(panelHUD, false);
    curMenu = 0;
    exitButtonReady = true;
}

// A toggle for both the flag and the clock, so every caller must know which state it is in. The
// argument is not used. The scale becomes a tiny number instead of zero: game time almost stops,
// while anything that divides by the scale still works.
void HUDManager::pause(bool /*showBanner*/) {
    paused = !paused;
    engine::Time::setTimeScale(engine::Time::timeScale() < 1.0f ? 1.0f : 0.00000001f);
    if (paused) {
        exitButtonReady = true;
        hideStartCount();  // the start's count may have come on during the slide-in
    }
}

// Sets both values outright where pause toggles them, so the race runs afterwards whatever they
// were before.
void HUDManager::resumeFromPause() {
    paused = false;
    engine::Time::setTimeScale(1.0f);
}

void HUDManager::optionsPressed() {
    if (!RaceReplay::decide(ReplayEvent::OPTIONS_PRESSED)) return;
    if (curMenu != 0) return;
    // Pressed while the pause screen still slides in: the options' slide takes the buttons panel
    // over, so the pause that the slide-in's arrival would have brought comes now.
    settlePause(false);
    // Set after settlePause, which has to see the pause screen as it was when the button was
    // pressed.
    curMenu = 1;
    show(panelOptions, true);
    engine::Engine::get().sendMessage(optionsSliderManager, "initSliders", HandlerArg::none());
    // The two panels move by the same amount: the options come in as the buttons go back to their
    // hidden place. moveOut then returns whichever is showing, so each round trip ends where it
    // began.
    slideHorizontal(panelOptions, -menuDiff);
    slideHorizontal(panelButtons, -menuDiff);
}

void HUDManager::optionsOKPressed() {
    if (!RaceReplay::decide(ReplayEvent::OPTIONS_OK_PRESSED)) return;
    // Ignored unless the options are open, so a second tap while they slide away can't start
    // another resume countdown.
    if (curMenu != 1) return;
    soundManager->stopAllSounds();
    moveOut();
}

// Starts the countdown and sends the open panel away at the same time; the countdown switches the
// panels off after the slides have ended.
void HUDManager::moveOut() {
    startRoutine(CountDownAfterPause(true));
    fadeBlackOut(0.35f);
    if (curMenu == 1) {
        slideHorizontal(panelOptions, menuDiff);
        // Volumes, steering and acceleration are saved only on leaving the options, after all
        // changes, and not at each press.
        SaveGameManager::saveSoundVolume(SoundManager::soundVolume);
        SaveGameManager::saveMusicVolume(SoundManager::musicVolume);
        SaveGameManager::saveSteeringMode(steeringSaveName(GSM::controllerMode));
        SaveGameManager::saveAccelerationMode(GSM::accelerationMode == AccelerationMode::AUTO ? "AUTO"
                                                                                              : "MANUAL");
        GSM::hornEnabled = true;
        engine::Screen::setKeepScreenOn(true);
    } else if (curMenu == 0) {
        slideHorizontal(panelButtons, -menuDiff);
    }
    // Reset last, since the branches above need to know which panel was open. From now on
    // focusScope finds no menu, and the keys go back to the car.
    curMenu = -1;
}

void HUDManager::downloadLumoPressed() {
    GeneralUtils::goToLumoPage();
}

}  // namespace game
