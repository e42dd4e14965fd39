#pragma once
// The game's face of the game services: static operations for menus and the race, and a
// component that lives for the whole process and records each sign-in's outcome in the saved key
// WILL_AUTH_GOOGLE, which decides whether the next launch signs in by itself.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class MyGameCenterManagerGlobal : public engine::Component {
  public:
    std::string_view typeName() const override { return "MyGameCenterManagerGlobal"; }

    static void Authenticate();
    static bool IsSignedIn();
    static void SignOut();
    static void postScore(int score);
    static void scoreAchievements(int score);
    static void showLeaderBoard();
    static void showAchievements();
    // A sign-in asked for by a button: true at once when signed in (the sign-in button says so
    // with sayWhenSignedIn); otherwise starts a sign-in and tells the player, as a notice, how it
    // went or why none can start (one failed earlier in this process, or one is under way). True
    // when signed in afterwards.
    static bool signInFromButton(bool sayWhenSignedIn = false);

    void start() override;
    void onEnable() override;
    void onDisable() override;
    virtual void authenticationSucceededEvent();
    virtual void authenticationFailedEvent();

  private:
    int successToken_ = 0, failToken_ = 0;
    // A sign-in the player asked for (a button) is answered with a notice; the automatic one at
    // boot is silent, so it never covers the first screen or a notice that matters more (progress
    // that cannot be saved).
    static inline bool playerAsked_ = false;
};

}  // namespace game
