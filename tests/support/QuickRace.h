#pragma once
// Options for an in-process headless race straight into a level, with the run-wide statics back at
// their start-of-process values, as every race-driving test and benchmark begins.

#include <string>

#include "app/Options.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"

namespace nmtest {

inline app::Options quickRaceOptions(const std::string& dataDir, const std::string& level, int car) {
    game::GameStateManager::resetRunState();
    game::Globals::trafficWarmedUp = false;
    app::Options o;
    o.headless = true;
    o.dataDir = dataDir;
    o.level = level;
    o.car = car;
    return o;
}

}  // namespace nmtest
