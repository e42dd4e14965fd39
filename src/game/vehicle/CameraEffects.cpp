/*
 * Computes a small periodic shake matrix for the main camera, and drives a constant-speed mover
 * and a phone mask preview. The shake works in two stages: callers set either target or current
 * values, and lateUpdate eases the current ones toward the targets, advances the phase and writes
 * the camera's matrix. The mover and the preview share no state with it and run in their own
 * updates.
 */
#include "game/vehicle/CameraEffects.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/RenderComponents.h"
#include "game/race/Globals.h"

namespace game {

namespace {
constexpr float kTwoPi = 6.28318530718f;

// Acts only when the flag differs from the object's own active state, so calling it each frame
// causes no repeated activations. Null objects are skipped.
void showIf(engine::GameObject* obj, bool on) {
    if (obj && obj->activeSelf() != on) obj->setActive(on);
}
}  // namespace

void CameraShaker::start() {
    engine::GameObject* cam = engine::Engine::get().findWithTag("MainCamera");
    camera_ = cam ? cam->getComponent<engine::Camera>() : nullptr;
}

void CameraShaker::lateUpdate() {
    const float dt = engine::Time::deltaTime();
    // The fraction of the remaining gap closed this frame: damping 8 and a frame of 0.02 s give
    // 0.16.
    const float k = dt * damping;
    shake += (targetShake - shake) * k;
    rotation += (targetRotation - rotation) * k;
    speed += (targetSpeed - speed) * k;
    phase += speed * dt;
    if (phase > kTwoPi) {
        phase = 0;
        // A random point inside the unit sphere picks the signs of the next cycle.
        glm::vec3 p;
        do {
            p = {engine::Random::range(-1.0f, 1.0f), engine::Random::range(-1.0f, 1.0f),
                 engine::Random::range(-1.0f, 1.0f)};
        } while (glm::dot(p, p) > 1.0f);
        // A coordinate must exceed 0.5 to give +1, so -1 is much the commoner sign, not an even
        // chance.
        mod1 = p.x > 0.5f ? 1.0f : -1.0f;
        mod2 = p.y > 0.5f ? 1.0f : -1.0f;
        mod3 = p.z > 0.5f ? 1.0f : -1.0f;
    }
    if (!camera_) return;
    // With the motion-effects option off the view stays still; the phase runs on regardless, so
    // the random stream is drawn from the same way with the option on or off.
    if (!Globals::motionEffects) {
        camera_->viewShake = glm::mat4(1.0f);
        return;
    }
    const float s = std::sin(phase), c = std::cos(phase);
    const glm::vec3 offset = shake * glm::vec3(mod1 * s, mod2 * c, mod3 * s);
    // `rotation` is in degrees: after a crash sets 0.2, each axis swings by at most 0.2 degrees.
    const glm::vec3 euler = glm::radians(glm::vec3(mod1 * c, mod2 * s, mod3 * c) * rotation);
    const glm::quat q = glm::normalize(glm::quat(euler));
    camera_->viewShake = glm::translate(glm::mat4(1.0f), -offset) * glm::mat4_cast(q);
}

// Sets targets only, so the change arrives gradually through lateUpdate. A speed of 100 gives a
// shake target of 0.0005 and a phase rate of 120 radians per second.
void CameraShaker::ShakeWithSpeed(float carSpeed) {
    targetRotation = 0.02f;
    targetShake = carSpeed * 0.000005f;
    targetSpeed = carSpeed + 20;
}

// Overwrites the current values and leaves the targets alone, so the jolt fades back to whatever
// was last targeted. At speed 100 the shake starts at 0.05, a hundred times the driving target for
// that speed.
void CameraShaker::CrashWithSpeed(float carSpeed) {
    rotation = 0.2f;
    shake = carSpeed * 0.0005f;
    speed = carSpeed + 20;
}

void CameraMoov::update() {
    transform()->translate({0, 0, unitsPerSecond * engine::Time::deltaTime()});
}

float PhoneMask::maskAngleFor(Orientation o) {
    switch (o) {
        case Orientation::PortraitUpsideDown:
            return 180;
        case Orientation::LandscapeLeft:
            return -90;
        case Orientation::LandscapeRight:
            return 90;
        default:
            return 0;
    }
}

// Reapplies the flags, margin width and rotation every frame, so a changed field shows at the next
// update. Unset objects are skipped throughout.
void PhoneMask::update() {
    showIf(mask, showMask);
    for (engine::GameObject* z : zones) showIf(z, showZones);
    showIf(leftMargin, showMargins);
    showIf(rightMargin, showMargins);
    showIf(referenceZone, showReferenceZone);
    showIf(homeBar, showHomeBar);
    for (engine::GameObject* m : {leftMargin, rightMargin})
        if (m) m->transform()->localScale.x = marginSize;
    const glm::quat turn = glm::angleAxis(glm::radians(maskAngleFor(orientation)), glm::vec3(0, 0, 1));
    for (engine::GameObject* g : {mask, referenceBackground})
        if (g) g->transform()->localRotation = turn;
}

}  // namespace game
