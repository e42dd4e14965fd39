// Game services: the sign-in rules, the saved auto-sign-in flag, and the score achievements.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>

#include <gtest/gtest.h>
#include <sqlite3.h>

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

// Drives the sign-in, score and achievement calls of the global manager through to a local store
// in a temporary folder, then tests that store's SQLite file directly. Static calls on
// MyGameCenterManagerGlobal are checked by what they log, by the saved auto-sign-in flag and by
// what the store holds. Preferences, settings and the GPGSManager instance outlive a test, so the
// fixture resets them before and after each one. The manager owns the store once it is set, and
// the fixture keeps only a borrowed pointer for looking inside. The direct tests need no engine:
// they open, damage and reopen the file by its path.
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
        // The raw pointer has to be taken before the move on the next line, which leaves the
        // unique_ptr empty.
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
    // Starts from false, so the true read back below can only have been written by the successful
    // sign-in.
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
    // The services would now accept a sign-in, so staying signed out below shows that the second
    // call stopped before reaching them.
    engine::Settings::instance().set("services.signin", "ok");
    MyGameCenterManagerGlobal::Authenticate();  // same process: never reaches the services again
    EXPECT_TRUE(log.contains("Ignoring repeated call to Authenticate()."));
    EXPECT_FALSE(MyGameCenterManagerGlobal::IsSignedIn());
    // While signed out, both the score and its achievements are dropped: 900 would be enough to
    // unlock something if it got through.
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
    // The cases share one store, so the counts add up: 249 unlocks nothing, 499 the first, 1999
    // makes three and 5000 five. The last case, 300, still expects five, since a lower score takes
    // no achievement away.
    for (const Case c : {Case{249, 0}, Case{499, 1}, Case{1999, 3}, Case{5000, 5}, Case{300, 5}}) {
        MyGameCenterManagerGlobal::postScore(c.score);
        MyGameCenterManagerGlobal::scoreAchievements(c.score);
        EXPECT_EQ(local->unlockedAchievements().size(), c.unlocked) << c.score;
    }
    // Five scores were posted, so a size of exactly 3 shows the limit at work; the best come
    // first, whatever the order of posting.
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
        // The inner scope closes this store before the next one opens, so what the second one
        // reads must have come from the disk.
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
    // The temporary stream is closed at the end of this statement, so the whole file is already
    // junk, without an SQLite header, when the next store opens it.
    std::ofstream(dir.path() / "gameservices.sqlite3", std::ios::trunc) << std::string(4096, 'x');
    game::LocalGameServices s(dir.path());
    s.reportScore("board", 7);
    // One row means only the new 7: the 1234 from before the damage is not carried over.
    EXPECT_EQ(s.topScores("board", 5).size(), 1u) << "a fresh store after the damaged one";
}

// Damage of each kind is set aside (kept, never deleted) and a fresh, empty store takes its place.
TEST(LocalGameServices, ADamagedStoreIsKeptAsideAndAnEmptyOneTakesItsPlace) {
    struct Case {
        const char* name;
        // Gets the path of the database file and leaves it damaged there, before the store under
        // test is opened.
        std::function<void(const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::filesystem::path& f) { std::ofstream(f) << std::string(4096, 'x'); }},
        {"damaged pages behind a good header",
         [](const std::filesystem::path& f) {
             {
                 game::LocalGameServices s(f.parent_path());
                 // Enough rows to give the file real pages of data for the junk to land on; the
                 // scope then closes the store before the file is edited.
                 for (int i = 0; i < 400; ++i) s.reportScore("board", i);
             }
             // The second and third pages scribbled over, the header kept.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             // Skipping 4096 bytes keeps the first page, where SQLite has its header, so the file
             // still looks like a database. The 8192 bytes of junk then cover offsets 4096 to
             // 12287.
             io.seekp(4096);
             const std::string junk(8192, '\xA5');
             io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
        {"tables of another shape",
         [](const std::filesystem::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             // This is a sound SQLite file with the right table names but none of the expected
             // columns, so only a look at the tables' shape can tell that it is unusable.
             sqlite3_exec(db, "CREATE TABLE scores(x TEXT); CREATE TABLE achievements(y TEXT);", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nmtest::TempDir dir;
        const auto file = dir.path() / "gameservices.sqlite3";
        c.damage(file);
        // Capturing starts after the damage is done, because one of the cases opens a store of its
        // own and its log lines must not count here.
        nmtest::LogCapture log;
        game::LocalGameServices s(dir.path());
        EXPECT_TRUE(s.keptOnDisk());
        EXPECT_TRUE(s.topScores("board", 10).empty()) << "an empty store";
        EXPECT_TRUE(log.contains("kept as")) << "logged";
        int aside = 0;
        // The name is matched by its beginning only, as what follows the dash is left open. Each
        // match adds 1, so the sum must be exactly one file.
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            aside += e.path().filename().string().starts_with("gameservices.sqlite3.damaged-");
        EXPECT_EQ(aside, 1) << "the damaged file is kept";
        s.reportScore("board", 7);
        // Opened while the first store is still alive, so the score of 7 must be on disk as soon
        // as it is reported, not just when the store closes.
        game::LocalGameServices again(dir.path());
        ASSERT_EQ(again.topScores("board", 10).size(), 1u) << "the fresh store keeps new scores";
    }
}

// A file of an earlier version (scores without car and level) is read as it is and gets the
// columns; its old scores show without car and level, new ones with them.
TEST(LocalGameServices, AnOlderStoreKeepsItsScoresAndGainsCarAndLevel) {
    nmtest::TempDir dir;
    const auto file = dir.path() / "gameservices.sqlite3";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "CREATE TABLE scores(leaderboard TEXT NOT NULL, player TEXT NOT NULL, score INTEGER "
                         "NOT NULL, at INTEGER NOT NULL);"
                         "CREATE TABLE achievements(id TEXT PRIMARY KEY, unlocked_at INTEGER NOT NULL);"
                         "INSERT INTO scores VALUES('board', 'Player', 900, 1700000000);"
                         "INSERT INTO achievements VALUES('a250', 1700000000);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    game::LocalGameServices s(dir.path());
    // Set once, before the reports: the details go with both scores that follow, and the row
    // already in the file is left as it was.
    s.setScoreDetails(3, "DESERT");
    s.reportScore("board", 1500);
    s.reportScore("board", 900);  // a tie goes to the earlier score
    // Expected order: 1500, then the old 900, then the new 900. The car tells the two equal scores
    // apart, -1 for the old one and 3 for the new.
    const auto top = s.topScores("board", 10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].score, 1500);
    EXPECT_EQ(top[0].car, 3);
    EXPECT_EQ(top[0].level, "DESERT");
    EXPECT_EQ(top[1].score, 900);
    EXPECT_EQ(top[1].car, -1) << "the old score has no car";
    EXPECT_EQ(top[1].level, "");
    EXPECT_EQ(top[1].at, 1700000000);
    EXPECT_EQ(top[2].car, 3);
    EXPECT_EQ(s.unlockedAt("a250"), 1700000000);
    // An achievement that was never unlocked gives 0 as its time.
    EXPECT_EQ(s.unlockedAt("a500"), 0);
    // Missing columns must be added in place; setting the file aside, as for tables of another
    // shape, would lose the player's scores.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(e.path().filename().string().starts_with("gameservices.sqlite3.damaged"))
            << "not damage";
}

}  // namespace
