#pragma once
// Run-wide state (static: one copy per process, never saved) and, as an instance, the set-up
// component of every level scene: it puts the chosen car into the scene at creation and arms it
// when first enabled.

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "game/race/Enums.h"

namespace engine {
class GameObject;
}

namespace game {

class CarMover;

class GameStateManager : public engine::Component {
  public:
    // --- run-wide values ---
    static inline GameState gameState = GameState::MAIN_MENU;
    static inline Level selectedLevel = Level::JAPAN;
    static inline std::string menuToLoad;
    static inline int scoreMultiplier = 10;
    static inline float carSpeed = 95;
    static inline float carHandling = 100;
    static inline float carBraking = 50;
    static inline CarState carState = CarState::BLINKING;
    static inline CarHitState carHitState = CarHitState::NONE;
    static inline ControllerMode controllerMode = ControllerMode::ANALOG;
    static inline AccelerationMode accelerationMode = AccelerationMode::MANUAL;
    static inline int timesCrashed = 0;
    static inline int timesBrakePressed = 0;
    static inline int BRAKE_REMINDER_FREQUENCY = 2;
    static inline bool hornEnabled = false;
    static inline int lastPlayedMusicNo = 0;
    // Tilt calibration offset; there is no calibration step, so it stays 0.
    static inline float accOffset = 0;

    static float getMaxSpeed() { return carSpeed * 1.7f + 9.0f; }
    static float getBaseStrafeSpeed() { return carHandling * 2.95f + 710.0f; }
    static float getBraking() { return carBraking * 1.35f + 40.0f; }
    // Scene name of the selected level; any level without a scene of its own plays "lvl_son5".
    static std::string getSelectedLevelName();
    static std::string_view sceneNameFor(Level level);
    // The car for the next race, as the garage and a quick race choose it: selectedCar, and the
    // run state's scoreMultiplier and carSpeed from the car's catalogue entry (game/vehicle/CarRecord.h).
    static void selectCar(int car);
    // Back to the values the process starts with (tests run many races in one process).
    static void resetRunState();

    // --- the set-up component ---
    std::string_view typeName() const override { return "GameStateManager"; }
    // The race's scene has the desktop driving aids on, from its creation to its end.
    void awake() override;
    void start() override;
    void onDestroy() override;
    virtual void initCar();

    engine::GameObject* ourCar = nullptr;
    engine::GameObject* carBody = nullptr;
    CarMover* carMover = nullptr;
};

}  // namespace game
