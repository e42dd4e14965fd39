// Game services: the sign-in rules, the saved auto-sign-in flag, and the score achievements.

#include <fstream>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "game/gameservices/GPGSManager.h"
#include "game/gameservices/MyGameCenterManagerGlobal.h"
#include "game/save/SecureSaveGameManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using game::GPGSManager;
using game::MyGameCenterManagerGlobal;

struct GameServicesTest : ::testing::Test {
    nmtest::TempDir dir;
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> eng;
    game::LocalGameServices* local = nullptr;
    void SetUp() override {
        engine::PrefStore::instance().deleteAll();
        engine::Settings::instance().clear();
        eng = std::make_unique<engine::Engine>(platform);
        eng->registerScene("boot", [](engine::Scene& s) {
            s.createObject("GameCenter")->addComponent<MyGameCenterManagerGlobal>();
        });
        eng->loadSceneNow("boot");
        GPGSManager::Instance().reset();
        auto services = std::make_unique<game::LocalGameServices>(dir.path());
        local = services.get();
        GPGSManager::Instance().setServices(std::move(services));
    }
    void TearDown() override {
        GPGSManager::Instance().reset();
        eng.reset();
        engine::PrefStore::instance().deleteAll();
        engine::Settings::instance().clear();
    }
};

TEST_F(GameServicesTest, ASuccessfulSignInKeepsAutoSignInOn) {
    game::SecureSaveGameManager::saveWillAuthGoogle(false);
    nmtest::LogCapture log;
    MyGameCenterManagerGlobal::Authenticate();
    EXPECT_TRUE(MyGameCenterManagerGlobal::IsSignedIn());
    EXPECT_TRUE(log.contains("TRY Authenticate()"));
    EXPECT_TRUE(log.contains("**** Authenticated. Hello, Player (local-player)"));
    EXPECT_TRUE(log.contains("--------authenticationSucceededEvent---------"));
    EXPECT_TRUE(game::SecureSaveGameManager::getWillAuthGoogle());
    MyGameCenterManagerGlobal::Authenticate();
    EXPECT_TRUE(log.contains("Ignoring repeated call to Authenticate()."));
}

TEST_F(GameServicesTest, AFailedSignInTurnsAutoSignInOffAndLaterTriesOnlyWarn) {
    engine::Settings::instance().set("services.signin", "fail");
    nmtest::LogCapture log;
    MyGameCenterManagerGlobal::Authenticate();
    EXPECT_FALSE(MyGameCenterManagerGlobal::IsSignedIn());
    EXPECT_TRUE(log.contains("**** Failed to authenticate with NetworkError"));
    EXPECT_FALSE(game::SecureSaveGameManager::getWillAuthGoogle());
    engine::Settings::instance().set("services.signin", "ok");
    MyGameCenterManagerGlobal::Authenticate();  // same process: never reaches the services again
    EXPECT_TRUE(log.contains("Ignoring repeated call to Authenticate()."));
    EXPECT_FALSE(MyGameCenterManagerGlobal::IsSignedIn());
    MyGameCenterManagerGlobal::postScore(900);
    MyGameCenterManagerGlobal::scoreAchievements(900);
    EXPECT_TRUE(local->topScores(GPGSManager::Instance().defaultLeaderBoardID, 10).empty())
        << "nothing posted";
    EXPECT_TRUE(local->unlockedAchievements().empty());
}

TEST_F(GameServicesTest, ScoresReachTheLeaderboardAndUnlockTheirThresholds) {
    MyGameCenterManagerGlobal::Authenticate();
    struct Case {
        int score;
        std::size_t unlocked;
    };
    for (const Case c : {Case{249, 0}, Case{499, 1}, Case{1999, 3}, Case{5000, 5}, Case{300, 5}}) {
        MyGameCenterManagerGlobal::postScore(c.score);
        MyGameCenterManagerGlobal::scoreAchievements(c.score);
        EXPECT_EQ(local->unlockedAchievements().size(), c.unlocked) << c.score;
    }
    const auto top = local->topScores(GPGSManager::Instance().defaultLeaderBoardID, 3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].score, 5000);
    EXPECT_EQ(top[1].score, 1999);
    MyGameCenterManagerGlobal::showLeaderBoard();
    EXPECT_EQ(local->takeScreenRequest(), "leaderboard");
    EXPECT_EQ(local->takeScreenRequest(), "") << "taken once";
}

TEST(LocalGameServices, ScoresSurviveARestartAndADamagedFileIsSetAside) {
    nmtest::TempDir dir;
    {
        game::LocalGameServices s(dir.path());
        s.reportScore("board", 1234);
        s.reportProgress("ach", 100);
    }
    {
        game::LocalGameServices s(dir.path());
        ASSERT_EQ(s.topScores("board", 5).size(), 1u);
        EXPECT_EQ(s.topScores("board", 5)[0].score, 1234);
        EXPECT_EQ(s.unlockedAchievements(), std::vector<std::string>{"ach"});
    }
    std::ofstream(dir.path() / "gameservices.sqlite3", std::ios::trunc) << std::string(4096, 'x');
    game::LocalGameServices s(dir.path());
    s.reportScore("board", 7);
    EXPECT_EQ(s.topScores("board", 5).size(), 1u) << "a fresh store after the damaged one";
}

}  // namespace
