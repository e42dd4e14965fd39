// The preference store's everyday contract: reads see writes at once, values survive close and
// open, and the store writes itself on its schedule.

#include "engine/prefs/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "PrefFileReader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using engine::PrefStore;

// Joins the test's folder with the store's own file name, so the raw reads below look at the very
// file the store under test writes.
std::filesystem::path fileIn(const nmtest::TempDir& dir) {
    return dir.path() / PrefStore::FILE_NAME;
}

TEST(PrefStore, SetIsSeenAtOnceAndMissingKeysFallBack) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_FALSE(store.hasKey("a"));
    // With no second argument the fallback is empty text, so getString alone cannot tell a missing
    // key from an empty value; hasKey can.
    EXPECT_EQ(store.getString("a"), "");
    EXPECT_EQ(store.getString("a", "fallback"), "fallback");
    store.setString("a", "1");
    EXPECT_TRUE(store.hasKey("a"));
    EXPECT_EQ(store.getString("a", "fallback"), "1");
    // Empty text is a value like any other and not a deletion: the key stays, and the fallback
    // given below must not come back in its place.
    store.setString("a", "");
    EXPECT_TRUE(store.hasKey("a"));
    EXPECT_EQ(store.getString("a", "fallback"), "");
    store.deleteKey("a");
    EXPECT_FALSE(store.hasKey("a"));
}

TEST(PrefStore, ValuesRoundTripThroughCloseAndOpen) {
    nmtest::TempDir dir("prefs");
    // Keys and values that would break SQL built from text; they travel as bound parameters.
    const std::string nasty = "x'); DROP TABLE prefs; --";
    // The length is spelled out because a string built from the bare literal would stop at the NUL
    // and hold just "a". With 3 bytes, a store that dropped the length on the way to the file or
    // back would return a shorter text and fail.
    const std::string withNul("a\0b", 3);
    {
        // This store lives in a scope of its own, so the values checked further down can come from
        // nowhere but the file.
        PrefStore store;
        ASSERT_TRUE(store.open(dir.path()));
        store.setString("_tavrisk_persistent_totalMoney", "300");
        store.setString(nasty, nasty);
        store.setString(withNul, withNul);
        store.setString("empty", "");
        store.setString("unicode", "Gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC");
        // Set and deleted with no save in between: the later delete has to win when close writes
        // what is pending.
        store.setString("gone", "soon");
        store.deleteKey("gone");
        store.close();  // writes what is pending
    }
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getString("_tavrisk_persistent_totalMoney"), "300");
    EXPECT_EQ(store.getString(nasty), nasty);
    EXPECT_EQ(store.getString(withNul), withNul);
    // Asks hasKey, since getString would give the same empty text if the entry had been lost.
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getString("unicode"), "Gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_FALSE(store.hasKey("gone"));
}

TEST(PrefStore, FileHasTheDocumentedTable) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.filePath(), fileIn(dir));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(fileIn(dir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // A TEXT primary key makes SQLite add an index of its own, which sqlite_master lists with the
    // type index. The filter leaves that row out, so the second step must find nothing more.
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type='table'", -1, &select, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    // SQLite keeps the column list as it was written, so even a change of spacing in the store's
    // statement fails here.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    EXPECT_EQ(sqlite3_step(select), SQLITE_DONE);  // one table only
    // The statement goes before the connection: sqlite3_close refuses with SQLITE_BUSY while a
    // statement is still open.
    sqlite3_finalize(select);
    sqlite3_close(db);
}

TEST(PrefStore, SaveWritesAtOnceAndDeleteAllEmptiesTheFile) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    store.setString("a", "1");
    store.setString("b", "2");
    EXPECT_TRUE(store.hasPendingChanges());
    ASSERT_TRUE(store.save());
    EXPECT_FALSE(store.hasPendingChanges());
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir)),
              (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));

    // Both entries are on disk by now, so the next save has to carry the removal of a and b
    // together with the new c, in that order.
    store.deleteAll();
    EXPECT_FALSE(store.hasKey("a"));
    store.setString("c", "3");  // a set after the delete survives it
    ASSERT_TRUE(store.save());
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir)), (std::map<std::string, std::string>{{"c", "3"}}));
}

TEST(PrefStore, SettingTheSameTextLeavesNothingPending) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    store.setString("a", "1");
    ASSERT_TRUE(store.save());
    // Neither call changes anything: the text equals the saved one and the key to delete does not
    // exist. The save before them matters, as the first set would otherwise still be pending.
    store.setString("a", "1");
    store.deleteKey("missing");
    EXPECT_FALSE(store.hasPendingChanges());
}

TEST(PrefStore, TickWritesAFewSecondsAfterTheLastChange) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    // Time reaches the schedule through tick's argument, so the test needs no sleeping. This tick
    // sets the clock before the change: 1.9 s later, at 11.9, the change still waits, and at 12.1,
    // after 2.1 s, it is written.
    store.tick(10.0);
    store.setString("a", "1");
    store.tick(10.5);
    store.tick(11.9);
    EXPECT_TRUE(store.hasPendingChanges());
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir))->count("a"), 0u);
    store.tick(12.1);
    EXPECT_FALSE(store.hasPendingChanges());
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir))->at("a"), "1");
}

