/*
 * Relays the widget's OnPress values to the HUD that start() looks up, which throws when there is
 * none; earlier presses are dropped.
 */
#include "game/input/GasButton.h"

#include "game/input/FindHUDManager.h"
#include "game/race/HUDManager.h"

namespace game {

void GasButton::awake() {
    registerHandler("OnPress", engine::HandlerParam::Bool,
                    [this](const engine::HandlerArg& a) { OnPress(a.b); });
}

void GasButton::start() {
    hudManager = findHUDManager("GasButton");
}

void GasButton::OnPress(bool pressed) {
    if (hudManager) hudManager->gasPressed(pressed);
}

}  // namespace game
