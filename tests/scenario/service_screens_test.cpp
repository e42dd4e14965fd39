// The game services' own screens and the notices around them, played from the menu and the race:
// the leaderboard and achievements opened from the main screen and from the game over, sign-in
// that says how it went, purchases short of cash, links without a browser, and an exit dialog
// without promotion.

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Notice.h"
#include "engine/ui/Widgets.h"
#include "game/gameservices/ServiceScreens.h"
#include "game/race/HUDManager.h"
#include "menu_fixture.h"

namespace {

using game::Globals;
using game::MManager;
using GSM = game::GameStateManager;
using json = nlohmann::json;

class ServiceScreensTest : public MenuFixture {
  protected:
    std::string notice(const json& d) { return d["notice"].is_null() ? "" : d["notice"].get<std::string>(); }
    std::string detail(const json& d) {
        return d["noticeDetail"].is_null() ? "" : d["noticeDetail"].get<std::string>();
    }
    // From the main screen through the garage into JAPAN with car 0, until the race runs.
    void raceJapan() {
        run("click Button_Play\nwait 0.6\nclick Car_0\nwait 0.6\nclick Level_0\nframes 3\n");
        ASSERT_EQ(scene(), "lvl_son5");
        for (int i = 0; i < 40 && GSM::gameState != game::GameState::RUNNING; ++i) run("wait 0.25\n");
        ASSERT_EQ(GSM::gameState, game::GameState::RUNNING);
    }
    // A crash with no video to buy a continue: the game over follows and posts the score.
    void crashWithScore(float score) {
        game::HUDManager::curScore = score;
        GSM::carState = game::CarState::CRASHED;
        ++GSM::timesCrashed;
        run("wait 2\n");
        ASSERT_TRUE(dump()["hud"]["panels"]["Panel_GameOver"].get<bool>());
    }
    static std::string today() { return game::ServiceScreens::formatDay(std::time(nullptr)); }
};

TEST_F(ServiceScreensTest, BeforeAnyRaceTheLeaderboardSaysNoScoresAndTheTrophiesAreLocked) {
    bootToMenu();
    acceptTerms();
    json d = run("click Button_Scores\nframes 1\ndump\n");
    EXPECT_EQ(d["menu"]["currentMenu"], MManager::PANEL_LEADERBOARD);
    EXPECT_EQ(d["serviceScreen"]["screen"], "leaderboard");
    EXPECT_TRUE(d["serviceScreen"]["empty"].get<bool>());
    EXPECT_TRUE(d["serviceScreen"]["rows"].empty());
    EXPECT_TRUE(shown("Label_No_Scores"));
    EXPECT_EQ(d["buttons"].size(), 1u) << "the screen covers the menu: only its Back is in reach";
    EXPECT_TRUE(d["buttons"].contains("Button_Leaderboard_Back"));
    back();
    d = dump();
    EXPECT_EQ(d["menu"]["currentMenu"], MManager::PANEL_MAIN);
    EXPECT_TRUE(d["serviceScreen"].is_null());

    d = run("click Button_Trophies\nframes 1\ndump\n");
    EXPECT_EQ(d["menu"]["currentMenu"], MManager::PANEL_ACHIEVEMENTS);
    const json& rows = d["serviceScreen"]["rows"];
    ASSERT_EQ(rows.size(), 5u);
    const char* names[] = {"Score 250 points", "Score 500 points", "Score 1000 points", "Score 2000 points",
                           "Score 5000 points"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i]["name"], names[i]);
        EXPECT_EQ(rows[i]["state"], "LOCKED");
        EXPECT_EQ(rows[i]["date"], "");
    }
    d = run("click Button_Achievements_Back\nframes 1\ndump\n");
    EXPECT_EQ(d["menu"]["currentMenu"], MManager::PANEL_MAIN);
}