TEST(PrefStore, TickWritesWithinTheMaximumDelayWhileChangesKeepComing) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    double t = 0.0;
    store.tick(t);
    // Changes fall at 0, 1, 2 and 3 s and the ticks at 1, 2, 3 and 4 s, so each tick sees a change
    // just one second old and must leave it pending.
    for (int i = 0; i < 4; ++i) {  // a change every second: never two quiet seconds
        store.setString("a", std::to_string(i));
        t += 1.0;
        store.tick(t);
        EXPECT_TRUE(store.hasPendingChanges()) << "t=" << t;
    }
    // Set at 4 s, this is one second old at the tick at 5 s. The quiet delay cannot cause the
    // write, so the limit counted from the first unsaved change must, and it takes the newest
    // value along.
    store.setString("a", "last");
    t += 1.0;
    store.tick(t);  // 5 s after the first unsaved change
    EXPECT_FALSE(store.hasPendingChanges());
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir))->at("a"), "last");
}

TEST(PrefStore, PauseWritesPendingChanges) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    store.setString("a", "1");
    // False means the application resumes, which is no reason to write.
    store.onApplicationPause(false);
    EXPECT_TRUE(store.hasPendingChanges());
    store.onApplicationPause(true);
    EXPECT_FALSE(store.hasPendingChanges());
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir))->at("a"), "1");
}

TEST(PrefStore, ABatchWritesNothingUntilItsOutermostEndThenEverythingAtOnce) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    store.setString("coins", "8000");
    ASSERT_TRUE(store.save());
    const std::map<std::string, std::string> before{{"coins", "8000"}};
    {
        PrefStore::Batch purchase(store);
        store.setString("car1", "True");
        EXPECT_FALSE(store.save()) << "inside a batch nothing is written yet";
        store.tick(100.0);  // the schedule is due, and waits for the batch
        // Outside a batch a pause writes at once; inside one it has to wait too, or the file would
        // hold the car without its price.
        store.onApplicationPause(true);
        {
            PrefStore::Batch inner(store);
            store.setString("coins", "500");
            store.save();
        }
        EXPECT_EQ(nmtest::readPrefFile(fileIn(dir)), before) << "an inner batch's end writes nothing";
        EXPECT_TRUE(store.hasPendingChanges());
    }
    EXPECT_FALSE(store.hasPendingChanges());
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir)),
              (std::map<std::string, std::string>{{"car1", "True"}, {"coins", "500"}}));

    // A batch's changes reach the file at its end even when no save was asked for inside it.
    {
        PrefStore::Batch count(store);
        store.setString("timesPlayed", "1");
    }
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir))->at("timesPlayed"), "1");
    EXPECT_TRUE(store.save()) << "with no batch open, save writes again";
}

TEST(PrefStore, OpenCreatesMissingFolders) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path() / "a" / "b"));
    store.setString("k", "v");
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "a" / "b" / PrefStore::FILE_NAME));
}

TEST(PrefStore, WithoutAFileItWorksInMemory) {
    PrefStore store;  // never opened
    store.setString("a", "1");
    EXPECT_EQ(store.getString("a"), "1");
    // Nothing counts as pending without a file, so false here does not mean that the value was
    // saved; save's false result tells that.
    EXPECT_FALSE(store.hasPendingChanges());
    EXPECT_FALSE(store.save());
    store.tick(100.0);
    EXPECT_EQ(store.getString("a"), "1");
}

TEST(PrefStore, ReopeningReplacesTheValuesInMemory) {
    nmtest::TempDir first("prefs");
    nmtest::TempDir second("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(first.path()));
    store.setString("only-first", "1");
    // No save comes before this, so the entry found in the first file below was written by open
    // itself.
    ASSERT_TRUE(store.open(second.path()));  // closes (and writes) the first
    EXPECT_FALSE(store.hasKey("only-first"));
    EXPECT_EQ(nmtest::readPrefFile(fileIn(first))->at("only-first"), "1");
}

}  // namespace

namespace {

// Entries of absurd length (a hand edit, another program) are refused when the file is read, the
// rest of the file loads, and the next write of such a key replaces it in the file.
TEST(PrefStore, EntriesOfAbsurdLengthAreRefusedOnOpen) {
    nmtest::TempDir dir("prefs");
    const std::size_t limit = PrefStore::MAX_ENTRY_BYTES;
    const std::string longKey(limit + 1, 'k');
    {
        PrefStore store;
        ASSERT_TRUE(store.open(dir.path()));
        store.setString("before", "kept");
        // Setting and writing take any length here; the limit is applied when the file is read.
        // These 2 * 1024 * 1024 bytes are the 2097152 in the message expected below.
        store.setString("language", std::string(2 * 1024 * 1024, 'x'));
        // The limit is inclusive: a value of exactly that many bytes loads, one byte more is
        // refused.
        store.setString("justFits", std::string(limit, 'y'));
        store.setString("oneOver", std::string(limit + 1, 'z'));
        // The value is one byte long, so it is the key's own length that gets this entry refused.
        store.setString(longKey, "v");
        store.setString("after", "kept too");
        store.close();
    }
    nmtest::LogCapture log;
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getString("before"), "kept");
    EXPECT_EQ(store.getString("after"), "kept too");
    EXPECT_EQ(store.getString("justFits").size(), limit);
    EXPECT_FALSE(store.hasKey("language"));
    EXPECT_FALSE(store.hasKey("oneOver"));
    EXPECT_FALSE(store.hasKey(longKey));
    EXPECT_TRUE(log.contains("the entry language holds 2097152 bytes")) << log.text();
    EXPECT_TRUE(log.contains("the entry oneOver holds")) << log.text();
    EXPECT_TRUE(log.contains("has a key of 65537 bytes")) << log.text();

    // The overlong row is still in the file although memory knows nothing of it, so this write
    // must replace an existing row and not fail on its primary key.
    store.setString("language", "German");
    ASSERT_TRUE(store.save());
    const auto onDisk = nmtest::readPrefFile(fileIn(dir));
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->at("language"), "German");
}

}  // namespace
