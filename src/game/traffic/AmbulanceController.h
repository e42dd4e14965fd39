#pragma once
// The flashing lamps of an ambulance's siren, and the light controller a car body may carry so
// that its lamp bodies hide while the car blinks after a revival.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class GameObject;
}

namespace game {

class AmbulanceController : public engine::Component {
  public:
    std::string_view typeName() const override { return "AmbulanceController"; }

    // Seconds each lamp stays lit before the other takes over.
    static constexpr double FLASH_PERIOD = 0.5;

    bool sirenOn = false;
    bool isLeftOn = false;
    bool isRunning = false;
    engine::GameObject* leftSiren = nullptr;
    engine::GameObject* rightSiren = nullptr;
    // Lamp bodies hidden during a revival blink; each optional.
    engine::GameObject* left_siren_obj = nullptr;
    engine::GameObject* left_siren_obj_alt = nullptr;
    engine::GameObject* right_siren_obj = nullptr;

    // The flashing sequence; a second one started while one runs ends at once.
    virtual engine::Routine runSiren();
    virtual void setSirenOn(bool turnOn);
    virtual void blinkStarted();
    virtual void blinkFinished();
};

}  // namespace game
