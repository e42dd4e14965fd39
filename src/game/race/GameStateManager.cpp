/*
 * Holds the rules behind the run-wide race state and puts the chosen car into a level scene. awake
 * hands the keys and pads to the car and creates it from the selected number; start then arms its
 * mover and contacts and leaves the state at STARTING. The body found in awake is what start works
 * on, so the order can't be swapped.
 */
#include "game/race/GameStateManager.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/input/Controls.h"  // the keys and pads drive the car for the race
#include "game/race/Globals.h"
#include "game/vehicle/CarCollisionDetector.h"
#include "game/vehicle/CarMover.h"
#include "game/vehicle/CarRecord.h"

namespace game {

std::string_view GameStateManager::sceneNameFor(Level level) {
    switch (level) {
        case Level::JAPAN:
            return "lvl_son5";
        case Level::SUBURB:
            return "lvl_son2";
        case Level::DESERT:
            return "lvl_son4";
        case Level::FOREST:
            return "lvl_son6";
        default:
            return "lvl_son5";
    }
}

std::string GameStateManager::getSelectedLevelName() {
    return std::string(sceneNameFor(selectedLevel));
}

// Handling and braking are not part of the choice: they keep their run-wide values for every car.
void GameStateManager::selectCar(int car) {
    const CarRecord& record = carRecord(car);
    Globals::selectedCar = car;
    scoreMultiplier = record.scoreMultiplier;
    carSpeed = record.speedRating;
}

// Globals::selectedCar lies outside this state and is left alone, so a caller that wants the first
// car again must choose it as well.
void GameStateManager::resetRunState() {
    gameState = GameState::MAIN_MENU;
    selectedLevel = Level::JAPAN;
    menuToLoad.clear();
    scoreMultiplier = 10;
    carSpeed = 95;
    carHandling = 100;
    carBraking = 50;
    carState = CarState::BLINKING;
    carHitState = CarHitState::NONE;
    controllerMode = ControllerMode::ANALOG;
    accelerationMode = AccelerationMode::MANUAL;
    timesCrashed = 0;
    timesBrakePressed = 0;
    BRAKE_REMINDER_FREQUENCY = 2;
    hornEnabled = false;
    lastPlayedMusicNo = 0;
    accOffset = 0;
}

void GameStateManager::awake() {
    Controls::drive().setDriving(true);
    initCar();
}

void GameStateManager::onDestroy() {
    Controls::drive().setDriving(false);
}

void GameStateManager::initCar() {
    auto& engine = engine::Engine::get();
    const std::string path = "cars/car" + std::to_string(Globals::selectedCar);
    ourCar = engine.instantiate(path);
    carBody = engine.findWithTag("body");
    // The body is looked up by tag, not by name, and start dereferences it, so a car without one
    // stops the scene here.
    if (!carBody) throw engine::FatalError(path + " has no object tagged \"body\"");
}

void GameStateManager::start() {
    carMover = carBody->getComponent<CarMover>();
    if (!carMover) throw engine::FatalError("the car body has no CarMover");
    carMover->setEnabled(true);
    // Contacts are optional, unlike the mover, without which the car could not drive.
    if (auto* contacts = carBody->getComponent<CarCollisionDetector>()) contacts->setEnabled(true);
    carState = CarState::GOING;
    carHitState = CarHitState::NONE;
    gameState = GameState::STARTING;
}

}  // namespace game
