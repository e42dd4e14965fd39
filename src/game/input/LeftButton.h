#pragma once
// The on-screen left steering button of the digital layout. A finger that slides from it onto the
// right button (rightButton) switches the steering to the right without lifting: while dragged,
// it presses whichever of the two is under the finger and releases the other.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class HUDManager;

class LeftButton : public engine::Component {
  public:
    std::string_view typeName() const override { return "LeftButton"; }

    HUDManager* hudManager = nullptr;
    bool overRight = false;
    bool overThis = false;
    // The right button's object; set by the scene builder.
    engine::GameObject* rightButton = nullptr;

    void awake() override;
    void start() override;
    virtual void OnPress(bool pressed);
    virtual void OnDrag();
};

}  // namespace game
