#pragma once
// The main camera's follower: rides along at the car's speed from the driver's seat and trails the
// car's origin by a distance that grows with speed. After a crash it keeps the speed the car had:
// that is the camera's place as the game knows it (getPosZ, where the revival puts the car). What
// the player sees stays with the wreck meanwhile, so the crash and what was hit remain in view; at
// the revival the view cuts back to the camera's place.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class CarCrashedMover;
class CarMover;

class CameraShakerMover : public engine::Component {
  public:
    std::string_view typeName() const override { return "CameraShakerMover"; }
    int executionOrder() const override { return 10; }  // after the car has moved this frame

    float speed = 3.23f;
    float distanceSmooth = 10;
    float minCameraDistance = 0, maxCameraDistance = 0;
    float carCameraDistance = 0, carCameraDistanceToBe = 0;
    float curCarSpeed = 0;
    CarMover* carMover = nullptr;
    CarCrashedMover* carCrashedMover = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    float getPosZ() const;
    // Whether the view is riding with the wreck rather than at getPosZ.
    bool viewingCrash() const { return viewingCrash_; }

  private:
    float followZ_ = 0;  // the camera's place along the road
    float crashOffset_ = 0;
    bool viewingCrash_ = false;
};

}  // namespace game
