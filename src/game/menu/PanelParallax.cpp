#include "game/menu/PanelParallax.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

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
    CalibrateAccellerometer();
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

void PanelParallax::fixedUpdate() {
    const glm::vec3 a = engine::Input::acceleration();
    const glm::vec3 v = FixAccelleration(a.x, a.y, a.z);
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
