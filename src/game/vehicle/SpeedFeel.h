#pragma once
// How fast the car feels: the widening of the field of view, the streaks at the screen's edges
// and the cockpit's fine vibration, each as a function of the car's speed (speedometer units).
// The camera follower and the streaks component apply them; with the motion-effects option off
// none of them is applied at all. Pure functions: no state, no random numbers (the vibration is a
// fixed pattern over the distance travelled, so runs stay the same with the option on or off).

#include <glm/vec3.hpp>

namespace game {

struct SpeedFeel {
    // The field of view at rest and how much it widens by top speed (degrees, vertical).
    static constexpr float BASE_FIELD_OF_VIEW = 42.0f;
    static constexpr float FIELD_OF_VIEW_WIDENING = 6.0f;
    // The widening starts above the speed a race starts rolling at, so the launch sees the base.
    static constexpr float FIELD_OF_VIEW_FROM = 30.0f;
    // How fast the shown field of view follows its target (per second), so a sudden loss of speed
    // (a brush, a crash) narrows it over a fraction of a second instead of in one frame.
    static constexpr float FIELD_OF_VIEW_RESPONSE = 4.0f;

    // Streaks: none up to STREAKS_FROM, full strength from STREAKS_FULL.
    static constexpr float STREAKS_FROM = 150.0f;
    static constexpr float STREAKS_FULL = 210.0f;

    // Vibration: none up to VIBRATION_FROM, full amplitude (scene units) from VIBRATION_FULL.
    static constexpr float VIBRATION_FROM = 100.0f;
    static constexpr float VIBRATION_FULL = 200.0f;
    static constexpr float VIBRATION_AMPLITUDE = 0.035f;
    // Radians of the rumble pattern per scene unit travelled: several wobbles a second at speed.
    static constexpr float VIBRATION_PER_UNIT = 0.23f;

    // The field of view for a speed: the base up to FIELD_OF_VIEW_FROM, eased (smoothstep) up to
    // base + widening at topSpeed and beyond. A top speed at or below the start gives the base.
    static float fieldOfViewFor(float speed, float topSpeed);
    // 0 (no streaks) .. 1.
    static float streakStrength(float speed);
    // 0 .. VIBRATION_AMPLITUDE.
    static float vibrationAmplitude(float speed);
    // The eye's offset (camera axes: x right, y up, z forward) for a distance travelled along the
    // road and an amplitude: mostly up and down, a little sideways, none along the view.
    static glm::vec3 vibrationOffset(float distance, float amplitude);
};

}  // namespace game
