// The soak: the autopilot races every level for a long time while invariants are checked after
// every frame, races are restarted through the loader after a crash, and the heap must stay flat
// once warmed up. The short form runs in ./test; NM_SOAK_HOURS=24 runs the long one.

#include <malloc.h>  // mallinfo2: bytes in use, to see the heap stay flat

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/traffic/RandomCarSpawner.h"
#include "game/traffic/TrafficMover.h"
#include "game/vehicle/CarMover.h"

namespace {

using GSM = game::GameStateManager;

double soakMinutesPerLevel() {
    if (const char* h = std::getenv("NM_SOAK_HOURS"); h && *h) return std::atof(h) * 60.0 / 4.0;
    return 5.0;
}

// Every check of one frame; returns the first broken rule, or "".
std::string checkInvariants(app::Game& game) {
    auto& eng = game.engine();
    engine::GameObject* body = eng.findWithTag("body");
    if (!body) return "no car body";
    auto* car = body->getComponent<game::CarMover>();
    if (!car) return "no CarMover";
    for (float v : {car->getSpeed(), car->curRpm, car->getPosX(), car->getPosZ(), car->getHorizontal()})
        if (!std::isfinite(v)) return "car value not finite";
    if (car->curGear < 1 || car->curGear > 7) return "gear out of range";
    if (car->getSpeed() > car->getMaxSpeed() + 1e-3f) return "faster than the top speed";
    if (std::fabs(car->getPosX()) > car->YOL_KENARINA_MESAFE + 1e-3f) return "off the road";
    switch (GSM::carState) {
        case game::CarState::BLINKING:
        case game::CarState::CRASHED:
        case game::CarState::GOING:
            break;
        default:
            return "car state invalid";
    }
    engine::GameObject* s = eng.find("RandomCarSpawner");
    if (!s) return "no spawner";
    auto* spawner = s->getComponent<game::RandomCarSpawner>();
    if (!spawner->started()) return "";  // a race scene's first frame: the pool is built at its start
    const std::size_t pool = spawner->traffics.size();
    if (spawner->activeTrafficList.size() + spawner->passiveTrafficList.size() != pool)
        return "pool lost a vehicle";
    for (const game::TrafficMover* tm : spawner->activeTrafficList) {
        if (!tm->enabled()) return "active vehicle disabled";
        if (!std::isfinite(tm->getPosZ()) || !std::isfinite(tm->getPosX()) || !std::isfinite(tm->getSpeed()))
            return "traffic value not finite";
        for (const game::TrafficMover* other : spawner->passiveTrafficList)
            if (other == tm) return "vehicle in both lists";
    }
    for (const game::TrafficMover* tm : spawner->passiveTrafficList)
        if (tm->enabled()) return "parked vehicle enabled";
    if (spawner->maxActiveTrafficNo < 8 || spawner->maxActiveTrafficNo > 14)
        return "traffic cap out of range";
    return "";
}

TEST(Soak, EveryLevelRacesOnWithInvariantsAndAFlatHeap) {
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("nearmiss-soak-" + std::to_string(rd()));
    const double minutes = soakMinutesPerLevel();
    const char* levels[] = {"JAPAN", "SUBURB", "DESERT", "FOREST"};
    for (int i = 0; i < 4; ++i) {
        GSM::resetRunState();
        game::Globals::trafficWarmedUp = false;
        app::Options o;
        o.headless = true;
        o.dataDir = dir.string();
        o.level = levels[i];
        o.car = (i * 2) % game::Globals::CAR_COUNT;
        o.autopilot = true;
        o.seed = 1000 + static_cast<unsigned>(i);
        app::Game game(o);
        game.boot();
        // Each tune is made the first time a race plays it and kept: the restarts of a long soak
        // reach them one by one. Made now, they are part of the baseline, not growth. (The short
        // form runs too briefly to restart much, and the sanitizer build would pay for them.)
        if (minutes > 5.0)
            for (int tune = 1; tune <= 7; ++tune) engine::AudioClips::get("music/" + std::to_string(tune));
        const long long frames = static_cast<long long>(minutes * 60.0 * 60.0);
        const long long warm = std::min<long long>(frames / 4, 60 * 60);
        std::size_t heapAfterWarmUp = 0, heapPeak = 0;
        int restarts = 0;
        double finishedFor = 0;
        long long loadingFrames = 0;  // frames in the loader of a restart, on its way back
        const std::string race = game.engine().activeScene().name();
        for (long long f = 0; f < frames; ++f) {
            game.runFrames(1);
            if (game.engine().activeScene().name() != race) {
                // A restart goes through the loader scene, which has no car: it must come back.
                ASSERT_LT(++loadingFrames, 10 * 60)
                    << levels[i] << " frame " << f << ": stuck in " << game.engine().activeScene().name();
                continue;
            }
            loadingFrames = 0;
            const std::string broken = checkInvariants(game);
            ASSERT_EQ(broken, "") << levels[i] << " frame " << f;
            // A finished run is restarted the way the race's restart button does it.
            finishedFor = GSM::gameState == game::GameState::FINISHED ? finishedFor + app::Game::FRAME : 0;
            if (finishedFor > 2.0) {
                GSM::menuToLoad = "restart";
                game.engine().loadScene("menu_loader");
                finishedFor = 0;
                ++restarts;
            }
            if (f == warm) heapAfterWarmUp = mallinfo2().uordblks;
            if (f > warm) heapPeak = std::max(heapPeak, mallinfo2().uordblks);
        }
        // Restarts rebuild the scene, so allow for what one race scene holds; nothing may pile up.
        EXPECT_LT(heapPeak, heapAfterWarmUp + 4 * 1024 * 1024)
            << levels[i] << " after " << restarts << " restarts: " << heapAfterWarmUp
            << " bytes after the warm-up, " << heapPeak << " at the peak";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
