#include "game/vehicle/SpeedFeel.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

float smoothstep(float from, float to, float x) {
    if (!(to > from)) return x >= to ? 1.0f : 0.0f;
    const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

float SpeedFeel::fieldOfViewFor(float speed, float topSpeed) {
    if (!(topSpeed > FIELD_OF_VIEW_FROM) || !std::isfinite(speed)) return BASE_FIELD_OF_VIEW;
    return BASE_FIELD_OF_VIEW + FIELD_OF_VIEW_WIDENING * smoothstep(FIELD_OF_VIEW_FROM, topSpeed, speed);
}

float SpeedFeel::streakStrength(float speed) {
    if (!std::isfinite(speed) || speed <= STREAKS_FROM) return 0.0f;
    return smoothstep(STREAKS_FROM, STREAKS_FULL, speed);
}

float SpeedFeel::vibrationAmplitude(float speed) {
    if (!std::isfinite(speed) || speed <= VIBRATION_FROM) return 0.0f;
    return VIBRATION_AMPLITUDE * smoothstep(VIBRATION_FROM, VIBRATION_FULL, speed);
}

glm::vec3 SpeedFeel::vibrationOffset(float distance, float amplitude) {
    if (amplitude == 0.0f) return glm::vec3(0.0f);
    // Two wobbles at unrelated rates read as road rumble rather than a regular swing. The phase
    // is kept within one long period so that its float keeps its fine steps far down the road.
    const float p = std::fmod(distance * VIBRATION_PER_UNIT, 6283.1853f);
    const float up = 0.65f * std::sin(p) + 0.35f * std::sin(2.71f * p + 1.3f);
    const float side = std::sin(1.73f * p + 0.4f);
    return amplitude * glm::vec3(0.35f * side, up, 0.0f);
}

}  // namespace game
