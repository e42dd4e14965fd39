/*
 * Flips an option through the derived switch, then reads it back, so the label names the state
 * really in force.
 */
#include "game/menu/OnOffSwitch.h"

#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"

namespace game {

void OnOffSwitch::flip() {
    set(!isOn());
    refreshLabel();
}

void OnOffSwitch::refreshLabel() {
    if (!stateLabel) return;
    stateLabel->key = isOn() ? "label_on" : "label_off";
    stateLabel->setText(engine::Localization::get(stateLabel->key));
}

}  // namespace game
