/*
 * Drives a race through the static state in GameStateManager, with no widgets involved. Waking
 * registers the two pedal handlers; starting looks up the sound manager and the car, marks the run
 * as RUNNING and applies the saved modes. Each update then polls for a crash, which finishes the
 * run and starts a delayed routine for the count and the sound.
 */
#include "game/race/HUDManagerNoUI.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "game/input/Controls.h"
#include "game/race/GameStateManager.h"
#include "game/save/SaveGameManager.h"
#include "game/sound/SoundManager.h"
#include "game/vehicle/CarMover.h"

namespace game {

using GSM = GameStateManager;

AccelerationMode HUDManagerNoUI::accelerationModeFromSave(std::string_view saved) {
    return saved.empty() || saved == "MANUAL" ? AccelerationMode::MANUAL : AccelerationMode::AUTO;
}

ControllerMode HUDManagerNoUI::steeringModeFromSave(std::string_view saved) {
    return saved.empty() || saved == "TILT" ? ControllerMode::ANALOG : ControllerMode::DIGITAL;
}

void HUDManagerNoUI::awake() {
    registerHandler("gasPressed", engine::HandlerParam::Bool,
                    [this](const engine::HandlerArg& a) { gasPressed(a.b); });
    registerHandler("brakePressed", engine::HandlerParam::Bool,
                    [this](const engine::HandlerArg& a) { brakePressed(a.b); });
}

void HUDManagerNoUI::start() {
    auto& eng = engine::Engine::get();
    engine::GameObject* sm = eng.find("SoundManager");
    // The assignment inside the condition lets a missing object and a missing component fail
    // alike, so later code uses the pointer without a null check.
    if (!sm || !(soundManager = sm->getComponent<SoundManager>()))
        throw engine::FatalError("HUDManagerNoUI: no \"SoundManager\"");
    // The screen stays awake with automatic gas; read before the saved mode applies.
    engine::Screen::setKeepScreenOn(GSM::accelerationMode == AccelerationMode::AUTO);
    engine::GameObject* body = eng.findWithTag("body");
    if (!body || !(carMover = body->getComponent<CarMover>()))
        throw engine::FatalError("HUDManagerNoUI: no car body with a CarMover");
    if (engine::GameObject* music = eng.find("MenuMusic")) soundManager->fadeoutAndDestroy(music, 2.0f);
    GSM::gameState = GameState::RUNNING;

    // Must follow the car lookup, since the switch calls carMover unchecked.
    SwitchSteeringPanelTo(steeringModeFromSave(SaveGameManager::getSteeringMode()),
                          accelerationModeFromSave(SaveGameManager::getAccelerationMode()));
}

void HUDManagerNoUI::SwitchSteeringPanelTo(ControllerMode steering, AccelerationMode acceleration) {
    // Any other steering value leaves the current controller mode as it was, while the
    // acceleration mode below is always taken over.
    if (steering == ControllerMode::ANALOG || steering == ControllerMode::DIGITAL)
        GSM::controllerMode = steering;
    GSM::accelerationMode = acceleration;
    // Manual mode begins with the gas released; for AUTO the gas is left untouched here. The brake
    // is released in both.
    if (acceleration == AccelerationMode::MANUAL) carMover->setGasPressed(false);
    carMover->setBrakePressed(false);
}

void HUDManagerNoUI::update() {
    if (Controls::menu().pressed(MenuMove::Back)) engine::Engine::get().platform().requestQuit();
    // Once set, ending_ keeps a second endRun from starting, even if the state were to become
    // RUNNING again while the car still counts as crashed.
    if (!ending_ && GSM::gameState == GameState::RUNNING && GSM::carState == CarState::CRASHED) {
        GSM::gameState = GameState::FINISHED;
        ending_ = true;
        startRoutine(endRun());
    }
}

engine::Routine HUDManagerNoUI::endRun() {
    co_await engine::waitSeconds(0.9);
    SaveGameManager::incrementTimesPlayed();
    soundManager->fadeOutAllSounds(0.35f);
}

// Before the first frame the car is not looked up yet; a press then has nothing to reach.
void HUDManagerNoUI::gasPressed(bool pressed) {
    if (carMover) carMover->setGasPressed(pressed);
}

void HUDManagerNoUI::brakePressed(bool pressed) {
    if (carMover) carMover->setBrakePressed(pressed);
    // Counts presses, not releases, and only during a run; holding the pedal adds nothing until
    // the handler is called with true again.
    if (pressed && GSM::gameState == GameState::RUNNING) ++GSM::timesBrakePressed;
}

}  // namespace game
