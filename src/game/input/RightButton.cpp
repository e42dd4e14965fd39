/*
 * Passes the widget's press and release to the HUD as right steering and leaves a drag to
 * followSlidingFinger, which keeps overLeft and overThis up to date.
 */
#include "game/input/RightButton.h"

#include "engine/core/Engine.h"
#include "game/input/FindHUDManager.h"
#include "game/input/SlidingFinger.h"
#include "game/race/HUDManager.h"

namespace game {

void RightButton::awake() {
    registerHandler("OnPress", engine::HandlerParam::Bool,
                    [this](const engine::HandlerArg& a) { OnPress(a.b); });
    registerHandler("OnDrag", [this] { OnDrag(); });
}

void RightButton::start() {
    hudManager = findHUDManager("RightButton");
}

void RightButton::OnPress(bool pressed) {
    if (!hudManager) return;
    hudManager->rightPressed(pressed);
    // The finger lifted over the left button: left is released too, or it would stay pressed.
    if (!pressed && overLeft) {
        hudManager->leftPressed(false);
        overLeft = false;
    }
}

void RightButton::OnDrag() {
    followSlidingFinger(gameObject(), leftButton, overLeft, overThis);
}

}  // namespace game
