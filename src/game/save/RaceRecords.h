#pragma once
// RaceRecords: what the results screen remembers across races, in the storage unit "records"
// (plain text, one of the qnStorage units; preference names "_tavrisk_records_" + id):
//   "best_" + LEVEL + "_car" + N   32-bit int   best score of car N on the level ("best_JAPAN_car4")
//   "lastScores_" + LEVEL          text         the level's last LAST_SCORES scores, oldest first,
//                                               decimal, separated by ","
//   "totalRaces"                   32-bit int   races ended, every level and car
//   "totalNearMisses"              32-bit int   near misses in those races
//   "totalDistanceMetres"          64-bit int   distance driven in them, whole metres
// Every value reads 0 (an empty list) when absent or damaged; counters stop at the top of their
// range. Nothing here forces a disk write: the race's end records inside the batch of its pay, so
// both reach the disk in one transaction. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/race/Enums.h"

namespace game {

class RaceRecords {
  public:
    static constexpr std::string_view UNIT = "records";
    static constexpr int LAST_SCORES = 20;
    static constexpr std::string_view TOTAL_RACES = "totalRaces";
    static constexpr std::string_view TOTAL_NEAR_MISSES = "totalNearMisses";
    static constexpr std::string_view TOTAL_DISTANCE_METRES = "totalDistanceMetres";

    static std::string bestKey(Level level, int car);
    static std::string lastScoresKey(Level level);

    static int getBestScore(Level level, int car);
    // The level's last scores, oldest first, at most LAST_SCORES (out is replaced).
    static void getLastScores(Level level, std::vector<int>& out);
    static int getTotalRaces();
    static int getTotalNearMisses();
    static std::int64_t getTotalDistanceMetres();

    struct Race {
        Level level = Level::JAPAN;
        int car = 0;
        int score = 0;
        double distanceKm = 0;
        int nearMisses = 0;
    };
    // One ended race: its score joins the level's list, the best of its car and level is raised
    // when beaten, the totals grow. Returns the best score as it was before this race.
    static int recordRace(const Race& race);
};

}  // namespace game
