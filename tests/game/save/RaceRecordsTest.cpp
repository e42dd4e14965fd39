// The records of the results screen: their keys in the unit "records", the last twenty scores of
// a level, bests per car and level, the totals, and what damaged entries read as.

#include "game/save/RaceRecords.h"

#include <limits>
#include <string>
#include <vector>

#include "SaveFixture.h"
#include "game/save/StorageUnit.h"
#include "game/save/qnStorage.h"

namespace {

using game::Level;
using game::RaceRecords;

// The fixture gives each test an empty store. The two helpers go through the public calls, while
// the tests also look at the raw texts in the store to pin the key names and formats.
class RaceRecordsTest : public nmtest::SaveFixture {
  protected:
    // Returns what recordRace returns: the best score for that level and car from before this
    // race, 0 if there was none.
    static int record(Level level, int car, int score, double km = 0, int misses = 0) {
        RaceRecords::Race r;
        r.level = level;
        r.car = car;
        r.score = score;
        r.distanceKm = km;
        r.nearMisses = misses;
        return RaceRecords::recordRace(r);
    }
    static std::vector<int> last(Level level) {
        std::vector<int> out;
        RaceRecords::getLastScores(level, out);
        return out;
    }
};

TEST_F(RaceRecordsTest, ARaceIsStoredUnderItsOwnUnitsKeysAndReadAgainAfterARestart) {
    // 1.2345 km is 1234.5 m, which is stored as 1235 whole metres.
    EXPECT_EQ(record(Level::DESERT, 4, 120, 1.2345, 7), 0) << "no best before";
    EXPECT_EQ(store().getString("_tavrisk_records_best_DESERT_car4"), "120");
    EXPECT_EQ(store().getString("_tavrisk_records_lastScores_DESERT"), "120");
    EXPECT_EQ(store().getString("_tavrisk_records_totalRaces"), "1");
    EXPECT_EQ(store().getString("_tavrisk_records_totalNearMisses"), "7");
    EXPECT_EQ(store().getString("_tavrisk_records_totalDistanceMetres"), "1235");
    EXPECT_FALSE(store().hasKey("_tavrisk_allkeys_persistent")) << "the saved game's unit is not touched";
    EXPECT_EQ(record(Level::DESERT, 4, 90, 0.5, 1), 120);
    // Still 120, since the 90 before it did not replace the best. The 200 becomes the best only
    // after this call has read the old one.
    EXPECT_EQ(record(Level::DESERT, 4, 200), 120);
    restart();
    EXPECT_EQ(RaceRecords::getBestScore(Level::DESERT, 4), 200);
    EXPECT_EQ(RaceRecords::getBestScore(Level::DESERT, 3), 0);
    EXPECT_EQ(RaceRecords::getBestScore(Level::JAPAN, 4), 0);
    EXPECT_EQ(last(Level::DESERT), (std::vector<int>{120, 90, 200}));
    EXPECT_TRUE(last(Level::JAPAN).empty());
    EXPECT_EQ(RaceRecords::getTotalRaces(), 3);
    EXPECT_EQ(RaceRecords::getTotalNearMisses(), 8);
    // The sum of 1235, 500 and 0 metres. Each race is turned into whole metres before it is added.
    EXPECT_EQ(RaceRecords::getTotalDistanceMetres(), 1735);
}

TEST_F(RaceRecordsTest, ALevelKeepsItsLastTwentyScoresOldestFirst) {
    // Scores 10 to 250 go in, the first five drop out and 60 to 250 stay. The car changes from
    // race to race to show that the list belongs to the level alone.
    for (int i = 1; i <= 25; ++i) record(Level::FOREST, i % 7, i * 10);
    std::vector<int> expected;
    for (int i = 6; i <= 25; ++i) expected.push_back(i * 10);
    EXPECT_EQ(last(Level::FOREST), expected);
    // A longer list (a hand edit) reads as its last twenty.
    std::string list;
    // No comma after the last number, as in a list the game wrote itself. Of 1 to 30, the numbers
    // 11 to 30 are read.
    for (int i = 1; i <= 30; ++i) list += std::to_string(i) + (i < 30 ? "," : "");
    game::qnStorage::records().Set("lastScores_JAPAN", std::string_view(list), true);
    const auto japan = last(Level::JAPAN);
    ASSERT_EQ(japan.size(), 20u);
    EXPECT_EQ(japan.front(), 11);
    EXPECT_EQ(japan.back(), 30);
}

// Hand-edited or broken entries read as nothing instead of a negative best or a stuck list, and
// the next race writes sound values over them.
TEST_F(RaceRecordsTest, DamagedEntriesReadAsNothingAndTheNextRaceMendsThem) {
    auto& unit = game::qnStorage::records();
    unit.Set("best_JAPAN_car2", "-50", true);
    // Each entry is judged by itself: a word, an empty place, a negative number and a number with
    // a letter behind it are skipped, and 10 and 30 survive.
    unit.Set("lastScores_JAPAN", "10,abc,,-4,20x,30", true);
    unit.Set(RaceRecords::TOTAL_DISTANCE_METRES, "12.5.3", true);
    unit.Set(RaceRecords::TOTAL_RACES, "-3", true);
    EXPECT_EQ(RaceRecords::getBestScore(Level::JAPAN, 2), 0);
    EXPECT_EQ(last(Level::JAPAN), (std::vector<int>{10, 30}));
    EXPECT_EQ(RaceRecords::getTotalDistanceMetres(), 0);
    EXPECT_EQ(RaceRecords::getTotalRaces(), 0);
    // The damaged best counts as 0, so that is returned and 5 beats it. The distance starts from 0
    // too and gains 2 metres.
    EXPECT_EQ(record(Level::JAPAN, 2, 5, 0.002), 0);
    EXPECT_EQ(store().getString("_tavrisk_records_best_JAPAN_car2"), "5");
    // The list is written back from what could be read, so the broken entries are gone for good.
    EXPECT_EQ(store().getString("_tavrisk_records_lastScores_JAPAN"), "10,30,5");
    EXPECT_EQ(RaceRecords::getTotalDistanceMetres(), 2);
    EXPECT_EQ(RaceRecords::getTotalRaces(), 1);
}

TEST_F(RaceRecordsTest, TotalsStopAtTheTopOfTheirRange) {
    constexpr int top = std::numeric_limits<int>::max();
    constexpr auto topMetres = std::numeric_limits<std::int64_t>::max();
    auto& unit = game::qnStorage::records();
    // One race is enough to push each total past its top: 1 race onto the maximum, 9 misses onto
    // one below it, 5000 metres onto ten below it. A plain sum would overflow, which is undefined
    // for signed numbers.
    unit.Set(RaceRecords::TOTAL_RACES, top, true);
    unit.Set(RaceRecords::TOTAL_NEAR_MISSES, top - 1, true);
    unit.Set(RaceRecords::TOTAL_DISTANCE_METRES, topMetres - 10, true);
    record(Level::SUBURB, 0, 10, 5.0, 9);
    EXPECT_EQ(RaceRecords::getTotalRaces(), top);
    EXPECT_EQ(RaceRecords::getTotalNearMisses(), top);
    EXPECT_EQ(RaceRecords::getTotalDistanceMetres(), topMetres);
}

}  // namespace
