#include "game/vehicle/CameraShakerMover.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderComponents.h"
#include "game/race/GameStateManager.h"
#include "game/vehicle/CarCrashedMover.h"
#include "game/vehicle/CarMover.h"

namespace game {

void CameraShakerMover::awake() {
    if (auto* cam = gameObject()->getComponent<engine::Camera>()) cam->sendsPointerEvents = false;
}

void CameraShakerMover::start() {
    engine::GameObject* body = engine::Engine::get().findWithTag("body");
    if (!body || !(carMover = body->getComponent<CarMover>()))
        throw engine::FatalError("CameraShakerMover: no car body with a CarMover");
    minCameraDistance = carMover->cameraZMin;
    maxCameraDistance = carMover->cameraZMax;
    glm::vec3 p = transform()->position();
    p.y = carMover->cameraY;
    transform()->setPosition(p);
    transform()->setRotation(glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0)));
    followZ_ = p.z;
    carCrashedMover = body->getComponent<CarCrashedMover>();
    if (auto* cam = gameObject()->getComponent<engine::Camera>()) cam->fieldOfView = 42;
}

void CameraShakerMover::update() {
    const float dt = engine::Time::deltaTime();
    curCarSpeed = carMover->getSpeed();
    glm::vec3 p = transform()->position();
    p.z = followZ_ + curCarSpeed * dt * speed;
    const bool crashed = GameStateManager::carState == CarState::CRASHED;
    if (!crashed) {
        carCameraDistance = carMover->getPosZ() - p.z;
        carCameraDistanceToBe =
            std::clamp(minCameraDistance + curCarSpeed / 100.0f, minCameraDistance, maxCameraDistance);
        p.z += (carCameraDistance - carCameraDistanceToBe) * dt * distanceSmooth;
        p.x = carMover->getPosX() + carMover->cameraX;
    }
    followZ_ = p.z;
    if (crashed && carCrashedMover) {
        // The view rides with the wreck, where it sat at the moment of the crash.
        if (!viewingCrash_) crashOffset_ = carMover->getPosZ() - transform()->position().z;
        viewingCrash_ = true;
        p.z = carMover->getPosZ() - crashOffset_;
    } else {
        viewingCrash_ = false;
    }
    transform()->setPosition(p);
}

float CameraShakerMover::getPosZ() const {
    return followZ_;
}

}  // namespace game
