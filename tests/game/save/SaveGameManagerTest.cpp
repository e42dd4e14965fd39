// The saved game data: every key under its name, its default, the migration rule between the old
// and the new keys, and the disk writes.

#include "game/save/SaveGameManager.h"

#include <functional>
#include <limits>
#include <string>

#include "SaveFixture.h"
#include "game/race/Globals.h"
#include "game/save/SaveHelper.h"
#include "game/save/SecureSaveGameManager.h"
#include "game/save/StorageUnit.h"
#include "game/save/qnStorage.h"
#include "support/LogCapture.h"

namespace {

using game::SaveGameManager;
using game::SaveHelper;
using game::SecureSaveGameManager;

// Most tests write through one side and read through the other: a setter against the raw text in
// the store, or a raw text against a getter after a restart. Which keys hold the total money and
// the owned cars depends on whether the data carries a marker of an older version.
class SaveGameManagerTest : public nmtest::SaveFixture {
  protected:
    // Data begun under a version before 1.6 carries one of its markers.
    void markAsOlderVersion(std::string_view marker) {
        // Written past the unit, straight into the store: the value under its prefixed name and
        // the id in the unit's list, where each id ends with a percent sign. The list is replaced
        // as a whole, so ids listed earlier are dropped. The restart makes the unit anew, so that
        // it reads these texts.
        store().setString("_tavrisk_persistent_" + std::string(marker), "True");
        store().setString("_tavrisk_allkeys_persistent", std::string(marker) + "%");
        restart();
    }
};

TEST_F(SaveGameManagerTest, AFreshInstallationReadsTheDefaults) {
    // Coins and total money are separate values with separate defaults: 500 coins to start with,
    // but no money under the older name.
    EXPECT_EQ(SecureSaveGameManager::getTotalCoins(), 500);
    EXPECT_EQ(SaveGameManager::getTotalMoney(), 0);
    for (int car = 0; car < game::Globals::CAR_COUNT; ++car) {
        EXPECT_FALSE(SecureSaveGameManager::getHasCar(car));
        EXPECT_FALSE(SaveGameManager::getAvailableForCar(car));
        EXPECT_EQ(SaveGameManager::getSpeedLevelForCar(car), 0);
        EXPECT_EQ(SaveGameManager::getHandlingLevelForCar(car), 0);
        EXPECT_EQ(SaveGameManager::getBrakingLevelForCar(car), 0);
        EXPECT_EQ(SaveGameManager::getCurColorNoForCar(car), 0);
        EXPECT_EQ(SaveGameManager::getCurWheelNoForCar(car), 0);
    }
    // Cars 0 and 4 are owned through the mirrors only.
    EXPECT_TRUE(game::Globals::hasCar[0]);
    EXPECT_TRUE(game::Globals::hasCar[game::Globals::PREMIUM_CAR_INDEX]);
    EXPECT_FALSE(SecureSaveGameManager::getHasCar2());
    EXPECT_FALSE(SecureSaveGameManager::getHasCar3());
    EXPECT_FALSE(SecureSaveGameManager::getHasCar4());
    EXPECT_FALSE(SecureSaveGameManager::getHasCar5());
    EXPECT_FALSE(SecureSaveGameManager::getHasLevel1());
    EXPECT_FALSE(SecureSaveGameManager::getHasLevel3());
    EXPECT_FALSE(SecureSaveGameManager::getInstalledAfter160());
    EXPECT_FALSE(SecureSaveGameManager::getAgreement());
    // The one flag here that starts as true, so a missing key must not simply read as false.
    EXPECT_TRUE(SecureSaveGameManager::getWillAuthGoogle());
    EXPECT_FALSE(SecureSaveGameManager::getRatedApp());
    EXPECT_EQ(SaveGameManager::getMusicVolume(), 0.0f);
    EXPECT_EQ(SaveGameManager::getSoundVolume(), 0.0f);
    EXPECT_FALSE(SaveGameManager::getPlayedOnce());
    EXPECT_EQ(SaveGameManager::getBestSprintScoreNormal(), 0.0f);
    EXPECT_EQ(SaveGameManager::getSteeringMode(), "");
    EXPECT_EQ(SaveGameManager::getAccelerationMode(), "");
    EXPECT_EQ(SaveGameManager::getLanguage(), "");
    EXPECT_FALSE(SaveGameManager::getPlayedOnceMainMenu());
    EXPECT_FALSE(SaveGameManager::getWhatsNewShownOnce());
    EXPECT_FALSE(SaveGameManager::playedBefore16());
    EXPECT_EQ(SaveGameManager::getTimesPlayed(), 0);
}

TEST_F(SaveGameManagerTest, UnitKeysHaveTheirNames) {
    SaveGameManager::saveMusicVolume(0.75f);
    SaveGameManager::saveSoundVolume(0.5f);
    SaveGameManager::savePlayedOnce(true);
    SaveGameManager::saveSpeedLevelForCar(3, 2);
    SaveGameManager::saveHandlingLevelForCar(3, 4);
    SaveGameManager::saveBrakingLevelForCar(3, 1);
    SaveGameManager::saveCurColorNoForCar(3, 5);
    SaveGameManager::saveCurWheelNoForCar(3, 6);
    SaveGameManager::saveBestSprintScoreNormal(1234.5f);
    SaveGameManager::saveSteeringMode("TILT");
    SaveGameManager::saveAccelerationMode("MANUAL");
    SaveGameManager::saveLanguage("Turkish");
    // These texts are the saved format, which data already on disk depends on. Flags are stored as
    // "True", and numbers use a decimal point and no trailing zeros.
    const std::map<std::string, std::string> expected = {
        {"_tavrisk_persistent_musicVolume", "0.75"},
        {"_tavrisk_persistent_soundVolume", "0.5"},
        {"_tavrisk_persistent_playedOnce", "True"},
        {"_tavrisk_persistent_car3_SpeedLevel", "2"},
        {"_tavrisk_persistent_car3_HandlingLevel", "4"},
        {"_tavrisk_persistent_car3_BrakingLevel", "1"},
        {"_tavrisk_persistent_car3_CurColorNo", "5"},
        {"_tavrisk_persistent_car3_CurWheelNo", "6"},
        {"_tavrisk_persistent_bestSprintScoreNormal", "1234.5"},
        {"_tavrisk_persistent_steeringMode", "TILT"},
        {"_tavrisk_persistent_accelerationMode", "MANUAL"},
        {"_tavrisk_persistent_language", "Turkish"},
    };
    // The fallback text tells a key that is missing from one that is stored empty.
    for (const auto& [name, text] : expected) EXPECT_EQ(store().getString(name, "<absent>"), text) << name;
    // None of these forces a disk write.
    EXPECT_TRUE(store().hasPendingChanges());
}

TEST_F(SaveGameManagerTest, PerCarKeysUseTheDecimalCarNumber) {
    // The number has two digits, so a key built from a single digit would not find it. The text is
    // put in by hand first, so reading and key building are checked apart from the setters.
    store().setString("_tavrisk_persistent_car12_SpeedLevel", "9");
    store().setString("_tavrisk_allkeys_persistent", "car12_SpeedLevel%");
    restart();
    EXPECT_EQ(SaveGameManager::getSpeedLevelForCar(12), 9);
    EXPECT_EQ(SaveGameManager::carKey(12, SaveGameManager::SPEED_LEVEL), "car12_SpeedLevel");
}

TEST_F(SaveGameManagerTest, EveryValueRoundTripsThroughARestart) {
    // 0.75, 0.25 and 987.25 are exact in binary, so they can be compared with == after their trip
    // through text.
    SaveGameManager::saveMusicVolume(0.75f);
    SaveGameManager::saveSoundVolume(0.25f);
    SaveGameManager::savePlayedOnce(true);
    for (int car = 0; car < 7; ++car) {
        // For any one car the five values differ, so a getter that reads a neighbouring field's
        // key is caught: car 2 has 3, 4, 5, 6 and 7.
        SaveGameManager::saveSpeedLevelForCar(car, car + 1);
        SaveGameManager::saveHandlingLevelForCar(car, car + 2);
        SaveGameManager::saveBrakingLevelForCar(car, car + 3);
        SaveGameManager::saveCurColorNoForCar(car, car + 4);
        SaveGameManager::saveCurWheelNoForCar(car, car + 5);
    }
    SaveGameManager::saveTotalMoney(4321, true);
    SaveGameManager::saveBestSprintScoreNormal(987.25f);
    SaveGameManager::saveSteeringMode("WHEEL");
    SaveGameManager::saveAccelerationMode("AUTO");
    SaveGameManager::saveLanguage("German");
    SaveGameManager::incrementTimesPlayed();
    restart();
    EXPECT_EQ(SaveGameManager::getMusicVolume(), 0.75f);
    EXPECT_EQ(SaveGameManager::getSoundVolume(), 0.25f);
    EXPECT_TRUE(SaveGameManager::getPlayedOnce());
    for (int car = 0; car < 7; ++car) {
        EXPECT_EQ(SaveGameManager::getSpeedLevelForCar(car), car + 1);
        EXPECT_EQ(SaveGameManager::getHandlingLevelForCar(car), car + 2);
        EXPECT_EQ(SaveGameManager::getBrakingLevelForCar(car), car + 3);
        EXPECT_EQ(SaveGameManager::getCurColorNoForCar(car), car + 4);
        EXPECT_EQ(SaveGameManager::getCurWheelNoForCar(car), car + 5);
    }
    EXPECT_EQ(SaveGameManager::getTotalMoney(), 4321);
    EXPECT_EQ(SaveGameManager::getBestSprintScoreNormal(), 987.25f);
    EXPECT_EQ(SaveGameManager::getSteeringMode(), "WHEEL");
    EXPECT_EQ(SaveGameManager::getAccelerationMode(), "AUTO");
    EXPECT_EQ(SaveGameManager::getLanguage(), "German");
    EXPECT_EQ(SaveGameManager::getTimesPlayed(), 1);
}

TEST_F(SaveGameManagerTest, NegativeTotalMoneyIsStoredAsZero) {
    // A positive amount goes in first, so the 0 below shows that the negative one replaced it and
    // was not just ignored.
    SaveGameManager::saveTotalMoney(100, true);
    SaveGameManager::saveTotalMoney(-20, true);
    EXPECT_EQ(SaveGameManager::getTotalMoney(), 0);
    // Reads the stored text itself: the amount is held at 0 when it is written, not only when it
    // is read.
    EXPECT_EQ(SaveHelper::LoadString("a4rb67nh12p0", "<absent>"), "0");
}

TEST_F(SaveGameManagerTest, IncreasingTotalMoneyOnAFreshInstallationUsesTheNewKeyAndWritesToDisk) {
    // There is no marker of an older version here, so the amount goes under the new key and the
    // old one must not even be created. Unlike the plain setters, this call leaves nothing
    // pending.
    SaveGameManager::increaseTotalMoney(300);
    EXPECT_FALSE(store().hasPendingChanges());  // forced to disk
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(SaveHelper::LoadInt("a4rb67nh12p0", -1), 300);
    EXPECT_FALSE(store().hasKey("_tavrisk_persistent_totalMoney"));
    SaveGameManager::increaseTotalMoney(200);
    EXPECT_EQ(SaveGameManager::getTotalMoney(), 500);
}

TEST_F(SaveGameManagerTest, TotalMoneyHoldsAtTheTopOfTheRange) {
    // Only 5 below the maximum, so adding 100 would overflow an int. The total has to stop at the
    // maximum instead of wrapping to a negative amount, which would then be stored as 0.
    SaveGameManager::saveTotalMoney(std::numeric_limits<int>::max() - 5, true);
    SaveGameManager::increaseTotalMoney(100);
    EXPECT_EQ(SaveGameManager::getTotalMoney(), std::numeric_limits<int>::max());
}

TEST_F(SaveGameManagerTest, AvailabilityOnAFreshInstallationReadsTheNewKey) {
    // This key answers for car 3 below, through both getters. Car 2 is marked as available only
    // under the old name, which must not count without a marker of an older version.
    SaveHelper::SaveBool("tf23qw52v504sdfr", true);
    store().setString("_tavrisk_persistent_car2_Available", "True");  // ignored on this path
    store().setString("_tavrisk_allkeys_persistent", "car2_Available%");
    restart();
    EXPECT_TRUE(SaveGameManager::getAvailableForCar(3));
    EXPECT_FALSE(SaveGameManager::getAvailableForCar(2));
    EXPECT_TRUE(SecureSaveGameManager::getAvailableForCarNew(3));
}

// Either marker alone is enough to keep a player on the old keys, so the whole test runs once for
// each.
TEST_F(SaveGameManagerTest, OlderPlayersKeepTheOldKeys) {
    for (std::string_view marker :
         {SaveGameManager::WHATS_NEW_SHOWN_ONCE, SaveGameManager::PLAYED_ONCE_MAIN_MENU}) {
        SCOPED_TRACE(std::string(marker));
        // Removes what the round before left behind, such as car 5 and the amounts. The restart
        // inside markAsOlderVersion then gives units that no longer hold them.
        SaveHelper::DeleteAllKeys();
        markAsOlderVersion(marker);
        EXPECT_TRUE(SaveGameManager::playedBefore16());

        // The scrambled keys are there but ignored.
        SaveHelper::SaveInt("a4rb67nh12p0", 777);
        SaveHelper::SaveBool("tf21qw52v504sdfr", true);
        EXPECT_EQ(SaveGameManager::getTotalMoney(), 0);
        EXPECT_FALSE(SaveGameManager::getAvailableForCar(1));

        game::qnStorage::persistent().Set("car5_Available", true, true);
        EXPECT_TRUE(SaveGameManager::getAvailableForCar(5));
        SaveGameManager::saveTotalMoney(250, true);
        // The amount lands under the old name, and the decoy is still 777 afterwards, so nothing
        // was written to both places.
        EXPECT_EQ(store().getString("_tavrisk_persistent_totalMoney"), "250");
        EXPECT_EQ(SaveHelper::LoadInt("a4rb67nh12p0", -1), 777);  // nothing copied between the pairs
        SaveGameManager::increaseTotalMoney(50);
        EXPECT_EQ(SaveGameManager::getTotalMoney(), 300);
        SaveGameManager::saveTotalMoney(-1, true);
        // Negative amounts are held at 0 on the old path as well.
        EXPECT_EQ(store().getString("_tavrisk_persistent_totalMoney"), "0");
        restart();
        // The marker has to outlive the saves. If it were lost, the player would be switched to
        // the new keys and would see 777 in place of their own money.
        EXPECT_TRUE(SaveGameManager::playedBefore16());  // read, never written away
    }
}

TEST_F(SaveGameManagerTest, TimesPlayedCountsUp) {
    for (int i = 0; i < 3; ++i) SaveGameManager::incrementTimesPlayed();
    // The counter lives in the unit under this id. Its stored text is checked along with the
    // getter, since saved games depend on the name.
    EXPECT_EQ(store().getString("_tavrisk_persistent_mdf64lx20dg"), "3");
    EXPECT_EQ(SaveGameManager::getTimesPlayed(), 3);
}

TEST_F(SaveGameManagerTest, UnitValuesThatDoNotParseReadAsZero) {
    store().setString("_tavrisk_persistent_mdf64lx20dg", "lots");
    store().setString("_tavrisk_persistent_musicVolume", "loud");
    // Both ids are listed, so the zeros below come from texts that can't be read as numbers, not
    // from ids that were left out.
    store().setString("_tavrisk_allkeys_persistent", "mdf64lx20dg%musicVolume%");
    restart();
    EXPECT_EQ(SaveGameManager::getTimesPlayed(), 0);
    EXPECT_EQ(SaveGameManager::getMusicVolume(), 0.0f);
    // An unreadable count is taken as 0, so the next race makes it 1 and puts a proper number over
    // the broken text.
    SaveGameManager::incrementTimesPlayed();
    EXPECT_EQ(SaveGameManager::getTimesPlayed(), 1);
}

// Some locales write 0.75 as "0,75". Stopping at the comma would give 0 and silence the game, so
// the comma has to be read as a decimal point.
TEST_F(SaveGameManagerTest, VolumesWrittenWithADecimalCommaAreKept) {
    store().setString("_tavrisk_persistent_musicVolume", "0,75");
    store().setString("_tavrisk_persistent_soundVolume", "0,5");
    store().setString("_tavrisk_allkeys_persistent", "musicVolume%soundVolume%");
    restart();
    EXPECT_EQ(SaveGameManager::getMusicVolume(), 0.75f);
    EXPECT_EQ(SaveGameManager::getSoundVolume(), 0.5f);
    // Reading and saving the same value is enough to change the stored text to the form with a
    // point.
    SaveGameManager::saveMusicVolume(SaveGameManager::getMusicVolume());
    EXPECT_EQ(store().getString("_tavrisk_persistent_musicVolume"), "0.75");  // rewritten with a point
}

}  // namespace

