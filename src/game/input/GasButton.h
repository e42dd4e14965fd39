#pragma once
// The on-screen gas pedal: every press change of its widget goes to the HUD's gasPressed.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class HUDManager;

class GasButton : public engine::Component {
  public:
    std::string_view typeName() const override { return "GasButton"; }

    HUDManager* hudManager = nullptr;

    void awake() override;
    void start() override;
    virtual void OnPress(bool pressed);
};

}  // namespace game
