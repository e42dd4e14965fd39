#pragma once
// The traffic of the races, from assets/traffic/traffic.json: the vehicle templates
// "traffic/<name>" ("traffic/sedan0", "traffic/truck0", ...), the crash effect
// "effects/explosion", and each level's lanes and traffic pool (one instance per entry).
//
// A vehicle: a root carrying TrafficMover and TrafficCrashedMover (and AmbulanceController for
// ambulances), a "model" renderer, "shadow", "tr_light_ground", the signal lamps "signal_left"
// and "signal_right" (SignalBlinker, each with a "signal_mirror"), the stop lamps "stop_left" and
// "stop_right" (with "left_flare_mirror" / "right_flare_mirror"), the rear flares "left_flare" and
// "right_flare", three trigger volumes tagged "left_trigger", "right_trigger" and "back_trigger",
// and for ambulances the lamps "siren_left", "siren_right" and the sound source "siren".
// Big vehicles carry a TrafficTrigger on their rear volume.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "game/race/Enums.h"

namespace content {

// One kind of traffic vehicle: its size (scene units), horn family and flags.
struct TrafficKind {
    std::string name;  // the template is "traffic/" + name
    std::string mesh;
    float halfWidth = 5.5f;
    float frontLength = 11;
    float backLength = 11;
    float height = 8;
    int hornType = 1;  // 1 car, 2 minibus, 3 truck
    bool isBig = false;
    bool isSpeedy = false;
    bool isAmbulance = false;
};

struct LevelTraffic {
    std::array<float, 4> lanes{};
    std::vector<std::string> pool;  // template paths
};

struct TrafficData {
    std::vector<TrafficKind> kinds;
    // Indexed by the race levels JAPAN, SUBURB, DESERT, FOREST (see levelSlot).
    std::array<LevelTraffic, 4> levels;
};

// Reads and checks a traffic file. Numbers out of range warn and clamp; a missing or unreadable
// file, lanes outside +-40 or out of order, an unknown vehicle in a pool, an empty pool or a
// missing level throw engine::FatalError naming the file and the field.
TrafficData loadTrafficData(const std::filesystem::path& file);

// Loads assetDir/traffic/traffic.json and registers every vehicle template and "effects/explosion".
void registerTrafficTemplates(const std::filesystem::path& assetDir);

// Every vehicle kind of the data last registered; before any registration, of the assets'
// traffic file (read then, so a broken file throws here too).
const std::vector<TrafficKind>& trafficKinds();

// Of the data last registered: a level's pool (its length is the pool size) and lane centres.
// Levels without a scene of their own race with JAPAN's traffic.
std::vector<std::string> trafficPoolFor(game::Level level);
std::array<float, 4> trafficLanesFor(game::Level level);

}  // namespace content
