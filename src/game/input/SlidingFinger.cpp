/*
 * Compares the object under the current touch with the two buttons and sends them OnPress
 * messages; the caller's two flags remember the last answer, so a finger resting on one button
 * sends nothing new.
 */
#include "game/input/SlidingFinger.h"

#include "engine/core/Engine.h"
#include "engine/ui/UIRoot.h"

namespace game {

void followSlidingFinger(engine::GameObject* self, engine::GameObject* other, bool& overOther,
                         bool& overThis) {
    const engine::UITouch* touch = engine::UIRoot::currentTouch();
    engine::GameObject* under = touch ? touch->current : nullptr;
    auto& eng = engine::Engine::get();
    // Delivered by name: a missing receiver is no error.
    const auto press = [&eng](engine::GameObject* obj, bool down) {
        if (obj) eng.sendMessage(obj, "OnPress", engine::HandlerArg::ofBool(down));
    };
    if (under && under == self) {
        if (!overThis) {
            press(self, true);
            press(other, false);
        }
        overOther = false;
        overThis = true;
    } else if (under && under == other) {
        if (!overOther) {
            press(other, true);
            press(self, false);
        }
        overOther = true;
        overThis = false;
    } else {
        // Off both buttons, or with no touch at all, both are released on each call; the cleared
        // flags let a return press again.
        press(other, false);
        press(self, false);
        overOther = overThis = false;
    }
}

}  // namespace game