TEST_F(ServiceScreensTest, TheScoreJustEarnedShowsFromTheGameOverAndFromTheMenu) {
    bootToMenu({{"ads.video", "none"}});
    acceptTerms();
    raceJapan();
    crashWithScore(1234.4f);

    // From the game over: the leaderboard key, then Back (the key) returns to the game over.
    json d = run("click Button_Leaderboards\nframes 1\ndump\n");
    EXPECT_EQ(d["hud"]["openPanel"], "Panel_Leaderboard");
    EXPECT_EQ(d["hud"]["closeDialogCallback"], "serviceScreenBackPressed");
    ASSERT_EQ(d["serviceScreen"]["rows"].size(), 1u);
    const json row = d["serviceScreen"]["rows"][0];
    EXPECT_EQ(row, (json{{"rank", "1"},
                         {"score", "1234"},
                         {"car", "SPARROW"},
                         {"level", "JAPAN"},
                         {"date", today()},
                         {"highlighted", true}}));
    back(0.1);
    d = dump();
    EXPECT_TRUE(d["serviceScreen"].is_null());
    EXPECT_EQ(d["hud"]["openPanel"], "Panel_GameOver") << "Back closed the screen, not the game over";
    EXPECT_EQ(d["hud"]["closeDialogCallback"], "");

    // The same with a gamepad: B is the Back key; the d-pad moves the focus and A presses.
    auto padPress = [&](engine::PadButton button) {
        engine::Input::queuePadButton(button, true);
        run("frames 1\n");
        engine::Input::queuePadButton(button, false);
        run("frames 1\n");
    };
    run("click Button_Leaderboards\nframes 1\n");
    padPress(engine::PadButton::B);
    d = dump();
    EXPECT_TRUE(d["serviceScreen"].is_null()) << "B closes the leaderboard";
    EXPECT_EQ(d["hud"]["openPanel"], "Panel_GameOver");
    run("click Button_Leaderboards\nframes 1\n");
    padPress(engine::PadButton::DpadDown);
    EXPECT_EQ(dump()["hud"]["focused"], "Button_Leaderboard_Back") << "the focus stays on the open screen";
    padPress(engine::PadButton::A);
    EXPECT_TRUE(dump()["serviceScreen"].is_null()) << "A presses its Back";

    d = run("click Button_Achievements\nframes 1\ndump\n");
    EXPECT_EQ(d["hud"]["openPanel"], "Panel_Achievements");
    const json& trophies = d["serviceScreen"]["rows"];
    ASSERT_EQ(trophies.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const bool earned = i < 3;  // 250, 500 and 1000 are reached by 1234
        EXPECT_EQ(trophies[i]["state"], earned ? "UNLOCKED" : "LOCKED") << i;
        EXPECT_EQ(trophies[i]["date"], earned ? today() : "") << i;
    }
    run("click Button_Achievements_Back\nframes 1\nclick Button_MainMenu_GameOver\nframes 3\n");
    ASSERT_EQ(scene(), "menu");

    // From the menu: the best score on the main screen, the same row in the leaderboard.
    run("frames 2\n");
    EXPECT_EQ(object("Label_Best_Score")->getComponent<engine::UILabel>()->text, "BEST 1234");
    d = run("click Button_Scores\nframes 1\ndump\n");
    ASSERT_EQ(d["serviceScreen"]["rows"].size(), 1u);
    EXPECT_EQ(d["serviceScreen"]["rows"][0], row);
}

TEST_F(ServiceScreensTest, TheScoreButtonsSignInFirstAndSayWhenTheyCannot) {
    // The boot's sign-in fails: the buttons cannot ask again in this process and say so.
    bootToMenu({{"services.signin", "fail"}});
    acceptTerms();
    for (const char* button : {"Button_Scores", "Button_Trophies", "Button_SignIn"}) {
        const json d = run(std::string("click ") + button + "\nframes 1\ndump\n");
        EXPECT_EQ(notice(d), "Sign-in failed") << button;
        EXPECT_EQ(detail(d), "Restart the game to try signing in again") << button;
        EXPECT_TRUE(d["serviceScreen"].is_null()) << button;
        EXPECT_EQ(d["menu"]["currentMenu"], MManager::PANEL_MAIN) << button;
    }

    // Signed in: signing out is said and real; the scores button then signs in again first.
    bootToMenu();
    acceptTerms();
    json d = run("click Button_SignOut\nframes 1\ndump\n");
    EXPECT_EQ(notice(d), "Signed out");
    EXPECT_FALSE(d["signedIn"].get<bool>());
    d = run("click Button_Scores\nframes 1\ndump\n");
    EXPECT_EQ(notice(d), "Signed in as Player");
    EXPECT_TRUE(d["signedIn"].get<bool>());
    EXPECT_EQ(d["serviceScreen"]["screen"], "leaderboard");

    // Once signed in, the scores button just opens its screen; the sign-in button says who is in.
    d = run("click Button_Leaderboard_Back\nwait 5\nclick Button_Scores\nframes 1\ndump\n");
    EXPECT_EQ(d["serviceScreen"]["screen"], "leaderboard");
    EXPECT_TRUE(d["notice"].is_null());
    d = run("click Button_Leaderboard_Back\nclick Button_SignIn\nframes 1\ndump\n");
    EXPECT_EQ(notice(d), "Signed in as Player");
}

