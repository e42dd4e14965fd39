/*
 * Sends presses to the HUD found in start() and passes drags, with both button objects and the two
 * over flags, to the shared sliding helper.
 */
#include "game/input/LeftButton.h"

#include "engine/core/Engine.h"
#include "game/input/FindHUDManager.h"
#include "game/input/SlidingFinger.h"
#include "game/race/HUDManager.h"

namespace game {

void LeftButton::awake() {
    registerHandler("OnPress", engine::HandlerParam::Bool,
                    [this](const engine::HandlerArg& a) { OnPress(a.b); });
    registerHandler("OnDrag", [this] { OnDrag(); });
}

void LeftButton::start() {
    hudManager = findHUDManager("LeftButton");
}

void LeftButton::OnPress(bool pressed) {
    if (!hudManager) return;
    hudManager->leftPressed(pressed);
    // When the finger lifts with overRight set, the right steering is released too, or it could
    // stay held.
    if (!pressed && overRight) {
        hudManager->rightPressed(false);
        overRight = false;
    }
}

void LeftButton::OnDrag() {
    followSlidingFinger(gameObject(), rightButton, overRight, overThis);
}

}  // namespace game
