#pragma once
// The motion-effects switch of the options screens (the menu's and the race's): a button whose
// label says "ON" or "OFF". A click (handler "motionEffectsPressed") turns the option over in
// Globals::motionEffects at once, saves it, and names the new state. The camera shakes, the
// field of view's widening, the speed streaks and the cockpit's vibration all follow the option.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class UILabel;
}

namespace game {

class MotionEffectsSwitch : public engine::Component {
  public:
    std::string_view typeName() const override { return "MotionEffectsSwitch"; }

    // The label on the button that names the state (set by the scene).
    engine::UILabel* stateLabel = nullptr;

    void awake() override;
    void onEnable() override;
    virtual void motionEffectsPressed();
    // Shows the option's current state on the label, in the current language.
    void refreshLabel();
};

}  // namespace game
