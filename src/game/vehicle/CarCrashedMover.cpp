/*
 * Moves the wreck along +z on each update at the speed last given to setCrashSpeed, through the
 * transform that awake caches first.
 */
#include "game/vehicle/CarCrashedMover.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace game {

void CarCrashedMover::awake() {
    myTransform = transform();
}

void CarCrashedMover::update() {
    glm::vec3 p = myTransform->position();
    // At a traffic speed of 42 this gives 20 x 3.23 = 64.6 scene units per second.
    p.z += crashedTrafficSpeed / 2.1f * engine::Time::deltaTime() * 3.23f;
    myTransform->setPosition(p);
}

void CarCrashedMover::setCrashSpeed(float trafficSpeed, float /*mySpeed*/) {
    crashedTrafficSpeed = trafficSpeed;
}

}  // namespace game
