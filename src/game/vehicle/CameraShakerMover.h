#pragma once
// The main camera's follower: rides along at the car's speed from the driver's seat and trails the
// car's origin by a distance that grows with speed. After a crash it keeps the speed the car had:
// that is the camera's place as the game knows it (getPosZ, where the revival puts the car). What
// the player sees stays with the wreck meanwhile, so the crash and what was hit remain in view; at
// the revival the view cuts back to the camera's place. With the motion-effects option on
// (Globals::motionEffects) it also widens the field of view with speed and adds the cockpit's fine
// vibration at high speed (SpeedFeel); with it off the field of view stays at its base and the eye
// at rest.

#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {
class Camera;
}

namespace game {

class CarCrashedMover;
class CarMover;

class CameraShakerMover : public engine::Component {
  public:
    std::string_view typeName() const override { return "CameraShakerMover"; }

    float speed = 3.23f;
    float distanceSmooth = 10;
    float minCameraDistance = 0, maxCameraDistance = 0;
    float carCameraDistance = 0, carCameraDistanceToBe = 0;
    float curCarSpeed = 0;
    CarMover* carMover = nullptr;
    CarCrashedMover* carCrashedMover = nullptr;
    // What the speed effects show this frame: the field of view (degrees) and the eye's offset.
    float shownFieldOfView = 42;
    glm::vec3 vibration{0.0f};

    void awake() override;
    void start() override;
    void update() override;
    float getPosZ() const;
    // Whether the view is riding with the wreck rather than at getPosZ.
    bool viewingCrash() const { return viewingCrash_; }

  protected:
    // The speed effects, each on its own and after the follow: the field of view eases toward
    // the one for the current speed, and the eye takes its vibration offset.
    virtual void applySpeedFieldOfView(float dt);
    virtual void applyCockpitVibration();

  private:
    engine::Camera* camera_ = nullptr;
    float followZ_ = 0;  // the camera's place along the road
    float crashOffset_ = 0;
    bool viewingCrash_ = false;
};

}  // namespace game
