#pragma once
// The component of the small scene "menu_loader": every switch between menu and race passes
// through it, so the old scene is gone before the next one is built.

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace game {

class MenuLoader : public engine::Component {
  public:
    std::string_view typeName() const override { return "MenuLoader"; }
    void start() override;
    // The scene that menuToLoad names: "game" and "restart" open the selected level's scene,
    // anything else is a scene name.
    static std::string nextSceneName();
};

}  // namespace game
