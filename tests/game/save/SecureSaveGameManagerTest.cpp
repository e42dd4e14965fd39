// The scrambled saved keys: names, defaults, disk writes, and tampered copies.

#include "game/save/SecureSaveGameManager.h"

#include "SaveFixture.h"
#include "game/save/SaveHelper.h"
#include "game/save/StringEncryptor.h"

namespace {

using game::SaveHelper;
using game::SecureSaveGameManager;
using game::StringEncryptor;

// The getters and saves of SecureSaveGameManager are checked against literal key names, their
// defaults and the moment they reach the disk. Names are tested from both sides: one test writes
// by raw name through SaveHelper and reads through the getter, the next does the reverse, so a
// wrong name on either side shows. The later tests look at the store beneath, where
// hasPendingChanges() tells a forced write from a scheduled one and altered entries bring out the
// defaults.
class SecureSaveGameManagerTest : public nmtest::SaveFixture {};

TEST_F(SecureSaveGameManagerTest, EachFlagHasItsKeyName) {
    // The names are spelled out rather than taken from the class, so renaming a key there fails
    // here. Values already saved under the old name would no longer be found.
    const std::pair<std::string_view, bool (*)()> flags[] = {
        {"3567771sssss", &SecureSaveGameManager::getHasCar2},
        {"3454541ssssa", &SecureSaveGameManager::getHasCar3},
        {"3454541sffgd", &SecureSaveGameManager::getHasCar4},
        {"3454gssv2222", &SecureSaveGameManager::getHasCar5},
        {"3567455bbbbf", &SecureSaveGameManager::getHasLevel1},
        {"35600021aamn", &SecureSaveGameManager::getHasLevel3},
        {"hj66634fdnn9", &SecureSaveGameManager::getInstalledAfter160},
        {"5653agreefaa", &SecureSaveGameManager::getAgreement},
        {"g56hh3djsvb1", &SecureSaveGameManager::getRatedApp},
    };
    for (const auto& [name, get] : flags) {
        // Besides the default, this catches shared names: the flags earlier in the table are
        // already true, so a getter reading one of their keys would fail.
        EXPECT_FALSE(get()) << name;
        SaveHelper::SaveBool(name, true);
        EXPECT_TRUE(get()) << name;
    }
    // This flag defaults to true, so only a stored false proves that the getter reads this key.
    SaveHelper::SaveBool("1133dfvy6dzx", false);
    EXPECT_FALSE(SecureSaveGameManager::getWillAuthGoogle());
    // The car number is the last character of the name: car 3 reads "hascar998813", and car 6
    // "hascar998816".
    SaveHelper::SaveBool("hascar998813", true);
    EXPECT_TRUE(SecureSaveGameManager::getHasCar(3));
    SaveHelper::SaveInt("aaavvvdddeee", 42);
    EXPECT_EQ(SecureSaveGameManager::getTotalCoins(), 42);
    SaveHelper::SaveInt("a4rb67nh12p0", 43);
    EXPECT_EQ(SecureSaveGameManager::getTotalMoneyNew(), 43);
    SaveHelper::SaveBool("tf26qw52v504sdfr", true);
    EXPECT_TRUE(SecureSaveGameManager::getAvailableForCarNew(6));
}

TEST_F(SecureSaveGameManagerTest, SavesWriteUnderTheKeyNames) {
    SecureSaveGameManager::saveHasCar(3, true, true);
    SecureSaveGameManager::saveHasLevel1(true, true);
    SecureSaveGameManager::saveHasLevel3(true, true);
    SecureSaveGameManager::saveInstalledAfter160(true);
    SecureSaveGameManager::saveAgreement(true);
    SecureSaveGameManager::saveWillAuthGoogle(false);
    SecureSaveGameManager::saveRatedApp(true);
    SecureSaveGameManager::saveTotalCoins(1500, true);
    SecureSaveGameManager::saveTotalMoneyNew(2500, true);
    // Each default is the opposite of the value saved, so a key that was never written cannot
    // pass.
    EXPECT_TRUE(SaveHelper::LoadBool("hascar998813", false));
    EXPECT_TRUE(SaveHelper::LoadBool("3567455bbbbf", false));
    EXPECT_TRUE(SaveHelper::LoadBool("35600021aamn", false));
    EXPECT_TRUE(SaveHelper::LoadBool("hj66634fdnn9", false));
    EXPECT_TRUE(SaveHelper::LoadBool("5653agreefaa", false));
    EXPECT_FALSE(SaveHelper::LoadBool("1133dfvy6dzx", true));
    EXPECT_TRUE(SaveHelper::LoadBool("g56hh3djsvb1", false));
    EXPECT_EQ(SaveHelper::LoadInt("aaavvvdddeee", 0), 1500);
    EXPECT_EQ(SaveHelper::LoadInt("a4rb67nh12p0", 0), 2500);
}

TEST_F(SecureSaveGameManagerTest, CashCarsAndLevelsAreWrittenToDiskAtOnce) {
    using Save = void (*)();
    // Lambdas without captures convert to plain function pointers, which lets saves with different
    // arguments share one table.
    const std::pair<const char*, Save> forced[] = {
        {"cash", [] { SecureSaveGameManager::saveTotalCoins(700, true); }},
        {"total money", [] { SecureSaveGameManager::saveTotalMoneyNew(700, true); }},
        {"car", [] { SecureSaveGameManager::saveHasCar(2, true, true); }},
        {"level 1", [] { SecureSaveGameManager::saveHasLevel1(true, true); }},
        {"level 3", [] { SecureSaveGameManager::saveHasLevel3(true, true); }},
    };
    for (const auto& [what, save] : forced) {
        save();
        EXPECT_FALSE(store().hasPendingChanges()) << what;
    }
    // Saving cash appears in both tables, because its last argument decides between a write now
    // and one left for later. The other saves here take no such argument.
    const std::pair<const char*, Save> scheduled[] = {
        {"cash without a write", [] { SecureSaveGameManager::saveTotalCoins(800, false); }},
        {"installed after 1.60", [] { SecureSaveGameManager::saveInstalledAfter160(true); }},
        {"agreement", [] { SecureSaveGameManager::saveAgreement(true); }},
        {"sign-in", [] { SecureSaveGameManager::saveWillAuthGoogle(false); }},
        {"rated", [] { SecureSaveGameManager::saveRatedApp(true); }},
    };
    for (const auto& [what, save] : scheduled) {
        save();
        EXPECT_TRUE(store().hasPendingChanges()) << what;  // left to the store's schedule
        // Clears the pending state. Without it, the next entry would pass on the change left by
        // the one before.
        SaveHelper::WriteToDisc();
    }
}

TEST_F(SecureSaveGameManagerTest, ConfirmedCashSurvivesAQuitWithoutAnyFurtherWrite) {
    SecureSaveGameManager::saveTotalCoins(9000, true);
    SecureSaveGameManager::saveHasCar(6, true, true);
    // Read straight from a second store on the same folder: what is on disk now.
    engine::PrefStore other;
    // The second store is opened without a restart() first, because values saved without a forced
    // write survive a restart too, and the check would then prove nothing.
    ASSERT_TRUE(other.open(dataDir()));
    EXPECT_EQ(StringEncryptor::DecryptStr(other.getString(StringEncryptor::EncryptStr("aaavvvdddeee"))),
              "9000");
    EXPECT_EQ(StringEncryptor::DecryptStr(other.getString(StringEncryptor::EncryptStr("hascar998816"))),
              "True");
}

TEST_F(SecureSaveGameManagerTest, AlteredCashStartsAgainFrom500AndAnAlteredFlagReadsFalse) {
    SecureSaveGameManager::saveTotalCoins(3000, true);
    SecureSaveGameManager::saveHasCar(5, true, true);
    SecureSaveGameManager::saveWillAuthGoogle(false);
    // Three kinds of damage: a first copy replaced by a properly scrambled other value, a control
    // copy that is not a scrambled text of the flag, and a first copy removed. Each breaks the
    // pair, so each getter falls back to its own default.
    store().setString(StringEncryptor::EncryptStr("aaavvvdddeee"), StringEncryptor::EncryptStr("999999"));
    store().setString(StringEncryptor::EncryptStrControl("hascar998815"), "garbage");
    store().deleteKey(StringEncryptor::EncryptStr("1133dfvy6dzx"));
    restart();
    EXPECT_EQ(SecureSaveGameManager::getTotalCoins(), 500);
    EXPECT_FALSE(SecureSaveGameManager::getHasCar(5));
    // False was saved above, so reading true shows that the default is returned and not the
    // surviving control copy.
    EXPECT_TRUE(SecureSaveGameManager::getWillAuthGoogle());  // its default
}

TEST_F(SecureSaveGameManagerTest, CashIsStoredAsGivenAndNeverReadAsNegative) {
    SecureSaveGameManager::saveTotalCoins(-5, true);
    // The limit is applied on reading, not on saving: -5 stays in the store and getTotalCoins()
    // turns it into 0.
    EXPECT_EQ(SaveHelper::LoadInt(SecureSaveGameManager::TOTAL_COINS, 500), -5);
    EXPECT_EQ(SecureSaveGameManager::getTotalCoins(), 0);
    // A stored zero is a real value, so it reads as 0 and not as the starting 500.
    SecureSaveGameManager::saveTotalCoins(0, true);
    EXPECT_EQ(SecureSaveGameManager::getTotalCoins(), 0);
}

}  // namespace