namespace {

// Stored numbers outside their ranges, as a hand edit or a faulty version leaves them: each read
// gives a value in range, and the log names the key.
TEST_F(SaveGameManagerTest, StoredNumbersOutsideTheirRangesReadWithinThem) {
    // A plain function pointer lets one table drive the different getters. The last field is false
    // for values that are already in range: those must come back as they are and must not be
    // logged.
    struct Case {
        const char* id;  // in the unit "persistent"
        const char* stored;
        float (*read)();
        float expected;
        bool repaired = true;
    };
    // Volumes are held between 0 and 1, but only finite numbers go to the nearest end: 1e30 reads
    // as 1, while inf reads as 0, the same as nan. The best score has no upper limit, so 1e30
    // stays, but negative and non-finite scores become 0.
    const Case cases[] = {
        {"musicVolume", "nan", &SaveGameManager::getMusicVolume, 0.0f},
        {"musicVolume", "inf", &SaveGameManager::getMusicVolume, 0.0f},
        {"musicVolume", "-5", &SaveGameManager::getMusicVolume, 0.0f},
        {"musicVolume", "1e30", &SaveGameManager::getMusicVolume, 1.0f},
        {"soundVolume", "-inf", &SaveGameManager::getSoundVolume, 0.0f},
        {"soundVolume", "1.5", &SaveGameManager::getSoundVolume, 1.0f},
        {"soundVolume", "0.25", &SaveGameManager::getSoundVolume, 0.25f, false},
        {"bestSprintScoreNormal", "nan", &SaveGameManager::getBestSprintScoreNormal, 0.0f},
        {"bestSprintScoreNormal", "inf", &SaveGameManager::getBestSprintScoreNormal, 0.0f},
        {"bestSprintScoreNormal", "-40", &SaveGameManager::getBestSprintScoreNormal, 0.0f},
        {"bestSprintScoreNormal", "1e30", &SaveGameManager::getBestSprintScoreNormal, 1e30f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " = " + c.stored);
        // A new capture for each case, so that a message from an earlier case with the same id
        // can't satisfy this one.
        nmtest::LogCapture log;
        // The setters are passed by and the text goes straight into the store, so the restart is
        // needed before a getter can see it.
        store().setString("_tavrisk_persistent_" + std::string(c.id), c.stored);
        store().setString("_tavrisk_allkeys_persistent", std::string(c.id) + "%");
        restart();
        EXPECT_EQ(c.read(), c.expected);
        // Works both ways: a repaired value must be logged with its id, and for a sound value the
        // id must not appear at all.
        EXPECT_EQ(log.contains(c.id), c.repaired) << log.text();
    }

    struct IntCase {
        const char* name;
        // The bad number is stored below the level of the setters, which might hold it at 0
        // themselves, so it is the getter that is tested.
        std::function<void()> store;
        int (*read)();
    };
    // Cash of -300 has to read as 0, not as the 500 that a missing key gives. The total money is
    // read from its new key here because no marker of an older version is present yet.
    const IntCase ints[] = {
        {"cash", [] { SaveHelper::SaveInt(SecureSaveGameManager::TOTAL_COINS, -300); },
         &SecureSaveGameManager::getTotalCoins},
        {"total money", [] { SaveHelper::SaveInt(SecureSaveGameManager::TOTAL_MONEY_NEW, -1); },
         &SaveGameManager::getTotalMoney},
        {"races played", [] { game::qnStorage::persistent().Set(SaveGameManager::TIMES_PLAYED, -7, true); },
         &SaveGameManager::getTimesPlayed},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.name);
        c.store();
        restart();
        EXPECT_EQ(c.read(), 0);
    }
    // Older players' total money lives in the unit.
    markAsOlderVersion(SaveGameManager::WHATS_NEW_SHOWN_ONCE);
    // Set directly on the unit, so -50 really is stored; saveTotalMoney would have made it 0.
    game::qnStorage::persistent().Set(SaveGameManager::TOTAL_MONEY, -50, true);
    EXPECT_EQ(SaveGameManager::getTotalMoney(), 0);
}

}  // namespace
