// HUDManager, third part: the results of a run on the game-over screen, and the records they add
// to (the best score of the car on the level, the level's last scores, the lifetime totals).

#include <vector>

#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/race/HUDManager.h"
#include "game/race/RaceReplay.h"  // the recording is kept once the results are final
#include "game/save/RaceRecords.h"
#include "game/vehicle/CarCollisionDetector.h"

namespace game {

void HUDManager::recordResults() {
    // Called by playGameOverScreen inside the pay's batch, so the records reach the disk in the
    // same transaction as the coins: a kill keeps both or neither.
    results.score = finalizedScore;
    results.coins = finalizedScore;
    results.nearMisses = CarCollisionDetector::nearMisses;
    results.bestStreak = CarCollisionDetector::bestStreak;
    RaceRecords::Race race;
    race.level = GameStateManager::selectedLevel;
    race.car = Globals::selectedCar;
    race.score = finalizedScore;
    race.distanceKm = results.distanceKm;
    race.nearMisses = results.nearMisses;
    const int bestBefore = RaceRecords::recordRace(race);
    results.newBest = finalizedScore > bestBefore;
    results.best = results.newBest ? finalizedScore : bestBefore;
    results.ended = true;
    RaceReplay::raceEnded();
    std::vector<int> scores;
    RaceRecords::getLastScores(race.level, scores);
    resultsPanel.show(results, scores);
}

}  // namespace game
