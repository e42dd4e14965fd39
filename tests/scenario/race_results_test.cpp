// The results of a run on the game-over screen: what a scripted run drove, scored and passed, the
// best score of the car on the level with its badge, the chart of the level's last runs, and the
// lifetime totals, across races and restarts.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RaceFixture.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widgets.h"
#include "game/race/HUDManager.h"
#include "game/race/ResultsPanel.h"
#include "game/save/RaceRecords.h"
#include "game/save/SaveGameManager.h"
#include "game/vehicle/CarCollisionDetector.h"

namespace {

using GSM = game::GameStateManager;
using game::HUDManager;
using game::RaceRecords;

class RaceResultsTest : public RaceFixture {
  protected:
    void TearDown() override {
        RaceFixture::TearDown();
        engine::Time::setTimeScale(1.0f);
    }
    // A race with the HUD on an empty road; no video, so a crash goes straight to game over.
    void startHud(int car, const std::string& level = "JAPAN") {
        game.reset();
        GSM::resetRunState();
        game::Globals::trafficWarmedUp = false;
        app::Options o;
        o.headless = true;
        o.dataDir = dir.path.string();
        o.level = level;
        o.car = car;
        o.noTraffic = true;
        o.settings.emplace_back("ads.video", "none");
        game = std::make_unique<app::Game>(o);
        game->boot();
        frames(1);
        for (int i = 0; i < 600 && GSM::gameState != game::GameState::RUNNING; ++i) frames(1);
        ASSERT_EQ(GSM::gameState, game::GameState::RUNNING);
    }
    HUDManager* hud() { return game->engine().find("HUDManager")->getComponent<HUDManager>(); }
    engine::GameObject* obj(const std::string& name) {
        return game->engine().activeScene().findIncludingInactive(name);
    }
    std::string text(const std::string& name) { return obj(name)->getComponent<engine::UILabel>()->text; }
    nlohmann::json dump() { return nlohmann::json::parse(game->dumpJson()); }
    // Crashes (as the collision detector does) and waits for the game-over screen to pay.
    void crashAndWaitForGameOver() {
        GSM::carState = game::CarState::CRASHED;
        ++GSM::timesCrashed;
        seconds(1.5);
        ASSERT_TRUE(obj("Panel_GameOver")->activeInHierarchy());
        ASSERT_TRUE(hud()->results.ended);
    }
    // A run that scores `score` points with car 4 (30 a near miss) or sets the score directly.
    void runScoring(int car, float score, const std::string& level = "JAPAN") {
        startHud(car, level);
        seconds(1);
        HUDManager::curScore = score;
        crashAndWaitForGameOver();
    }
};

// Known inputs: full gas from the go label, near misses at chosen moments. The results follow
// what the car did, in km, km/h and seconds, and the dump prints them once the run has ended.
TEST_F(RaceResultsTest, AScriptedRunsResultsAreWhatItDroveScoredAndPassed) {
    startHud(4);
    EXPECT_FALSE(dump().contains("results")) << "no results while the run goes on";
    holdGas();
    const double startTime = engine::Time::time();
    const float startZ = car()->getPosZ();
    float topSpeed = 0;
    auto drive = [&](double s) {
        for (int i = 0; i < static_cast<int>(std::lround(s * 60)); ++i) {
            frames(1);
            topSpeed = std::max(topSpeed, car()->getSpeed());
        }
    };
    engine::GameObject* h = obj("HUDManager");
    auto nearMiss = [&] {
        game::CarCollisionDetector::countNearMiss();
        game->engine().sendMessage(h, "playWow", engine::HandlerArg::ofFloat(0));
    };
    // Three within 3 s of each other, a gap of 4 s, then two: the longest streak is 3.
    drive(1);
    nearMiss();
    drive(2.5);
    nearMiss();
    drive(2.9);
    nearMiss();
    drive(4);
    nearMiss();
    drive(1);
    nearMiss();
    drive(1);
    const double drivenSeconds = engine::Time::time() - startTime;
    const float drivenUnits = car()->getPosZ() - startZ;
    crashAndWaitForGameOver();

    const game::RaceResults& r = hud()->results;
    EXPECT_EQ(r.score, 150);
    EXPECT_EQ(r.coins, 150);
    EXPECT_EQ(r.nearMisses, 5);
    EXPECT_EQ(r.bestStreak, 3);
    // A car at speed v covers v x speedFactor units a second; v is in km/h.
    const double km = drivenUnits / car()->speedFactor / 3600.0;
    EXPECT_NEAR(r.distanceKm, km, km * 0.01);
    EXPECT_GT(r.distanceKm, 0.3) << "full gas for 12 s";
    EXPECT_NEAR(r.topSpeed, topSpeed, 0.5f);
    EXPECT_NEAR(r.seconds, drivenSeconds, 0.05)
        << "the wreck's slide and the wait for the screen are not driving";
    EXPECT_EQ(r.best, 150);
    EXPECT_TRUE(r.newBest) << "the first run beats no run";

    const auto d = dump()["results"];
    EXPECT_EQ(d["score"], 150);
    EXPECT_EQ(d["coins"], 150);
    EXPECT_EQ(d["distanceKm"].get<double>(), r.distanceKm) << "printed exactly";
    EXPECT_EQ(d["topSpeed"].get<float>(), r.topSpeed);
    EXPECT_EQ(d["seconds"].get<double>(), r.seconds);
    EXPECT_EQ(d["nearMisses"], 5);
    EXPECT_EQ(d["bestStreak"], 3);
    EXPECT_EQ(d["best"], 150);
    EXPECT_EQ(d["newBest"], true);

    // What the screen says.
    char km2[32];
    std::snprintf(km2, sizeof km2, "%.2f km", r.distanceKm);
    EXPECT_EQ(text("Value_Distance"), km2);
    EXPECT_EQ(text("Value_Top_Speed"), std::to_string(std::lround(r.topSpeed)) + " km/h");
    EXPECT_EQ(text("Value_Time_Driven"), "0:12");
    EXPECT_EQ(text("Value_Near_Misses"), "5");
    EXPECT_EQ(text("Value_Best_Streak"), "3");
    EXPECT_EQ(text("Value_Best_Score"), "150");
    EXPECT_TRUE(obj("Label_New_Best")->activeInHierarchy());
    EXPECT_EQ(text("Label_FINAL_SCORE"), "150") << "the score and coins rows stay";
}

// Bests are per car and level: a better run raises it with the badge, an equal or worse one
// does not, and another car or level starts from nothing. The chart shows the level's runs.
TEST_F(RaceResultsTest, ABetterRunSetsANewBestAndAnEqualOrWorseOneDoesNot) {
    struct Run {
        int car;
        const char* level;
        float score;
        int best;
        bool newBest;
    };
    const Run runs[] = {
        {4, "JAPAN", 50, 50, true},  {4, "JAPAN", 80, 80, true},
        {4, "JAPAN", 60, 80, false}, {4, "JAPAN", 80, 80, false},  // equal is not beaten
        {0, "JAPAN", 40, 40, true},                                // another car
        {4, "DESERT", 10, 10, true},                               // another level
        {4, "JAPAN", 0, 80, false},
    };
    int japanRuns = 0;
    for (const Run& run : runs) {
        SCOPED_TRACE(std::string(run.level) + " car " + std::to_string(run.car) + " " +
                     std::to_string(run.score));
        runScoring(run.car, run.score, run.level);
        const game::RaceResults& r = hud()->results;
        EXPECT_EQ(r.best, run.best);
        EXPECT_EQ(r.newBest, run.newBest);
        EXPECT_EQ(obj("Label_New_Best")->activeInHierarchy(), run.newBest);
        EXPECT_EQ(text("Value_Best_Score"), std::to_string(run.best));
        if (std::string(run.level) == "JAPAN") ++japanRuns;
        const int bars = std::string(run.level) == "JAPAN" ? japanRuns : 1;
        for (int i = 1; i <= 20; ++i)
            EXPECT_EQ(obj("Sprite_Chart_Bar_" + std::to_string(i))->activeInHierarchy(), i <= bars) << i;
    }
    // The last JAPAN run scored 0: its bar is the shortest, the 80s the tallest.
    auto height = [&](int i) {
        return obj("Sprite_Chart_Bar_" + std::to_string(i))->getComponent<engine::UISprite>()->size.y;
    };
    EXPECT_FLOAT_EQ(height(2), game::ResultsPanel::CHART_HEIGHT);
    EXPECT_FLOAT_EQ(height(1), game::ResultsPanel::CHART_HEIGHT * 50 / 80);
    EXPECT_FLOAT_EQ(height(6), game::ResultsPanel::MIN_BAR_HEIGHT);
    EXPECT_EQ(text("Value_Chart_Top"), "80");
    // The global best score of the game keeps its own rule.
    EXPECT_FLOAT_EQ(game::SaveGameManager::getBestSprintScoreNormal(), 80.0f);
}

// Totals of races, near misses and distance add up over races and are read again after a
// restart; the level's list keeps its last twenty scores.
TEST_F(RaceResultsTest, TheTotalsAddUpAcrossRacesAndSurviveARestart) {
    long long metres = 0;
    int misses = 0;
    for (int race = 1; race <= 3; ++race) {
        startHud(4);
        holdGas();
        seconds(2);
        for (int i = 0; i < race; ++i) game::CarCollisionDetector::countNearMiss();
        seconds(1);
        crashAndWaitForGameOver();
        metres += std::llround(hud()->results.distanceKm * 1000);
        misses += race;
        EXPECT_EQ(RaceRecords::getTotalRaces(), race);
        EXPECT_EQ(RaceRecords::getTotalNearMisses(), misses);
        EXPECT_EQ(RaceRecords::getTotalDistanceMetres(), metres);
        EXPECT_EQ(hud()->results.nearMisses, race) << "each race counts its own";
    }
    EXPECT_GT(metres, 100);
    game.reset();  // quit; the next start reads the file
    startHud(0, "SUBURB");
    EXPECT_EQ(RaceRecords::getTotalRaces(), 3);
    EXPECT_EQ(RaceRecords::getTotalNearMisses(), misses);
    EXPECT_EQ(RaceRecords::getTotalDistanceMetres(), metres);
    EXPECT_EQ(RaceRecords::getBestScore(game::Level::JAPAN, 4), 0) << "no points were scored";
    std::vector<int> scores;
    RaceRecords::getLastScores(game::Level::JAPAN, scores);
    EXPECT_EQ(scores, (std::vector<int>{0, 0, 0}));
}

}  // namespace
