/*
 * Moves the camera along the road behind the player's car and applies the speed effects to it. The
 * road position is kept in followZ_, apart from the transform, because after a crash the transform
 * shows the wreck while followZ_ travels on. Each update advances followZ_, picks the z to show,
 * sets the transform, and only then runs the effects, since the vibration reads the new position.
 * start must have succeeded first, as update uses carMover unchecked.
 */
#include "game/vehicle/CameraShakerMover.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderComponents.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/vehicle/CarCrashedMover.h"
#include "game/vehicle/CarMover.h"
#include "game/vehicle/SpeedFeel.h"

namespace game {

void CameraShakerMover::awake() {
    if (auto* cam = gameObject()->getComponent<engine::Camera>()) cam->sendsPointerEvents = false;
}

void CameraShakerMover::start() {
    engine::GameObject* body = engine::Engine::get().findWithTag("body");
    if (!body || !(carMover = body->getComponent<CarMover>()))
        throw engine::FatalError("CameraShakerMover: no car body with a CarMover");
    // The distance limits come from the car, replacing the zero defaults; clamp in update needs
    // the minimum to be no greater than the maximum.
    minCameraDistance = carMover->cameraZMin;
    maxCameraDistance = carMover->cameraZMax;
    glm::vec3 p = transform()->position();
    p.y = carMover->cameraY;
    transform()->setPosition(p);
    transform()->setRotation(glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0)));
    followZ_ = p.z;
    carCrashedMover = body->getComponent<CarCrashedMover>();
    camera_ = gameObject()->getComponent<engine::Camera>();
    shownFieldOfView = SpeedFeel::BASE_FIELD_OF_VIEW;
    if (camera_) camera_->fieldOfView = shownFieldOfView;
}

void CameraShakerMover::update() {
    const float dt = engine::Time::deltaTime();
    curCarSpeed = carMover->getSpeed();
    glm::vec3 p = transform()->position();
    // Continues from followZ_, not from the transform's z, which may still hold the wreck view of
    // the previous frame.
    p.z = followZ_ + curCarSpeed * dt * speed;
    const bool crashed = GameStateManager::carState == CarState::CRASHED;
    if (!crashed) {
        carCameraDistance = carMover->getPosZ() - p.z;
        carCameraDistanceToBe =
            std::clamp(minCameraDistance + curCarSpeed / 100.0f, minCameraDistance, maxCameraDistance);
        // Closes part of the error each frame. With a gap of 6, a wanted gap of 5, dt 0.02 and
        // distanceSmooth 10, the camera gains 0.2 units on the car.
        p.z += (carCameraDistance - carCameraDistanceToBe) * dt * distanceSmooth;
        p.x = carMover->getPosX() + carMover->cameraX;
    }
    // Stored before the wreck view replaces p.z, so that view never leaks into the followed
    // position.
    followZ_ = p.z;
    if (crashed && carCrashedMover) {
        // The view rides with the wreck, where it sat at the moment of the crash.
        if (!viewingCrash_) crashOffset_ = carMover->getPosZ() - transform()->position().z;
        viewingCrash_ = true;
        // On the first crashed frame this gives back the z already shown, so the view does not
        // jump: car at 500 and camera at 495 store an offset of 5.
        p.z = carMover->getPosZ() - crashOffset_;
    } else {
        viewingCrash_ = false;
    }
    transform()->setPosition(p);
    applySpeedFieldOfView(dt);
    applyCockpitVibration();
}

void CameraShakerMover::applySpeedFieldOfView(float dt) {
    if (!Globals::motionEffects) {
        shownFieldOfView = SpeedFeel::BASE_FIELD_OF_VIEW;
    } else {
        const float target = SpeedFeel::fieldOfViewFor(curCarSpeed, carMover->getMaxSpeed());
        // The cap at 1 makes a long frame land on the target instead of overshooting it.
        shownFieldOfView +=
            (target - shownFieldOfView) * std::min(1.0f, dt * SpeedFeel::FIELD_OF_VIEW_RESPONSE);
    }
    if (camera_) camera_->fieldOfView = shownFieldOfView;
}

void CameraShakerMover::applyCockpitVibration() {
    // The rumble runs over the camera's own travel, which goes on at the car's speed after a crash.
    vibration = Globals::motionEffects
                    ? SpeedFeel::vibrationOffset(transform()->position().z,
                                                 SpeedFeel::vibrationAmplitude(curCarSpeed))
                    : glm::vec3(0.0f);
    if (camera_) camera_->eyeOffset = vibration;
}

float CameraShakerMover::getPosZ() const {
    // Differs from the transform's z while the view rides with a wreck.
    return followZ_;
}

}  // namespace game
