#pragma once
// The race controller of a scene without HUD widgets: no countdown, no score, no game-over screen.
// It applies the saved driving modes, starts the run at once, ends it after a crash, and forwards
// the pedal handlers to the car as the HUD would.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "game/race/Enums.h"

namespace game {

class CarMover;
class SoundManager;

class HUDManagerNoUI : public engine::Component {
  public:
    std::string_view typeName() const override { return "HUDManagerNoUI"; }

    SoundManager* soundManager = nullptr;
    CarMover* carMover = nullptr;

    void awake() override;
    void start() override;
    void update() override;

    virtual void SwitchSteeringPanelTo(ControllerMode steering, AccelerationMode acceleration);
    virtual void gasPressed(bool pressed);
    virtual void brakePressed(bool pressed);

    // Saved-text to mode rules: no value, empty or "MANUAL" is MANUAL, anything else AUTO; no value,
    // empty or "TILT" is ANALOG, anything else DIGITAL.
    static AccelerationMode accelerationModeFromSave(std::string_view saved);
    static ControllerMode steeringModeFromSave(std::string_view saved);

  protected:
    engine::Routine endRun();
    bool ending_ = false;
};

}  // namespace game
