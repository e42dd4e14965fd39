#pragma once
// The boot component: it lives for the whole process, loads the saved ownership and cash into
// Globals, starts the game-services sign-in and the ad layer, and opens "menu" as soon as the
// promotion service is ready after the first 1.5 s, and at 4 s in any case. A service that knows
// it has nothing to show (no source, a failed fetch, an empty list) is not waited for: the menu
// then opens at 1.5 s.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class InitAndGoToMenu : public engine::Component {
  public:
    std::string_view typeName() const override { return "InitAndGoToMenu"; }

    static constexpr float EARLIEST_MENU = 1.5f;
    static constexpr float LATEST_MENU = 4.0f;

    float crossWaitTimer = 0;
    bool loadingStarted = false;

    void awake() override;
    void start() override;
    void fixedUpdate() override;

    // Steps 2 to 8 of the boot: saved data into memory, with the legacy ownership flags carried.
    // Then the saved graphics setting is put in force (applySavedGraphics).
    static void loadSavedStateIntoGlobals();
    // The sign-in (when the player asked for it before), the ad layer, whose routines run on
    // adHost, and the rewarded-video layer: the boot's services, which a quick race starts alike.
    static void startServices(engine::Component& adHost);
    // The saved graphics setting for the renderer; nothing saved, or a text it does not know
    // (logged), is AUTO; and the mirror switch (on when never saved).
    static void applySavedGraphics();
};

}  // namespace game
