// The way from launch to the race: the boot scene, the first-run agreement, the garage's
// purchases and unlocks, the rewarded videos of the menu, and the loader between menu and race.

#include <array>
#include <limits>

#include "content/ContentPaths.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Widgets.h"
#include "game/input/Controls.h"
#include "game/save/SecureSaveGameManager.h"
#include "game/vehicle/CarProperties.h"
#include "menu_fixture.h"

using SSGM = game::SecureSaveGameManager;
using game::Globals;
using game::MManager;

// Needs the menu scene to be up: menu() is null when no MManager is found, and its result is used
// here unchecked, so call it after bootToMenu. Disk and memory are both set because the tests read
// the cash back from each.
void MenuFixture::setCash(int cash) {
    SSGM::saveTotalCoins(cash, true);
    Globals::totalCoins = cash;
    menu()->updateTotalCoinsLabel();
}

namespace {

using MenuGarage = MenuFixture;

// With no arguments bootToMenu makes a new data folder, so the values below are a first run's
// defaults and not those of an earlier test.
TEST_F(MenuGarage, AFreshInstallationBootsIntoTheAgreementThenTheMenu) {
    bootToMenu();
    const auto d = dump();
    EXPECT_EQ(d["globals"]["totalCoins"], 500);
    // Indexes 0 and 4 are the cars owned from the start. The whole array is compared, so its
    // length of seven counts too.
    EXPECT_EQ(d["globals"]["hasCar"], (std::array<bool, 7>{true, false, false, false, true, false, false}));
    EXPECT_EQ(d["globals"]["hasLevel1"], false);
    EXPECT_EQ(d["globals"]["hasLevel2"], true);
    EXPECT_EQ(d["globals"]["hasLevel3"], false);
    EXPECT_EQ(d["menu"]["totalCoinsText"], "500");
    EXPECT_EQ(d["menu"]["currentMenu"], 0);
    EXPECT_TRUE(d["menu"]["panels"]["Panel_Agreement"]);
    EXPECT_FALSE(d["menu"]["panels"]["Panel_Cross_Main"]) << "no promotion on the first opening";
    // Lock overlays: SUBURB and FOREST locked; cars 0 and 4 show no price.
    EXPECT_TRUE(switchedOn("Level_1_Lock"));
    // switchedOn and not shown: the levels and cars panels are still closed, so shown would be
    // false even for an overlay that is switched on.
    EXPECT_FALSE(switchedOn("Level_2_Lock"));
    EXPECT_TRUE(switchedOn("Level_3_Lock"));
    EXPECT_FALSE(switchedOn("Car_0_Buy"));
    EXPECT_FALSE(switchedOn("Car_4_Buy"));
    EXPECT_TRUE(switchedOn("Car_1_Buy"));
    EXPECT_TRUE(switchedOn("Car_4_Owned"));
    EXPECT_FALSE(switchedOn("Car_1_Owned"));

    // back() also waits 0.7 s, longer than a panel's fade of about half a second, so an exit
    // dialog that did open would be up when the next line looks for it.
    back();
    EXPECT_FALSE(shown("Panel_Exit")) << "the Back key is ignored while the agreement is shown";
    acceptTerms();
    EXPECT_FALSE(shown("Panel_Agreement"));
    EXPECT_TRUE(SSGM::getAgreement());
}

// Buying a car takes exactly its price or nothing, and does not choose it.
TEST_F(MenuGarage, BuyingACarNeedsItsFullPrice) {
    struct Case {
        int cash;
        bool bought;
        int cashAfter;
    };
    // The price is 7500: 7499 is one short and must leave both cash and car as they were, 7500 is
    // exact and leaves 0. The buying case has to stay last, because the steps after the loop go on
    // in its game.
    for (const Case c : {Case{500, false, 500}, Case{7499, false, 7499}, Case{7500, true, 0}}) {
        SCOPED_TRACE(c.cash);
        bootToMenu();
        acceptTerms();
        setCash(c.cash);
        // Each wait of 0.6 s outlasts a fade (2 units of opacity a second, so 0.5 s from 0 to 1).
        // Without it the next click would come while the panel is still fading.
        run("click Button_Play\nwait 0.6\nclick Car_1\nwait 0.6\n");
        EXPECT_EQ(Globals::hasCar[1], c.bought);
        EXPECT_EQ(SSGM::getHasCar(1), c.bought);
        EXPECT_EQ(Globals::totalCoins, c.cashAfter);
        EXPECT_EQ(SSGM::getTotalCoins(), c.cashAfter);
        EXPECT_EQ(menu()->totalCoinsLabelMenu->text, std::to_string(c.cashAfter));
        EXPECT_EQ(shown("Car_1_Buy"), !c.bought);
        EXPECT_EQ(shown("Car_1_Owned"), c.bought);
        EXPECT_EQ(currentMenu(), MManager::PANEL_CARS) << "the cars panel stays open";
        EXPECT_EQ(Globals::selectedCar, 0) << "buying never chooses the car";
    }
    // The next tap on the bought car chooses it and opens the levels panel.
    run("click Car_1\nwait 0.6\n");
    // This is still the game of the last case, where car 1 was bought but car 0 stayed selected,
    // so the change to 1 comes from the second tap alone.
    EXPECT_EQ(Globals::selectedCar, 1);
    EXPECT_EQ(game::GameStateManager::scoreMultiplier, 15);
    EXPECT_FLOAT_EQ(game::GameStateManager::carSpeed, 115);
    EXPECT_EQ(currentMenu(), MManager::PANEL_LEVELS);
    EXPECT_TRUE(shown("Panel_Levels"));
    EXPECT_FALSE(shown("Panel_Cars"));
}

TEST_F(MenuGarage, ForestCostsTwentyFiveThousandAndDoesNotStartTheRace) {
    // One below the price and exactly the price: 24999 stays whole and the level stays locked,
    // 25000 goes to 0 and unlocks it.
    for (const auto& [cash, unlocked] : {std::pair{24999, false}, std::pair{25000, true}}) {
        SCOPED_TRACE(cash);
        bootToMenu();
        acceptTerms();
        setCash(cash);
        run("click Button_Play\nwait 0.6\nclick Car_0\nwait 0.6\nclick Level_3\nframes 2\n");
        // Two frames are enough to expose a race started by mistake, since a level that does start
        // has left the menu for menu_loader after one frame.
        EXPECT_EQ(scene(), "menu");
        EXPECT_EQ(Globals::hasLevel3, unlocked);
        EXPECT_EQ(SSGM::getHasLevel3(), unlocked);
        EXPECT_EQ(Globals::totalCoins, unlocked ? 0 : cash);
        EXPECT_EQ(SSGM::getTotalCoins(), unlocked ? 0 : cash);
        EXPECT_EQ(switchedOn("Level_3_Lock"), !unlocked);
    }
    // Unlocked, the tile now races.
    run("click Level_3\nframes 3\n");
    // Three frames cover the whole way: the first ends in menu_loader, the next two bring up the
    // race scene.
    EXPECT_EQ(scene(), "lvl_son6");
}

TEST_F(MenuGarage, ACompletedVideoFromTheSuburbTileUnlocksItWithoutCash) {
    bootToMenu();
    acceptTerms();
    run("click Button_Play\nwait 0.6\nclick Car_0\nwait 0.6\nclick Level_1\nwait 0.5\n");
    // The flag marks the video as watched for the level and not for cash. It must be set before
    // the video finishes, as the same "ad finish" pays 500 when the video came from the free cash
    // panel.
    EXPECT_TRUE(menu()->watchedForLevel1);
    run("ad finish\nwait 0.3\n");
    EXPECT_TRUE(Globals::hasLevel1);
    EXPECT_TRUE(SSGM::getHasLevel1());
    EXPECT_FALSE(switchedOn("Level_1_Lock"));
    EXPECT_EQ(Globals::totalCoins, 500) << "no cash for an unlock";
    EXPECT_FALSE(shown("Panel_Congrats")) << "no notice for an unlock";
    EXPECT_EQ(scene(), "menu");
    run("click Level_1\nframes 3\n");
    EXPECT_EQ(scene(), "lvl_son2");

    // restart() clears hasLevel1 in memory but keeps the data folder, so a true value afterwards
    // can only have been read from disk.
    restart();
    EXPECT_TRUE(Globals::hasLevel1) << "the unlock was saved";
    EXPECT_FALSE(switchedOn("Level_1_Lock"));
}

TEST_F(MenuGarage, TheFreeCashVideoPaysOnlyWhenWatchedToTheEnd) {
    bootToMenu();
    acceptTerms();
    run("click Button_FreeCoins\nwait 0.6\nclick Button_Watch_Video\nwait 0.5\nad close\nwait 0.5\n");
    EXPECT_EQ(Globals::totalCoins, 500) << "a video closed early pays nothing";
    EXPECT_FALSE(shown("Panel_Congrats"));

    // Four seconds outlast the 3 s between two checks for a video, so another can be ready after
    // the one closed early. Finishing it adds 500 to the untouched 500, which gives 1000.
    run("wait 4\nclick Button_Watch_Video\nwait 0.5\nad finish\nwait 0.3\n");
    EXPECT_FALSE(menu()->watchedForLevel1);
    EXPECT_EQ(Globals::totalCoins, 1000);
    EXPECT_EQ(SSGM::getTotalCoins(), 1000);
    EXPECT_TRUE(shown("Panel_Congrats"));
    EXPECT_EQ(menu()->label_congrats_text->text, "CONGRATS!    YOU  HAVE  WON  500");
    EXPECT_EQ(currentMenu(), MManager::PANEL_REWARD);
    EXPECT_EQ(menu()->totalCoinsLabelMenu->text, "1000");
    // No wait is needed after OK: the notice closes at once and hands the focus back to the panel
    // beneath it.
    run("click Button_Congrats_OK\n");
    EXPECT_EQ(currentMenu(), MManager::PANEL_FREE_COINS);

    // restart() sets totalCoins to 0 first, so the 1000 below comes from the save and not from
    // memory.
    restart();
    EXPECT_EQ(dump()["globals"]["totalCoins"], 1000) << "the reward was saved at once";
    EXPECT_EQ(menu()->totalCoinsLabelMenu->text, "1000");
}

TEST_F(MenuGarage, FreeCashAtTheTopOfTheRangeStaysThere) {
    bootToMenu();
    acceptTerms();
    // The reward of 500 would pass the top of int by 400: 2147483547 + 500 = 2147484047, against a
    // maximum of 2147483647. The sum has to stop at the maximum in memory, on disk and in the
    // label, and not wrap to a negative number.
    setCash(std::numeric_limits<int>::max() - 100);
    run("click Button_FreeCoins\nwait 0.6\nclick Button_Watch_Video\nwait 0.5\nad finish\nwait 0.3\n");
    EXPECT_EQ(Globals::totalCoins, std::numeric_limits<int>::max());
    EXPECT_EQ(SSGM::getTotalCoins(), std::numeric_limits<int>::max());
    EXPECT_EQ(menu()->totalCoinsLabelMenu->text, "2147483647");
}

TEST_F(MenuGarage, WithoutAVideoTheNoVideoNoticeComesBackToFreeCash) {
    bootToMenu({{"ads.video", "none"}});
    acceptTerms();
    EXPECT_FALSE(shown("Sprite_FreeCoins_RedMark"));
    EXPECT_FALSE(game::PanelRotator::canShake);
    // Level_1 is still locked here, so its tile asks for a video. With none to show, the notice is
    // up right after the click, without a fade to wait for.
    run("click Button_Play\nwait 0.6\nclick Car_0\nwait 0.6\nclick Level_1\n");
    EXPECT_TRUE(shown("Panel_NoVideo"));
    EXPECT_EQ(currentMenu(), MManager::PANEL_NO_VIDEO);
    EXPECT_FALSE(Globals::hasLevel1);
    run("click Button_NoVid_OK\n");
    EXPECT_FALSE(shown("Panel_NoVideo"));
    EXPECT_EQ(currentMenu(), MManager::PANEL_FREE_COINS) << "also when the notice came from a level tile";
}

TEST_F(MenuGarage, TheRedMarkShowsWhileAVideoIsAvailable) {
    bootToMenu();
    run("wait 3.1\n");  // the check repeats every 3 s until a video has loaded
    // The agreement has not been accepted and still lies over the main screen. shown only asks
    // whether the object and its parents are active, not whether something covers it.
    EXPECT_TRUE(shown("Sprite_FreeCoins_RedMark"));
    EXPECT_TRUE(game::PanelRotator::canShake);
}

// Choosing car 6 and JAPAN races car 6 through the loader; the race's main-menu button comes back.
// The desktop's driving aids (pedal keys, steering keys) are on for the race only.
TEST_F(MenuGarage, AChosenCarAndLevelLeadIntoTheRaceAndBackToTheMenu) {
    bootToMenu();
    EXPECT_FALSE(game::Controls::drive().driving()) << "the menu: keys move the focus, pedals hold no finger";
    acceptTerms();
    // Set in memory only, so that the tap on Car_6 chooses the car instead of trying to buy it for
    // 75000 with the first run's 500.
    Globals::hasCar[6] = true;
    // Stops after one frame to catch the loader while it is the active scene; the two frames run
    // later carry it on into the race.
    run("click Button_Play\nwait 0.6\nclick Car_6\nwait 0.6\nclick Level_0\nframes 1\n");
    EXPECT_EQ(scene(), "menu_loader");
    EXPECT_EQ(game::GameStateManager::menuToLoad, "game");
    EXPECT_FALSE(game::Controls::drive().driving());
    run("frames 2\n");
    ASSERT_EQ(scene(), "lvl_son5");
    EXPECT_TRUE(game::Controls::drive().driving()) << "the race";
    EXPECT_FLOAT_EQ(game::GameStateManager::carSpeed, 165);
    EXPECT_EQ(game::GameStateManager::scoreMultiplier, 30);
    engine::GameObject* car = game->engine().find("car6");
    ASSERT_NE(car, nullptr) << "the template of car 6";
    auto* props = car->getComponent<game::CarProperties>();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->getCarID(), 6);
    EXPECT_FLOAT_EQ(props->getCost(), 75000);
    EXPECT_EQ(props->getScoreMultiplier(), 30);
    EXPECT_FALSE(props->getIsPremium());

