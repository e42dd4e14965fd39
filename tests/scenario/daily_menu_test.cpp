// The main menu's DAILY RUN is in reach of the arrow keys (and so of a gamepad's d-pad, which
// gives the same keys) and of a click, and starts the day's race with the day's car and level.

#include <string>

#include "game/race/DailyRun.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "menu_fixture.h"

namespace {

class DailyMenu : public MenuFixture {};

}  // namespace

TEST_F(DailyMenu, TheArrowKeysReachDailyRunAndReturnStartsTheDaysRace) {
    bootToMenu({{"daily.date", "2026-12-25"}});
    acceptTerms();
    run("wait 1\n");
    const int carBefore = game::Globals::selectedCar;
    std::string focused;
    for (const char* key : {"right", "right", "right", "right", "up", "up", "right", "down", "right", "down",
                            "left", "down", "down", "right", "right"}) {
        const std::string k(key);
        focused = run("key " + k + " down\nframes 1\nkey " + k + " up\nframes 2\ndump\n")["menu"].value(
            "focused", "");
        if (focused == "Button_Daily_Run") break;
    }
    ASSERT_EQ(focused, "Button_Daily_Run");
    const auto race = run("key return down\nframes 1\nkey return up\nframes 10\ndump\n");
    const game::DailyRun::Day day = game::DailyRun::forDate("2026-12-25");
    EXPECT_EQ(race["scene"], game::GameStateManager::sceneNameFor(day.level));
    EXPECT_EQ(race["globals"]["selectedCar"], day.car);
    EXPECT_EQ(race["daily"]["date"], "2026-12-25");
    // Back to the menu, the garage's car is the player's own again.
    run("call HUDManager mainMenuPressed\nwait 3\n");
    EXPECT_EQ(scene(), "menu");
    EXPECT_EQ(game::Globals::selectedCar, carBefore);
    EXPECT_FALSE(game::DailyRun::active());
}

TEST_F(DailyMenu, AClickStartsIt) {
    bootToMenu({{"daily.date", "2027-01-02"}});
    const auto race = run("click Button_Daily_Run\nframes 10\ndump\n");
    EXPECT_EQ(race["daily"]["date"], "2027-01-02");
    EXPECT_EQ(race["scene"],
              game::GameStateManager::sceneNameFor(game::DailyRun::forDate("2027-01-02").level));
}
