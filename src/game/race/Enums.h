#pragma once
// The game's enumerations. Values are fixed: saved data, scripts and dumps rely on them.

#include <cstdint>
#include <string_view>

namespace game {

enum class GameState : std::int32_t { MAIN_MENU = 0, RUNNING = 2, STARTING = 3, FINISHED = 4, CONTINUE = 5 };
enum class Level : std::int32_t {
    JAPAN = 0,
    SUBURB = 1,
    DESERT = 2,
    SNOW = 3,
    CITY_NIGHT = 4,
    RAINY = 5,
    FOREST = 6
};
enum class CarState : std::int32_t { BLINKING = 0, CRASHED = 1, GOING = 2 };
enum class CarHitState : std::int32_t { NONE = 0, TINY_HIT = 1, TINY_HIT_SIDE = 2 };
enum class ControllerMode : std::int32_t { ANALOG = 0, DIGITAL = 1, WHEEL = 2 };
enum class AccelerationMode : std::int32_t { MANUAL = 0, AUTO = 1 };

std::string_view toString(GameState v);
std::string_view toString(Level v);
std::string_view toString(CarState v);
std::string_view toString(CarHitState v);
std::string_view toString(ControllerMode v);
std::string_view toString(AccelerationMode v);

// Index of a race level in per-level tables (JAPAN 0, SUBURB 1, DESERT 2, FOREST 3); -1 for the
// levels that have no scene of their own.
int raceLevelSlot(Level level);

// A steering method as the options save and show it: saved "TILT", "TOUCH", "WHEEL"; labelled
// "TILT", "TOUCH" and "ANALOG" (the wheel). A value outside the enumeration saves as "TILT" and
// has an empty label.
std::string_view steeringSaveName(ControllerMode mode);
std::string_view steeringLabel(ControllerMode mode);

// Parses a level name ("JAPAN"); returns false for anything else.
bool parseLevel(std::string_view name, Level& out);

}  // namespace game