    // Calls the button's handler by name, so the pause screen need not be opened first. The way
    // back takes the same steps as the way in: one frame to the loader, two more to the menu.
    run("wait 1\ncall HUDManager mainMenuPressed\nframes 1\n");
    EXPECT_EQ(scene(), "menu_loader");
    EXPECT_FALSE(game::Controls::drive().driving()) << "off as the race's scene goes";
    run("frames 2\n");
    ASSERT_EQ(scene(), "menu");
    // One more frame lets the menu's components start before its state is read, as startInDir does
    // after a boot.
    run("frames 1\n");
    EXPECT_EQ(currentMenu(), MManager::PANEL_MAIN);
    EXPECT_FALSE(shown("Panel_Agreement")) << "accepted once, never asked again";
    EXPECT_TRUE(Globals::openedMainMenu);
}

// First launch: the agreement and no promotion; the next opening shows the service's main ad.
TEST_F(MenuGarage, ThePromotionDialogWaitsForTheNextOpeningAfterTheAgreement) {
    const std::string source = (content::assetDir() / "promo" / "sample-remote-config.json").string();
    bootToMenu({{"promo.source", source}});
    // The pause gives the promotion time to appear, so that its absence means it was held back and
    // not merely late.
    run("wait 1.5\n");
    EXPECT_FALSE(shown("Panel_Cross_Main"));
    run("click Button_Agree_Start\nwait 1.5\n");
    EXPECT_FALSE(shown("Panel_Cross_Main")) << "not until the next menu start";

    // The race serves only to load the menu scene a second time within the same run, now with the
    // agreement accepted. The last wait covers the loader and the dialog's opening.
    run("click Button_Play\nwait 0.6\nclick Car_0\nwait 0.6\nclick Level_0\nwait 1\n"
        "call HUDManager mainMenuPressed\nwait 2\n");
    ASSERT_EQ(scene(), "menu");
    EXPECT_TRUE(shown("Panel_Cross_Main"));
    EXPECT_EQ(currentMenu(), MManager::PANEL_CROSS_MAIN);
    // The promoted game's picture: the carried image of the sample's main ad (512 x 256).
    ASSERT_NE(menu()->crossAd->picture, nullptr);
    EXPECT_EQ(menu()->crossAd->picture->width, 512);
    EXPECT_EQ(menu()->crossAd->picture->height, 256);
    ASSERT_NE(menu()->crossIcon->picture, nullptr) << "the icon ad's badge on the more-games button";
    EXPECT_EQ(menu()->crossIcon->picture->width, 128);
    // The dialog has to be closed first: the exit button belongs to the main screen, which must
    // have the focus again.
    back();
    EXPECT_FALSE(shown("Panel_Cross_Main"));
    EXPECT_EQ(currentMenu(), MManager::PANEL_MAIN);

    // The exit dialog fills its tiles from the same service.
    run("click Button_Exit\nwait 0.6\n");
    // The sample has exactly two exit ads: both tiles show a picture.
    EXPECT_NE(menu()->exitAd1->picture, nullptr);
    EXPECT_NE(menu()->exitAd2->picture, nullptr);
}

}  // namespace
