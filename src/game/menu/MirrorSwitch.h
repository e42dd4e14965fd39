#pragma once
// The mirror switch of the graphics options: a button whose label says "ON" or "OFF". A click
// (handler "mirrorPressed") turns the cockpit's live mirror on or off at once
// (engine::GraphicsSettings::setMirror), saves it, and names the new state. Off, the mirror is
// its painted glass and costs nothing: for a slow machine.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class UILabel;
}

namespace game {

class MirrorSwitch : public engine::Component {
  public:
    std::string_view typeName() const override { return "MirrorSwitch"; }

    // The label on the button that names the state (set by the scene).
    engine::UILabel* stateLabel = nullptr;

    void awake() override;
    void onEnable() override;
    virtual void mirrorPressed();
    // Shows the switch's current state on the label, in the current language.
    void refreshLabel();
};

}  // namespace game
