#pragma once
// PanelParallax: turns the menu camera by a damped fraction of the device's tilt, calibrated to
// the way the device was held when the menu opened. Each fixed step smooths from rest toward the
// tilt, so the camera drifts back to its rest pose when the device is held still. A machine with
// no accelerometer (a desktop) tilts with the mouse instead: the pointer's offset from the
// window's centre stands in for the device's tilt, and a pointer outside the window is rest.

#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace game {

class PanelParallax : public engine::Component {
  public:
    std::string_view typeName() const override { return "PanelParallax"; }

    static constexpr float TILT_TO_DEGREES = 200.0f;
    static constexpr float SMOOTH_TIME = 0.6f;  // seconds
    // The tilt, in g across, that the pointer at the window's edge stands for.
    static constexpr float MOUSE_TILT_G = 0.25f;

    engine::Transform* cameraTransform = nullptr;  // set in the scene
    float yVelocity = 0.0f, xVelocity = 0.0f;      // smoothing state, degrees per second
    glm::quat calibrationQuaternion{1.0f, 0.0f, 0.0f, 0.0f};

    void start() override;
    void fixedUpdate() override;

    // calibrationQuaternion = the inverse of the turn from (0, 0, -1) to the current acceleration.
    virtual void CalibrateAccellerometer();
    glm::vec3 FixAccelleration(float x, float y, float z) const;
    // The calibrated tilt the camera follows this step: the accelerometer's, or the mouse's.
    glm::vec3 tiltInput() const;
    bool followsMouse() const { return followsMouse_; }

    // The critically damped step toward a target (the engine's SmoothDamp, no speed limit).
    static float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

  private:
    bool followsMouse_ = false;
};

}  // namespace game
