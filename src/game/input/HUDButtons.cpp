/*
 * Widget events enter through handlers registered in awake() and leave as calls to HUD member
 * functions chosen in the constructors. start() finds the HUD, and presses before it are ignored.
 * A drag does not call the HUD itself: it sends OnPress to the two button objects, whose handlers
 * then forward it.
 */
#include "game/input/HUDButtons.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIRoot.h"
#include "game/race/HUDManager.h"

namespace game {

GasButton::GasButton() : HUDPressButton(&HUDManager::gasPressed) {}
BrakeButton::BrakeButton() : HUDPressButton(&HUDManager::brakePressed) {}
SelektorButton::SelektorButton() : HUDPressButton(&HUDManager::selektorPressed) {}
// The second handler is the partner's, so a release here can let go of the opposite steering
// without going through the partner's component.
LeftButton::LeftButton() : SteeringButton(&HUDManager::leftPressed, &HUDManager::rightPressed) {}
RightButton::RightButton() : SteeringButton(&HUDManager::rightPressed, &HUDManager::leftPressed) {}

void HUDPressButton::awake() {
    registerHandler("OnPress", engine::HandlerParam::Bool,
                    [this](const engine::HandlerArg& a) { OnPress(a.b); });
}

void HUDPressButton::start() {
    engine::GameObject* obj = engine::Engine::get().find("HUDManager");
    hudManager = obj ? obj->getComponent<HUDManager>() : nullptr;
    if (!hudManager) throw engine::FatalError(std::string(typeName()) + ": no \"HUDManager\" in the scene");
}

void HUDPressButton::forward(Forward f, bool pressed) {
    if (hudManager) (hudManager->*f)(pressed);
}

void HUDPressButton::OnPress(bool pressed) {
    forward(forward_, pressed);
}

void SteeringButton::awake() {
    HUDPressButton::awake();
    registerHandler("OnDrag", [this] { OnDrag(); });
}

void SteeringButton::OnPress(bool pressed) {
    if (!hudManager) return;
    HUDPressButton::OnPress(pressed);
    if (!pressed && overTwin()) {
        forward(twin_, false);
        overTwin() = false;
    }
}

void SteeringButton::OnDrag() {
    const engine::UITouch* touch = engine::UIRoot::currentTouch();
    engine::GameObject* under = touch ? touch->current : nullptr;
    engine::GameObject* self = gameObject();
    engine::GameObject* twin = twinButton();
    auto& eng = engine::Engine::get();
    // Delivered by name, so each button runs its own press handler; a missing receiver is no error.
    const auto press = [&eng](engine::GameObject* obj, bool down) {
        if (obj) eng.sendMessage(obj, "OnPress", engine::HandlerArg::ofBool(down));
    };
    bool& overOther = overTwin();
    // The over flags limit messages to the moment the finger enters a button; further drags within
    // it send nothing.
    if (under && under == self) {
        if (!overThis) {
            press(self, true);
            press(twin, false);
        }
        overOther = false;
        overThis = true;
    } else if (under && under == twin) {
        if (!overOther) {
            press(twin, true);
            press(self, false);
        }
        // Set after the release above: OnPress(false) on this button also releases the twin when
        // the flag is true, which would undo the press just sent.
        overOther = true;
        overThis = false;
    } else {
        // Reached when the finger is over neither button or there is no current touch. Clearing
        // both flags makes a return to either button count as a new entry.
        press(twin, false);
        press(self, false);
        overOther = overThis = false;
    }
}

}  // namespace game
