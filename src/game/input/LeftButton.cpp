#include "game/input/LeftButton.h"

#include "engine/core/Engine.h"
#include "engine/ui/UIRoot.h"
#include "game/input/FindHUDManager.h"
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
    if (!pressed && overRight) {
        hudManager->rightPressed(false);
        overRight = false;
    }
}

void LeftButton::OnDrag() {
    const engine::UITouch* touch = engine::UIRoot::currentTouch();
    engine::GameObject* under = touch ? touch->current : nullptr;
    auto& eng = engine::Engine::get();
    const auto press = [&eng](engine::GameObject* obj, bool down) {
        if (obj) eng.sendMessage(obj, "OnPress", engine::HandlerArg::ofBool(down));
    };
    if (under && under == gameObject()) {
        if (!overThis) {
            press(gameObject(), true);
            press(rightButton, false);
        }
        overRight = false;
        overThis = true;
    } else if (under && under == rightButton) {
        if (!overRight) {
            press(rightButton, true);
            press(gameObject(), false);
        }
        overRight = true;
        overThis = false;
    } else {
        press(rightButton, false);
        press(gameObject(), false);
        overRight = overThis = false;
    }
}

}  // namespace game
