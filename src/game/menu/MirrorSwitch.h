#pragma once
// The mirror switch of the graphics options (handler "mirrorPressed"): turns the cockpit's live
// mirror on or off at once (engine::GraphicsSettings::setMirror) and saves it. Off, the mirror is
// its painted glass and costs nothing: for a slow machine.

#include <string_view>

#include "game/menu/OnOffSwitch.h"

namespace game {

class MirrorSwitch : public OnOffSwitch {
  public:
    std::string_view typeName() const override { return "MirrorSwitch"; }

    void awake() override;
    virtual void mirrorPressed() { flip(); }

  protected:
    bool isOn() const override;
    void set(bool on) override;
};

}  // namespace game
