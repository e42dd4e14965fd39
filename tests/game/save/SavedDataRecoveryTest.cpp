// A damaged or unusable store at launch: moved aside, and the game reads its defaults.

#include <fstream>

#include "SaveFixture.h"
#include "game/race/LocalizeAtlas.h"
#include "game/save/SaveGameManager.h"
#include "game/save/SecureSaveGameManager.h"
#include "support/TempDir.h"

namespace {

using game::SaveGameManager;
using game::SecureSaveGameManager;
namespace fs = std::filesystem;

class SavedDataRecoveryTest : public nmtest::SaveFixture {};

TEST_F(SavedDataRecoveryTest, ADamagedStoreIsMovedAsideAndTheGameStartsWithDefaults) {
    SecureSaveGameManager::saveTotalCoins(12000, true);
    SaveGameManager::saveLanguage("French");
    store().close();
    const fs::path file = dataDir() / engine::PrefStore::FILE_NAME;
    {
        std::fstream damage(file, std::ios::binary | std::ios::in | std::ios::out);
        damage.seekp(0);
        damage << "scribbled over by something else";
    }
    game::qnStorage::Reset();
    ASSERT_TRUE(store().open(dataDir()));

    EXPECT_EQ(SecureSaveGameManager::getTotalCoins(), 500);
    EXPECT_EQ(SaveGameManager::getLanguage(), "");
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(dataDir())) {
        keptAside |= entry.path().filename().string().rfind("prefs.sqlite3.damaged-", 0) == 0;
    }
    EXPECT_TRUE(keptAside);

    SecureSaveGameManager::saveTotalCoins(600, true);  // and the fresh store keeps what comes next
    restart();
    EXPECT_EQ(SecureSaveGameManager::getTotalCoins(), 600);
}

TEST_F(SavedDataRecoveryTest, AnUnusableDataFolderStillPlaysWithDefaults) {
    nmtest::TempDir other("save");
    { std::ofstream(other.path() / "file") << "x"; }
    store().close();
    game::qnStorage::Reset();
    EXPECT_FALSE(store().open(other.path() / "file" / "data"));
    EXPECT_EQ(SecureSaveGameManager::getTotalCoins(), 500);
    SecureSaveGameManager::saveTotalCoins(800, true);
    EXPECT_EQ(SecureSaveGameManager::getTotalCoins(), 800);  // for this session
}

}  // namespace

namespace {

// A saved language of absurd length reads as no language: the first-start choice runs again and
// its result replaces the giant in the file.
TEST_F(SavedDataRecoveryTest, ASavedTextOfAbsurdLengthReadsAsItsDefault) {
    SaveGameManager::saveLanguage(std::string(8 * 1024 * 1024, 'E'));
    SecureSaveGameManager::saveTotalCoins(4321, true);
    restart();
    EXPECT_EQ(SaveGameManager::getLanguage(), "");
    EXPECT_EQ(SecureSaveGameManager::getTotalCoins(), 4321) << "the rest of the saved data loads";
    game::LocalizeAtlas::chooseLanguage("German");
    restart();
    EXPECT_EQ(SaveGameManager::getLanguage(), "German");
}

}  // namespace
