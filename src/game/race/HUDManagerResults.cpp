// HUDManager, third part: the results of a run on the game-over screen, and the records they add
// to (the best score of the car on the level, the level's last scores, the lifetime totals).

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "game/race/DailyRun.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/race/HUDManager.h"
#include "game/race/RaceReplay.h"  // the recording is kept once the results are final
#include "game/save/RaceRecords.h"
#include "game/vehicle/CarCollisionDetector.h"

namespace game {

namespace {
void show(engine::GameObject* obj, bool on) {
    if (obj) obj->setActive(on);
}
}  // namespace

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
    showDailyResults();
}

void HUDManager::showDailyResults() {
    const std::string date = DailyRun::currentDate();
    if (date.empty() || !panelDailyResults) return;
    // Inside the pay's batch: the day's best reaches the disk with the coins.
    DailyRun::recordScore(date, finalizedScore);
    show(panelVungle, false);
    show(panelDailyResults, true);
    std::string text = std::to_string(DailyRun::bestOf(date));
    labelDailyToday->setText(text);
    text.clear();
    for (int best : DailyRun::lastDays(date, 7)) {
        if (!text.empty()) text += "  ";
        text += best > 0 ? std::to_string(best) : "-";
    }
    labelDailyWeek->setText(text);
}

}  // namespace game
