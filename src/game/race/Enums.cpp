/*
 * Turns the race enumerations into text and table indexes, and level names back into values. The
 * toString overloads give each enumerator its own spelling, and parseLevel reads level names back
 * through the same overload, so the two directions can't drift apart. The steering names go
 * through one small table indexed by the mode's number. Nothing here keeps state, and the returned
 * views point at string literals that live as long as the program.
 */
#include "game/race/Enums.h"

#include <cstddef>
#include <iterator>  // std::size

namespace game {

std::string_view toString(GameState v) {
    switch (v) {
        case GameState::MAIN_MENU:
            return "MAIN_MENU";
        case GameState::RUNNING:
            return "RUNNING";
        case GameState::STARTING:
            return "STARTING";
        case GameState::FINISHED:
            return "FINISHED";
        case GameState::CONTINUE:
            return "CONTINUE";
    }
    // Reached by a number that has no enumerator, such as 1, which GameState leaves out between
    // MAIN_MENU and RUNNING.
    return "UNKNOWN";
}

std::string_view toString(Level v) {
    switch (v) {
        case Level::JAPAN:
            return "JAPAN";
        case Level::SUBURB:
            return "SUBURB";
        case Level::DESERT:
            return "DESERT";
        case Level::SNOW:
            return "SNOW";
        case Level::CITY_NIGHT:
            return "CITY_NIGHT";
        case Level::RAINY:
            return "RAINY";
        case Level::FOREST:
            return "FOREST";
    }
    return "UNKNOWN";
}

std::string_view toString(CarState v) {
    switch (v) {
        case CarState::BLINKING:
            return "BLINKING";
        case CarState::CRASHED:
            return "CRASHED";
        case CarState::GOING:
            return "GOING";
    }
    return "UNKNOWN";
}

std::string_view toString(CarHitState v) {
    switch (v) {
        case CarHitState::NONE:
            return "NONE";
        case CarHitState::TINY_HIT:
            return "TINY_HIT";
        case CarHitState::TINY_HIT_SIDE:
            return "TINY_HIT_SIDE";
    }
    return "UNKNOWN";
}

std::string_view toString(ControllerMode v) {
    switch (v) {
        case ControllerMode::ANALOG:
            return "ANALOG";
        case ControllerMode::DIGITAL:
            return "DIGITAL";
        case ControllerMode::WHEEL:
            return "WHEEL";
    }
    return "UNKNOWN";
}

std::string_view toString(AccelerationMode v) {
    switch (v) {
        case AccelerationMode::MANUAL:
            return "MANUAL";
        case AccelerationMode::AUTO:
            return "AUTO";
    }
    return "UNKNOWN";
}

// The slot is not the enumerator's number: FOREST is 6 but takes slot 3, so a cast can't stand in
// for this call. SNOW, CITY_NIGHT and RAINY give -1, which a caller must rule out before indexing
// a table.
int raceLevelSlot(Level level) {
    switch (level) {
        case Level::JAPAN:
            return 0;
        case Level::SUBURB:
            return 1;
        case Level::DESERT:
            return 2;
        case Level::FOREST:
            return 3;
        default:
            return -1;
    }
}

namespace {

struct SteeringNames {
    std::string_view saved, label;
};

// By ControllerMode.
constexpr SteeringNames STEERING_NAMES[] = {{"TILT", "TILT"}, {"TOUCH", "TOUCH"}, {"WHEEL", "ANALOG"}};

// The rows must stay in the order of the enumeration's values, since the number is the index. The
// cast to an unsigned type turns a negative mode into a huge one, so the single comparison rejects
// both ends: 2 finds the third row, while 3 and -1 give null.
const SteeringNames* steeringNames(ControllerMode mode) {
    const auto i = static_cast<std::size_t>(mode);
    return i < std::size(STEERING_NAMES) ? &STEERING_NAMES[i] : nullptr;
}

}  // namespace

std::string_view steeringSaveName(ControllerMode mode) {
    const SteeringNames* n = steeringNames(mode);
    return n ? n->saved : "TILT";
}

std::string_view steeringLabel(ControllerMode mode) {
    const SteeringNames* n = steeringNames(mode);
    return n ? n->label : "";
}

// The match is exact, case included, so "Japan" fails. On failure out keeps what it held, which
// lets a caller set a default first. A new Level has to be added to this list by hand, or its name
// will not parse.
bool parseLevel(std::string_view name, Level& out) {
    for (Level l : {Level::JAPAN, Level::SUBURB, Level::DESERT, Level::SNOW, Level::CITY_NIGHT, Level::RAINY,
                    Level::FOREST}) {
        if (toString(l) == name) {
            out = l;
            return true;
        }
    }
    return false;
}

}  // namespace game
