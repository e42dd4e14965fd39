// Boot: saved state into memory, legacy flags carried over, and the menu opened between 1.5 s and
// 4 s depending on what the promotion service knows.

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "game/gameservices/GPGSManager.h"
#include "game/menu/InitAndGoToMenu.h"
#include "game/promo/CrossPromoManager.h"
#include "game/promo/PromoFixture.h"
#include "game/race/Globals.h"
#include "game/save/SaveHelper.h"
#include "game/save/SecureSaveGameManager.h"
#include "support/TempDir.h"

namespace {

using SSGM = game::SecureSaveGameManager;

struct BootTest : ::testing::Test {
    nmtest::TempDir dir;
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> eng;
    // Engine time in seconds at which the menu scene was loaded. Negative means not yet, which is
    // what the frame loops test to know when to stop.
    double menuAt = -1;
    void SetUp() override {
        // Preferences, settings and the managers are process-wide, so whatever an earlier test
        // left in them must go before the engine is built.
        engine::PrefStore::instance().deleteAll();
        engine::Settings::instance().clear();
        game::CrossPromoManager::AServicesInitialized = false;
        game::GPGSManager::Instance().reset();
        game::GPGSManager::Instance().setServices(std::make_unique<game::LocalGameServices>(dir.path()));
        eng = std::make_unique<engine::Engine>(platform);
        eng->registerScene(
            "boot", [](engine::Scene& s) { s.createObject("Boot")->addComponent<game::InitAndGoToMenu>(); });
        eng->registerScene("menu", [this](engine::Scene&) { menuAt = engine::Time::time(); });
    }
    void TearDown() override {
        // The engine goes first, while the services and preferences its scene was started with are
        // still in place.
        eng.reset();
        game::GPGSManager::Instance().reset();
        game::CrossPromoManager::AServicesInitialized = false;
        engine::PrefStore::instance().deleteAll();
    }
    void boot() {
        eng->loadSceneNow("boot");
        // At most 360 frames, six seconds of game time: beyond the longest wait of 4 s, yet finite
        // if the menu never opens.
        for (int i = 0; i < 6 * 60 && menuAt < 0; ++i) eng->frame(1.0 / 60.0);
    }
};

TEST_F(BootTest, AFreshInstallationStartsWithTheDefaults) {
    // The array is static and outlives a test. Starting from all false proves that cars 0 and 4
    // below are granted by the boot itself.
    game::Globals::hasCar.fill(false);
    boot();
    EXPECT_EQ(game::Globals::totalCoins, 500);
    EXPECT_EQ(game::Globals::hasCar, (std::array<bool, 7>{true, false, false, false, true, false, false}));
    EXPECT_FALSE(game::Globals::hasLevel1) << "SUBURB waits for a video";
    EXPECT_TRUE(game::Globals::hasLevel2);
    EXPECT_FALSE(game::Globals::hasLevel3);
    EXPECT_TRUE(SSGM::getInstalledAfter160());
    EXPECT_TRUE(game::GPGSManager::Instance().Authenticating()) << "a sign-in is under way";
    EXPECT_FALSE(SSGM::getHasCar(4)) << "the premium car is owned without being saved";
}

TEST_F(BootTest, AcceptedTermsWithoutTheNewFlagKeepSuburbAndLegacyCarsCarryOver) {
    // Both flags are saved before the boot, since the boot is what reads them. Accepted terms mark
    // an existing player, so level 1 stays open, unlike on the fresh installation above.
    SSGM::saveAgreement(true);
    game::SaveHelper::SaveBool(SSGM::HAS_CAR_3, true);  // an older version's flag for car 2
    boot();
    EXPECT_TRUE(game::Globals::hasLevel1);
    EXPECT_FALSE(SSGM::getInstalledAfter160());
    EXPECT_TRUE(game::Globals::hasCar[2]);
    EXPECT_TRUE(SSGM::getHasCar(2)) << "copied to the current key";
}

TEST_F(BootTest, TheMenuOpensAfterOneAndAHalfSecondsWhenThePromotionIsReady) {
    eng->loadSceneNow("boot");
    for (int i = 0; i < 18; ++i) eng->frame(1.0 / 60.0);  // 0.3 s
    // Ready at 0.3 s, far ahead of the menu: the lower bound below shows that readiness does not
    // cut the 1.5 s short.
    game::CrossPromoManager::AServicesInitialized = true;
    for (int i = 0; i < 6 * 60 && menuAt < 0; ++i) eng->frame(1.0 / 60.0);
    ASSERT_GE(menuAt, 0);
    EXPECT_GT(menuAt, 1.5);
    // The margin of 0.05 s is three frames of 1/60 s.
    EXPECT_LT(menuAt, 1.5 + 0.05);
}

// The promotion service as the boot meets it, from the remote configuration on: a service that
// knows it has nothing to show is not waited for, a promotion ready in time opens the menu in the
// first step after 1.5 s, and one still on its way is waited for up to 4 s.
using BootWait = nmtest::PromoFixture;

TEST_F(BootWait, TheMenuWaitsOnlyForAPromotionOnItsWay) {
    struct Case {
        const char* what;
        std::string source;  // promo.source; the configuration written is `ads`
        nlohmann::json ads;  // null: none written
        double menuAt;
    };
    const std::string config = (dataDir() / "remote.json").string();
    nlohmann::json slow = ad("slow", "main");
    slow["sourceMediaAndroid"] = server.url("/slow/slow.png");
    const Case cases[] = {
        {"no source", "", nullptr, 1.5},
        {"a source that cannot be read", (dataDir() / "nothing-here.json").string(), nullptr, 1.5},
        {"a list with no ad", config, nlohmann::json::array(), 1.5},
        {"an unreadable list", config, "not a list", 1.5},
        {"an ad with its picture carried, ready at once", config,
         nlohmann::json::array({ad("carried", "main")}), 1.5},
        {"an ad whose picture is still on its way", config, nlohmann::json::array({slow}), 4.0},
    };
    // Each case is a whole session: the source and its file are set before the services start, and
    // `quit` ends the session before the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Settings::instance().set("promo.source", c.source);
        // A string goes into the file directly, giving {"ads":"not a list"}: valid JSON whose list
        // has the wrong type. An empty array is not null, so it is still written, by
        // `writeConfig`.
        if (c.ads.is_string())
            nmtest::writeFile(dataDir() / "remote.json", nlohmann::json{{"ads", c.ads}}.dump());
        else if (!c.ads.is_null())
            writeConfig(c.ads);
        game::services::startLocal(dataDir(), game::services::assetDir());
        const double at = bootUntilMenu();
        ASSERT_GE(at, 0) << "the menu opened";
        EXPECT_GT(at, c.menuAt);
        // For the slow picture the window is 4.0 to 4.05 s, so the boot must give up waiting; for
        // the others it is 1.5 to 1.55 s.
        EXPECT_LT(at, c.menuAt + 0.05);
        quit();
    }
}

}  // namespace
