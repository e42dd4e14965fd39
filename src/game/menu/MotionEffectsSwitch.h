#pragma once
// The motion-effects switch of the options screens, the menu's and the race's (handler
// "motionEffectsPressed"): turns Globals::motionEffects over at once and saves it. The camera
// shakes, the field of view's widening, the speed streaks and the cockpit's vibration all follow
// the option.

#include <string_view>

#include "game/menu/OnOffSwitch.h"

namespace game {

class MotionEffectsSwitch : public OnOffSwitch {
  public:
    std::string_view typeName() const override { return "MotionEffectsSwitch"; }

    void awake() override;
    virtual void motionEffectsPressed() { flip(); }

  protected:
    bool isOn() const override;
    // Saved at once: unlike the volumes, nothing here is tried out before it is kept.
    void set(bool on) override;
};

}  // namespace game
