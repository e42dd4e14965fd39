#pragma once
// A switch of the options screens: a button whose label says "ON" or "OFF". A click turns the
// option over at once (put in force and saved by the switch that derives from this), and the
// label names the new state. The label is keyed, so that a change of language rewrites it with
// the rest of the screen.

#include "engine/core/Component.h"

namespace engine {
class UILabel;
}

namespace game {

class OnOffSwitch : public engine::Component {
  public:
    // The label on the button that names the state (set by the scene).
    engine::UILabel* stateLabel = nullptr;

    void onEnable() override { refreshLabel(); }
    // Shows the option's current state on the label, in the current language.
    void refreshLabel();

  protected:
    // The option turned over, in force, saved, and named on the label.
    void flip();
    virtual bool isOn() const = 0;
    // Puts the option in force and saves it.
    virtual void set(bool on) = 0;
};

}  // namespace game
