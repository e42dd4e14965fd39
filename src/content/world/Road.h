#pragma once
// The road and environment of the level scenes: road piece templates ("road/japan0" ...), the
// weather emitters ("particles/my_rain", "particles/snow_low_2"), and per level the road sets,
// weather, night cars, terrain strip and graphics warm-up. Which sets a level lays, how often, and
// its weather come from assets/world/roads.json; the looks of each piece are built here.

#include <filesystem>
#include <string>
#include <vector>

#include "game/race/Enums.h"

namespace engine {
class Scene;
}

namespace content {

struct RoadSetConfig {
    std::string piece;  // road piece resource, "road/<name>"
    int pieces = 8;     // how many pieces the set holds (>= 2)
    int repeats = 1;    // how many times in a row it is laid (>= 1)
};

struct LevelRoadConfig {
    std::vector<RoadSetConfig> sets;  // at least two
    bool rain = false, snow = false, night = false;
    std::string terrain;  // terrain strip mesh; empty: none
};

struct RoadConfig {
    // One piece's length. At most one piece moves per fixed step, so a piece must be longer than
    // the fastest car travels in one (289.5 x 3.23 x 0.02 = 18.7 units).
    float pieceLength = 250;
    float passDistance = 250;   // camera beyond a piece's origin by this -> the piece is passed
    LevelRoadConfig levels[4];  // JAPAN, SUBURB, DESERT, FOREST
};

// The slowest piece length that keeps up with the fastest car, scene units.
inline constexpr float MIN_PIECE_LENGTH = 19.0f;

// Reads and checks the road data. Broken invariants (fewer than two sets, a set with fewer than
// two pieces, an unknown piece, a piece too short to keep up) throw engine::FatalError naming the
// file and field; out-of-range counts warn and clamp.
RoadConfig loadRoadConfig(const std::filesystem::path& file);

// Registers the road piece and weather templates and reads assets/world/roads.json. At boot.
void registerWorldTemplates();
// Creates the road of a level scene: its sets of pieces, YolManager2, night cars, terrain strip
// and warm-up. The scene must have (or get, before awake) the main camera and "SoundManager".
void buildRoad(engine::Scene& scene, game::Level level);

// The config registerWorldTemplates read; for tests and tools.
const RoadConfig& roadConfig();

}  // namespace content
