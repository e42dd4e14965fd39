#pragma once
// The race's two views and the switch between them.
//
// ChaseCamera (on its own camera object "Chase Camera") places its camera behind and above the
// car every frame, after the main camera has moved: it rides with the main camera along the road
// (so it trails the car a little more as the speed grows, and stays with the wreck after a
// crash), keeps the car in the middle of the picture with a short lag across the lanes, and takes
// the main camera's shakes and its field of view's widening. It never moves the main camera,
// whose place the race's logic reads (the road, the revival): the view changes what is seen, not
// what happens.
//
// CameraSwitch (on "CameraSwitch") holds the choice (Globals::cameraView): the cockpit view draws
// through the main camera, the chase view through the chase camera (the main one switched off).
// The camera action (cameraKeyPressed: C or the pad's RB by default) and the HUD's camera button
// ("cameraPressed") turn it over; the
// choice is saved at once and put in force in every race.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace game {

class CarMover;

class ChaseCamera : public engine::Component {
  public:
    std::string_view typeName() const override { return "ChaseCamera"; }

    // Behind the main camera's place, above the road, and where it looks: ahead of the car's
    // origin at this height.
    float distanceBehind = 50;
    float height = 21;
    float lookAhead = 70;
    float lookHeight = 4;
    // Added to the main camera's field of view (the cockpit's 42 degrees is narrow from outside).
    float extraFieldOfView = 8;
    // How fast the view follows the car across the road (1/s).
    float sideFollow = 6;

    void start() override;
    void lateUpdate() override;

  private:
    void place(float dt);
    engine::Camera* camera_ = nullptr;
    engine::Camera* mainCamera_ = nullptr;
    engine::GameObject* main_ = nullptr;
    CarMover* car_ = nullptr;
    float x_ = 0;
    bool placed_ = false;
};

class CameraSwitch : public engine::Component {
  public:
    std::string_view typeName() const override { return "CameraSwitch"; }

    void awake() override;
    void start() override;
    void update() override;
    // The HUD button and the key: the other view, saved.
    virtual void cameraPressed();
    // Puts Globals::cameraView in force on the two cameras.
    void apply();
    // The camera action went down this frame while the player drives (its keys, C by default,
    // or the gamepad's RB).
    static bool cameraKeyPressed();

  private:
    engine::Camera* cockpit_ = nullptr;
    engine::Camera* chase_ = nullptr;
};

}  // namespace game
