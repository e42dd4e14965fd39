#pragma once
// MenuButton: a click calls a handler by name on a target object, with an optional whole-number
// argument (the car tiles call carPressed with their car number). GUIButton covers handlers
// without an argument; the tiles of a list need one.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class MenuButton : public engine::Component {
  public:
    std::string_view typeName() const override { return "MenuButton"; }
    engine::GameObject* target = nullptr;
    std::string handler;
    std::optional<int> argument;

    void awake() override;
    // Calls the handler; false (logged) when the target or its handler is missing.
    virtual bool OnClick();
};

}  // namespace game
