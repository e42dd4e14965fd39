// Storage units and their registry: plain-text entries, the index, and every rule of loading,
// setting and deleting.

#include "game/save/StorageUnit.h"

#include "SaveFixture.h"
#include "game/save/qnStorage.h"

namespace {

using game::qnStorage;
using game::StorageUnit;

// StorageUnit is a dictionary of ids and texts mirrored into the store as plain entries, and
// qnStorage makes the units and keeps them. Setting a value writes the entry
// "_tavrisk_<unit>_<id>" and the index "_tavrisk_allkeys_<unit>", and loading walks the index to
// learn which entries to fetch. After that the unit answers from memory, so a test that changes
// the store directly needs a new unit, restart() or qnStorage::Reset() before the change is seen.
// The temporary unit offers the same calls but stays out of the store.
class StorageUnitTest : public nmtest::SaveFixture {};

TEST_F(StorageUnitTest, AFreshUnitIsEmptyAndReadsDefaults) {
    StorageUnit& unit = qnStorage::persistent();
    EXPECT_TRUE(unit.GetAll().empty());
    EXPECT_FALSE(unit.Has("a"));
    EXPECT_EQ(unit.GetInt("a"), 0);
    EXPECT_EQ(unit.GetFloat("a"), 0.0f);
    EXPECT_FALSE(unit.GetBool("a"));
    EXPECT_EQ(unit.GetString("a"), "");
}

TEST_F(StorageUnitTest, SetStoresTheTextAndTheIndexAndSurvivesARestart) {
    qnStorage::persistent().Set("a", 5, true);
    EXPECT_EQ(store().getString("_tavrisk_persistent_a"), "5");
    EXPECT_NE(store().getString("_tavrisk_allkeys_persistent").find("a%"), std::string::npos);
    restart();
    EXPECT_EQ(qnStorage::persistent().GetInt("a"), 5);
}

TEST_F(StorageUnitTest, TheIndexListsEveryIdFollowedByAPercentSign) {
    StorageUnit& unit = qnStorage::persistent();
    unit.Set("b", 2, true);
    unit.Set("a", 1, true);
    unit.Set("c", 3, true);
    // The ids come out sorted, not in the order they were set: b, a, c gives "a%b%c%". The sign
    // ends each id rather than separating two, so the last one has it as well.
    EXPECT_EQ(store().getString("_tavrisk_allkeys_persistent"), "a%b%c%");  // enumeration order
}

TEST_F(StorageUnitTest, TextsOfEachType) {
    StorageUnit& unit = qnStorage::persistent();
    unit.Set("int", -20, true);
    unit.Set("long", std::int64_t{-9000000000}, true);
    unit.Set("float", 0.75f, true);
    unit.Set("true", true, true);
    unit.Set("false", false, true);
    // C++ overload rules convert a string literal to bool sooner than to a string_view, so this
    // line checks that the literal is stored as its text and not as "True".
    unit.Set("text", "TILT", true);
    unit.Set("view", std::string_view("AUTO"), true);
    EXPECT_EQ(store().getString("_tavrisk_persistent_int"), "-20");
    EXPECT_EQ(store().getString("_tavrisk_persistent_long"), "-9000000000");
    EXPECT_EQ(store().getString("_tavrisk_persistent_float"), "0.75");
    EXPECT_EQ(store().getString("_tavrisk_persistent_true"), "True");
    EXPECT_EQ(store().getString("_tavrisk_persistent_false"), "False");
    EXPECT_EQ(store().getString("_tavrisk_persistent_text"), "TILT");
    EXPECT_EQ(store().getString("_tavrisk_persistent_view"), "AUTO");
    EXPECT_EQ(unit.GetInt("int"), -20);
    EXPECT_EQ(unit.GetInt("long"), 0);  // beyond 32 bits: does not parse
    EXPECT_EQ(unit.GetFloat("float"), 0.75f);
    EXPECT_TRUE(unit.GetBool("true"));
    EXPECT_FALSE(unit.GetBool("false"));
    // These getters are called without a default, so a text that does not parse reads as zero or
    // false.
    EXPECT_EQ(unit.GetInt("text"), 0);
    EXPECT_EQ(unit.GetFloat("text"), 0.0f);
    EXPECT_FALSE(unit.GetBool("text"));
}

TEST_F(StorageUnitTest, ReadsFollowTheSavedConventionsOfEarlierVersions) {
    store().setString("_tavrisk_persistent_volume", "0,75");  // a device with a decimal comma
    store().setString("_tavrisk_persistent_flag", "TRUE");
    // The index must name both ids, because entries alone are not picked up on loading.
    store().setString("_tavrisk_allkeys_persistent", "volume%flag%");
    restart();
    EXPECT_EQ(qnStorage::persistent().GetFloat("volume"), 0.75f);
    EXPECT_TRUE(qnStorage::persistent().GetBool("flag"));
}

TEST_F(StorageUnitTest, OverwriteFalseKeepsTheOldTextButStillWritesEntryAndIndex) {
    StorageUnit& unit = qnStorage::persistent();
    unit.Set("a", 1, true);
    // Both entries are removed while the unit still holds "1" in memory, so if they are back
    // afterwards, only the second Set can have written them.
    store().deleteKey("_tavrisk_persistent_a");
    store().deleteKey("_tavrisk_allkeys_persistent");
    unit.Set("a", 2, false);
    // With overwrite off, the 2 is dropped and the text in memory wins, and that old text is what
    // goes back into the store.
    EXPECT_EQ(unit.GetInt("a"), 1);
    EXPECT_EQ(store().getString("_tavrisk_persistent_a"), "1");
    EXPECT_EQ(store().getString("_tavrisk_allkeys_persistent"), "a%");
    unit.Set("b", 3, false);  // a new id is stored either way
    EXPECT_EQ(unit.GetInt("b"), 3);
}

TEST_F(StorageUnitTest, LoadTakesTheIdsOfTheIndexThatHaveEntries) {
    // The index splits into "a", "", "gone" and "b". The empty piece and "gone" have no entry and
    // are dropped, while "notlisted" has an entry but is not in the index, so it stays out too.
    store().setString("_tavrisk_allkeys_persistent", "a%%gone%b%");
    store().setString("_tavrisk_persistent_a", "1");
    store().setString("_tavrisk_persistent_b", "2");
    store().setString("_tavrisk_persistent_notlisted", "3");
    StorageUnit unit("persistent", true);
    EXPECT_EQ(unit.GetAll(), (StorageUnit::Dictionary{{"a", "1"}, {"b", "2"}}));
}

TEST_F(StorageUnitTest, AnEmptyPieceWithAnEntryIsLoadedLikeAnyOther) {
    // A lone sign yields one empty id, whose entry name is just the prefix. Being empty is no
    // reason to drop a piece; having no entry is.
    store().setString("_tavrisk_allkeys_persistent", "%");
    store().setString("_tavrisk_persistent_", "empty id");
    StorageUnit unit("persistent", true);
    EXPECT_EQ(unit.GetString(""), "empty id");
}

TEST_F(StorageUnitTest, ALostIdDropsOutOfTheNextIndex) {
    StorageUnit& unit = qnStorage::persistent();
    unit.Set("a", 1, true);
    unit.Set("b", 2, true);
    store().deleteKey("_tavrisk_persistent_a");  // lost behind the unit's back
    restart();
    // The unit is fetched from the registry again after restart(), because the one made before it
    // still had "a" in its dictionary.
    EXPECT_FALSE(qnStorage::persistent().Has("a"));
    // Set writes the index anew from the ids in memory. As "a" was not loaded, it disappears here
    // and leaves "b%c%".
    qnStorage::persistent().Set("c", 3, true);
    EXPECT_EQ(store().getString("_tavrisk_allkeys_persistent"), "b%c%");
}

TEST_F(StorageUnitTest, DeleteAllRemovesTheEntriesButLeavesTheIndex) {
    StorageUnit& unit = qnStorage::persistent();
    unit.Set("a", 1, true);
    unit.Set("b", 2, true);
    unit.Delete();
    EXPECT_TRUE(unit.GetAll().empty());
    EXPECT_FALSE(store().hasKey("_tavrisk_persistent_a"));
    EXPECT_FALSE(store().hasKey("_tavrisk_persistent_b"));
    // The index now names ids that have no entries. That has no effect on the next load, which
    // skips them, and the next Set replaces the list with "c%".
    EXPECT_EQ(store().getString("_tavrisk_allkeys_persistent"), "a%b%");
    restart();
    EXPECT_TRUE(qnStorage::persistent().GetAll().empty());  // the index's ids have no entries
    qnStorage::persistent().Set("c", 3, true);
    EXPECT_EQ(store().getString("_tavrisk_allkeys_persistent"), "c%");
}

TEST_F(StorageUnitTest, DeleteOneRemovesItsEntryButDoesNotRewriteTheIndex) {
    StorageUnit& unit = qnStorage::persistent();
    unit.Set("a", 1, true);
    unit.Set("b", 2, true);
    unit.Delete("a");
    // Deleting an unknown id is allowed and changes nothing.
    unit.Delete("missing");
    EXPECT_FALSE(unit.Has("a"));
    EXPECT_TRUE(unit.Has("b"));
    EXPECT_FALSE(store().hasKey("_tavrisk_persistent_a"));
    // The index still lists "a" after the deletion. Only the missing entry keeps it from coming
    // back after the restart.
    EXPECT_EQ(store().getString("_tavrisk_allkeys_persistent"), "a%b%");
    restart();
    EXPECT_EQ(qnStorage::persistent().GetAll(), (StorageUnit::Dictionary{{"b", "2"}}));
}

TEST_F(StorageUnitTest, TheTemporaryUnitNeverTouchesTheStore) {
    StorageUnit& unit = qnStorage::temporary();
    unit.Set("a", 1, true);
    EXPECT_EQ(unit.GetInt("a"), 1);
    EXPECT_FALSE(store().hasKey("_tavrisk_temporary_a"));
    EXPECT_FALSE(store().hasKey("_tavrisk_allkeys_temporary"));
    EXPECT_FALSE(store().hasPendingChanges());
    unit.Delete();
    unit.Delete("a");
    EXPECT_EQ(unit.GetInt("a"), 1);  // deleting does nothing on a memory-only unit
    restart();
    EXPECT_FALSE(qnStorage::temporary().Has("a"));
}

TEST_F(StorageUnitTest, KeysAndTheDictionaryItself) {
    StorageUnit& unit = qnStorage::persistent();
    EXPECT_EQ(unit.StorageKey(), "persistent");
    EXPECT_EQ(unit.GetSaveKey("totalMoney"), "_tavrisk_persistent_totalMoney");
    // GetAll() hands out the live dictionary, so a write through it shows in the getters at once
    // but bypasses the store. SaveValue then takes the text from the dictionary and writes the
    // entry.
    unit.GetAll()["x"] = "7";  // not a copy
    EXPECT_EQ(unit.GetInt("x"), 7);
    EXPECT_FALSE(store().hasKey("_tavrisk_persistent_x"));  // until it is saved
    unit.SaveValue("x");
    EXPECT_EQ(store().getString("_tavrisk_persistent_x"), "7");
}

TEST_F(StorageUnitTest, TheRegistryHoldsFourUnitsThatLoadWhenFirstUsed) {
    // The entries have to be in place before the registry is first used below, because a unit
    // loads once and keeps what it found.
    store().setString("_tavrisk_allkeys_statistics", "races%");
    store().setString("_tavrisk_statistics_races", "4");
    // The temporary unit gets a complete index and entry, so that Has("t") being false shows it
    // ignores the store, not that there was nothing to load.
    store().setString("_tavrisk_allkeys_temporary", "t%");
    store().setString("_tavrisk_temporary_t", "1");
    EXPECT_EQ(qnStorage::settings().StorageKey(), "settings");
    EXPECT_EQ(qnStorage::statistics().StorageKey(), "statistics");
    EXPECT_EQ(qnStorage::persistent().StorageKey(), "persistent");
    EXPECT_EQ(qnStorage::temporary().StorageKey(), "temporary");
    EXPECT_EQ(qnStorage::statistics().GetInt("races"), 4);
    EXPECT_FALSE(qnStorage::temporary().Has("t"));  // memory only: never loads
    // Made once: later changes in the store are not seen until the registry is made again.
    store().setString("_tavrisk_statistics_races", "5");
    EXPECT_EQ(qnStorage::statistics().GetInt("races"), 4);
    // After Reset() the next call makes the unit again and loads it from the store, so the 5
    // written above is finally read.
    qnStorage::Reset();
    EXPECT_EQ(qnStorage::statistics().GetInt("races"), 5);
}

}  // namespace
