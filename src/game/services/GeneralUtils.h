#pragma once
// Store and web pages the game opens: this game's page, the maker's page and a sibling game's.
// The addresses are settings (links.appPage, links.moreApps, store.lumo); only https ones open.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class GeneralUtils {
  public:
    static bool goToAppPage();
    static bool openMoreAppsPage();
    static bool goToLumoPage();
    // Opens the address a setting holds; false (logged) when it is empty or refused.
    static bool openSetting(std::string_view key);
};

// The race HUD's share button: forwards a click to the HUD's share handler.
class ShareButton : public engine::Component {
  public:
    std::string_view typeName() const override { return "ShareButton"; }
    void awake() override;
    void start() override;
    virtual void OnClick();

  private:
    engine::GameObject* osdManager_ = nullptr;
};

}  // namespace game
