#include "game/menu/PanelParallax.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"

namespace game {

float PanelParallax::smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // No overshoot past the target.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.0f;
    }
    return out;
}

void PanelParallax::start() {
    followsMouse_ = !engine::Engine::get().platform().hasAccelerometer();
    // The mouse needs no calibration: the window's centre is rest.
    if (!followsMouse_) CalibrateAccellerometer();
}

void PanelParallax::CalibrateAccellerometer() {
    const glm::vec3 a = engine::Input::acceleration();
    if (glm::length(a) < 1e-6f) {
        calibrationQuaternion = glm::quat(1, 0, 0, 0);
        return;
    }
    // The shortest turn from rest (0, 0, -1) to the measured direction.
    const glm::vec3 from(0, 0, -1);
    const glm::vec3 to = glm::normalize(a);
    const float d = glm::dot(from, to);
    glm::quat turn(1, 0, 0, 0);
    if (d < -0.999999f) {
        turn = glm::angleAxis(glm::pi<float>(), glm::vec3(1, 0, 0));  // upside down: any axis across
    } else {
        const glm::vec3 c = glm::cross(from, to);
        turn = glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
    }
    calibrationQuaternion = glm::inverse(turn);
}

glm::vec3 PanelParallax::FixAccelleration(float x, float y, float z) const {
    return calibrationQuaternion * glm::vec3(x, y, z);
}

glm::vec3 PanelParallax::tiltInput() const {
    using engine::Input;
    if (!followsMouse_) {
        const glm::vec3 a = Input::acceleration();
        return FixAccelleration(a.x, a.y, a.z);
    }
    const auto& platform = engine::Engine::get().platform();
    const float halfW = 0.5f * static_cast<float>(platform.screenWidth());
    const float halfH = 0.5f * static_cast<float>(platform.screenHeight());
    if (!Input::pointerInside() || halfW <= 0.0f || halfH <= 0.0f) return {0.0f, 0.0f, -1.0f};
    const glm::vec2 p = Input::pointerPosition();
    // A pointer to the right reads as the device tilted right, one near the top as tilted forward.
    const float nx = std::clamp((p.x - halfW) / halfW, -1.0f, 1.0f);
    const float ny = std::clamp((p.y - halfH) / halfH, -1.0f, 1.0f);
    return {nx * MOUSE_TILT_G, ny * MOUSE_TILT_G, -1.0f};
}

void PanelParallax::fixedUpdate() {
    const glm::vec3 v = tiltInput();
    const float dt = engine::Time::deltaTime();
    const float yaw = smoothDamp(0.0f, v.x * TILT_TO_DEGREES, yVelocity, SMOOTH_TIME, dt);
    const float pitch = smoothDamp(0.0f, v.y * TILT_TO_DEGREES, xVelocity, SMOOTH_TIME, dt);
    if (!cameraTransform) return;
    // Pitch about x and yaw about y, as an Euler rotation applied z, x, y.
    const glm::quat q = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
                        glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
    cameraTransform->setRotation(q);
}

}  // namespace game
