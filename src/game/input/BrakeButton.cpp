/*
 * Passes the bool of each OnPress message to the HUD manager looked up in start(), and drops it
 * while there is none.
 */
#include "game/input/BrakeButton.h"

#include "game/input/FindHUDManager.h"
#include "game/race/HUDManager.h"

namespace game {

void BrakeButton::awake() {
    registerHandler("OnPress", engine::HandlerParam::Bool,
                    [this](const engine::HandlerArg& a) { OnPress(a.b); });
}

void BrakeButton::start() {
    hudManager = findHUDManager("BrakeButton");
}

void BrakeButton::OnPress(bool pressed) {
    if (hudManager) hudManager->brakePressed(pressed);
}

}  // namespace game
