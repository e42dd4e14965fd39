/*
 * Registers its press handler in awake and looks the HUD up in start; a press that finds no HUD is
 * dropped without a message.
 */
#include "game/input/SelektorButton.h"

#include "game/input/FindHUDManager.h"
#include "game/race/HUDManager.h"

namespace game {

void SelektorButton::awake() {
    registerHandler("OnPress", engine::HandlerParam::Bool,
                    [this](const engine::HandlerArg& a) { OnPress(a.b); });
}

void SelektorButton::start() {
    hudManager = findHUDManager("SelektorButton");
}

void SelektorButton::OnPress(bool pressed) {
    if (hudManager) hudManager->selektorPressed(pressed);
}

}  // namespace game