TEST_F(ServiceScreensTest, APurchaseShortOfCashSaysHowMuchIsMissing) {
    struct Case {
        const char* tile;
        int cash;
        const char* notice;  // empty: bought
    };
    for (const Case c :
         {Case{"Car_1", 500, "You need 7000 more cash"}, Case{"Car_1", 7499, "You need 1 more cash"},
          Case{"Car_1", 7500, ""}, Case{"Level_3", 0, "You need 25000 more cash"},
          Case{"Level_3", 24999, "You need 1 more cash"}, Case{"Level_3", 25000, ""}}) {
        SCOPED_TRACE(std::string(c.tile) + " with " + std::to_string(c.cash));
        bootToMenu();
        acceptTerms();
        engine::Notice::clear();  // the boot's sign-in notice, which may still be up
        setCash(c.cash);
        const bool car = std::string(c.tile).starts_with("Car");
        run(car ? "click Button_Play\nwait 0.6\n" : "click Button_Play\nwait 0.6\nclick Car_0\nwait 0.6\n");
        const json d = run(std::string("click ") + c.tile + "\nframes 1\ndump\n");
        EXPECT_EQ(notice(d), c.notice);
        const bool bought = car ? Globals::hasCar[1] : Globals::hasLevel3;
        EXPECT_EQ(bought, std::string(c.notice).empty());
        EXPECT_EQ(Globals::totalCoins, bought ? 0 : c.cash) << "a refused purchase costs nothing";
    }
}

TEST_F(ServiceScreensTest, ALinkWithoutABrowserShowsItsAddressAndCopiesIt) {
    struct Case {
        const char* path;  // the clicks from a fresh start
        const char* setting;
    };
    for (const Case c :
         {Case{"click Button_Terms\n", "links.termsOfService"},
          Case{"click Button_Privacy\n", "links.privacyPolicy"},
          Case{"click Button_Agree_Start\nclick Button_MoreGames\n", "links.moreApps"},
          Case{"click Button_Agree_Start\nclick Button_Rate\nwait 0.6\nclick Button_Rate_Yes\n",
               "links.appPage"}}) {
        SCOPED_TRACE(c.setting);
        bootToMenu({{"platform.openUrl", "log"}});
        const std::string address = engine::Settings::instance().getString(c.setting);
        ASSERT_FALSE(address.empty());
        const json d = run(std::string(c.path) + "frames 1\ndump\n");
        EXPECT_EQ(notice(d), "No browser could be opened. The address is copied:");
        EXPECT_EQ(detail(d), address);
        EXPECT_EQ(d["clipboard"], address);
    }
    // With a browser, the page opens and nothing is said.
    bootToMenu();
    engine::Notice::clear();  // the boot's sign-in notice, which may still be up
    const json d = run("click Button_Terms\nframes 1\ndump\n");
    EXPECT_TRUE(d["notice"].is_null());
    const auto& opened =
        dynamic_cast<const engine::HeadlessPlatform&>(game->engine().platform()).openedUrls();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), engine::Settings::instance().getString("links.termsOfService"));
}

TEST_F(ServiceScreensTest, WithoutPromotionTheExitDialogShowsNoEmptyTiles) {
    bootToMenu();
    acceptTerms();
    const json d = run("click Button_Exit\nwait 0.7\ndump\n");
    EXPECT_EQ(d["menu"]["currentMenu"], MManager::PANEL_EXIT);
    EXPECT_FALSE(shown("Exit_Ad_1"));
    EXPECT_FALSE(shown("Exit_Ad_2"));
    EXPECT_FALSE(shown("Label_Exit_More"));
    EXPECT_TRUE(d["buttons"].contains("Button_Exit_Yes"));
    EXPECT_TRUE(d["buttons"].contains("Button_Exit_No"));
    EXPECT_FALSE(d["buttons"].contains("Exit_Ad_1"));
}

}  // namespace
