#pragma once
// The on-screen headlight flash and horn: every press change of its widget goes to the HUD's selektorPressed.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class HUDManager;

class SelektorButton : public engine::Component {
  public:
    std::string_view typeName() const override { return "SelektorButton"; }

    HUDManager* hudManager = nullptr;

    void awake() override;
    void start() override;
    virtual void OnPress(bool pressed);
};

}  // namespace game
