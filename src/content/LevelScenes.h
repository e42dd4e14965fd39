#pragma once
// The four level scenes ("lvl_son5" JAPAN, "lvl_son2" SUBURB, "lvl_son4" DESERT, "lvl_son6"
// FOREST): the race set-up, the main camera, the sound manager, the traffic spawner, the steering
// wheel controller and the race controller.

#include <functional>

namespace engine {
class Scene;
}

namespace content {

struct RaceOptions {
    bool noTraffic = false;
    // The in-race HUD (object "HUDManager"); without it, the HUD-less controller on "RaceController".
    bool hud = true;
    // Extra objects a run adds to every race scene (the autopilot); called last.
    std::function<void(engine::Scene&)> extras;
};

void registerLevelScenes(const RaceOptions& options);

}  // namespace content
