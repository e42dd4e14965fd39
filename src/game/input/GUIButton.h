#pragma once
// A button that calls an operation by name on click: the handler functionName of the component
// whose type is className on the object instance. Handlers are the components' published
// operations (Component::registerHandler); one that expects an argument cannot be bound here.

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class GUIButton : public engine::Component {
  public:
    std::string_view typeName() const override { return "GUIButton"; }

    engine::GameObject* instance = nullptr;
    std::string className;
    std::string functionName;

    void awake() override;
    // Calls the bound operation; false (logged) when the object, component or handler is missing.
    virtual bool OnClick();
};

}  // namespace game
