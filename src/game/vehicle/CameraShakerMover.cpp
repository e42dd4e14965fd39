#include "game/vehicle/CameraShakerMover.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderComponents.h"
#include "game/race/GameStateManager.h"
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
    if (auto* cam = gameObject()->getComponent<engine::Camera>()) cam->fieldOfView = 42;
}

void CameraShakerMover::update() {
    const float dt = engine::Time::deltaTime();
    curCarSpeed = carMover->getSpeed();
    glm::vec3 p = transform()->position();
    p.z += curCarSpeed * dt * speed;
    if (GameStateManager::carState != CarState::CRASHED) {
        carCameraDistance = carMover->getPosZ() - p.z;
        carCameraDistanceToBe =
            std::clamp(minCameraDistance + curCarSpeed / 100.0f, minCameraDistance, maxCameraDistance);
        p.z += (carCameraDistance - carCameraDistanceToBe) * dt * distanceSmooth;
        p.x = carMover->getPosX() + carMover->cameraX;
    }
    transform()->setPosition(p);
}

float CameraShakerMover::getPosZ() const {
    return transform()->position().z;
}

}  // namespace game
