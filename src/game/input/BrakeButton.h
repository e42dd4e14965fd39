#pragma once
// The on-screen brake pedal: every press change of its widget goes to the HUD's brakePressed.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class HUDManager;

class BrakeButton : public engine::Component {
  public:
    std::string_view typeName() const override { return "BrakeButton"; }

    HUDManager* hudManager = nullptr;

    void awake() override;
    void start() override;
    virtual void OnPress(bool pressed);
};

}  // namespace game
