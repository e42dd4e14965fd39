/*
 * Wiggles a button by easing its tilt toward random angles drawn from a range that shrinks each
 * fixed step. The timer or the Shake handler refills the range.
 */
#include "game/menu/PanelRotator.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

void PanelRotator::awake() {
    trans = transform();
    registerHandler("Shake", [this] { Shake(); });
}

void PanelRotator::fixedUpdate() {
    if (!canShake) return;
    const float dt = engine::Time::deltaTime();
    buttonRotateTimer += dt;
    if (buttonRotateTimer > rotateDelay) {
        shakeIntensity = SHAKE_START_INTENSITY;
        buttonRotateTimer = 0;
    } else if (shakeIntensity <= 0) {
        return;  // between wiggles the button keeps its last tilt
    }
    shakeIntensity -= shakeDecay * dt;
    const float r = engine::Random::range(-shakeIntensity, shakeIntensity);
    // The clamp stops a long step from overshooting: 0.02 s moves 0.4 of the way, and 0.05 s or
    // more lands on the target.
    oldShakeZ += (r - oldShakeZ) * std::clamp(shakeSmoothTimeCoeff * dt, 0.0f, 1.0f);
    if (trans) trans->localRotation = glm::angleAxis(glm::radians(oldShakeZ), glm::vec3(0, 0, 1));
}

void PanelRotator::Shake() {
    shakeIntensity = SHAKE_START_INTENSITY;
}

}  // namespace game
