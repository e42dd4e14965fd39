#pragma once
// The on-screen right steering button of the digital layout. A finger that slides from it onto the
// left button (leftButton) switches the steering to the left without lifting: while dragged,
// it presses whichever of the two is under the finger and releases the other.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class HUDManager;

class RightButton : public engine::Component {
  public:
    std::string_view typeName() const override { return "RightButton"; }

    HUDManager* hudManager = nullptr;
    bool overLeft = false;
    bool overThis = false;
    // The left button's object; set by the scene builder.
    engine::GameObject* leftButton = nullptr;

    void awake() override;
    void start() override;
    virtual void OnPress(bool pressed);
    virtual void OnDrag();
};

}  // namespace game
