#include "game/input/RightButton.h"

#include "engine/core/Engine.h"
#include "engine/ui/UIRoot.h"
#include "game/input/FindHUDManager.h"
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
    if (!pressed && overLeft) {
        hudManager->leftPressed(false);
        overLeft = false;
    }
}

void RightButton::OnDrag() {
    const engine::UITouch* touch = engine::UIRoot::currentTouch();
    engine::GameObject* under = touch ? touch->current : nullptr;
    auto& eng = engine::Engine::get();
    const auto press = [&eng](engine::GameObject* obj, bool down) {
        if (obj) eng.sendMessage(obj, "OnPress", engine::HandlerArg::ofBool(down));
    };
    if (under && under == gameObject()) {
        if (!overThis) {
            press(gameObject(), true);
            press(leftButton, false);
        }
        overLeft = false;
        overThis = true;
    } else if (under && under == leftButton) {
        if (!overLeft) {
            press(leftButton, true);
            press(gameObject(), false);
        }
        overLeft = true;
        overThis = false;
    } else {
        press(leftButton, false);
        press(gameObject(), false);
        overLeft = overThis = false;
    }
}

}  // namespace game
