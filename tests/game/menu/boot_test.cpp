// Boot: saved state into memory, legacy flags carried over, and the menu opened between 1.5 s and
// 4 s depending on the promotion service.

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
    double menuAt = -1;
    void SetUp() override {
        engine::PrefStore::instance().deleteAll();
        engine::Settings::instance().clear();
        game::CrossPromoManager::AServicesInitialized = false;
        game::GPGSManager::Instance().reset();
        game::GPGSManager::Instance().setServices(std::make_unique<game::LocalGameServices>(dir.path()));
        eng = std::make_unique<engine::Engine>(platform);
        eng->registerScene("boot", [](engine::Scene& s) { s.createObject("Boot")->addComponent<game::InitAndGoToMenu>(); });
        eng->registerScene("menu", [this](engine::Scene&) { menuAt = engine::Time::time(); });
    }
    void TearDown() override {
        eng.reset();
        game::GPGSManager::Instance().reset();
        game::CrossPromoManager::AServicesInitialized = false;
        engine::PrefStore::instance().deleteAll();
    }
    void boot() {
        eng->loadSceneNow("boot");
        for (int i = 0; i < 6 * 60 && menuAt < 0; ++i) eng->frame(1.0 / 60.0);
    }
};

TEST_F(BootTest, AFreshInstallationStartsWithTheDefaults) {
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
    SSGM::saveAgreement(true);
    game::SaveHelper::SaveBool(SSGM::HAS_CAR_3, true);  // an older version's flag for car 2
    boot();
    EXPECT_TRUE(game::Globals::hasLevel1);
    EXPECT_FALSE(SSGM::getInstalledAfter160());
    EXPECT_TRUE(game::Globals::hasCar[2]);
    EXPECT_TRUE(SSGM::getHasCar(2)) << "copied to the current key";
}

TEST_F(BootTest, TheMenuOpensAtFourSecondsWhenThePromotionNeverComes) {
    boot();
    ASSERT_GE(menuAt, 0) << "the menu opened";
    EXPECT_GT(menuAt, 4.0);
    EXPECT_LT(menuAt, 4.0 + 0.05);
}

TEST_F(BootTest, TheMenuOpensAfterOneAndAHalfSecondsWhenThePromotionIsReady) {
    eng->loadSceneNow("boot");
    for (int i = 0; i < 18; ++i) eng->frame(1.0 / 60.0);  // 0.3 s
    game::CrossPromoManager::AServicesInitialized = true;
    for (int i = 0; i < 6 * 60 && menuAt < 0; ++i) eng->frame(1.0 / 60.0);
    ASSERT_GE(menuAt, 0);
    EXPECT_GT(menuAt, 1.5);
    EXPECT_LT(menuAt, 1.5 + 0.05);
}

}  // namespace
