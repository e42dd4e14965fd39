#pragma once
// The player's car: turns gas, brake and steering into speed, gear, revs, sideways and forward
// motion and body tilt, and keeps the car between the road edges. No rigid-body physics: the car
// is moved directly every frame and speed is one number (speedometer units; v x speedFactor
// scene units per second). Lives on the object tagged "body" of a "cars/carN" template.

#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "game/vehicle/CarRecord.h"  // CarTuning, a base

namespace engine {
class AudioClip;
class Light;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class SoundManager;
class RandomCarSpawner;
class CameraShakerMover;
class SteeringController;
class SpriteManager;

class CarMover : public engine::Component, public CarTuning {
  public:
    std::string_view typeName() const override { return "CarMover"; }

    // --- tuning (CarTuning's fields), set by the template from the car's record ---
    const engine::AudioClip* engineSound = nullptr;
    const engine::AudioClip* hornSound = nullptr;
    engine::GameObject* lightGround = nullptr;
    engine::Transform* steerWheel = nullptr;  // the cockpit's wheel

    // --- derived at start ---
    float maxSpeed = 120;
    float baseStrafeSpeed = 750;
    float braking = 70;
    bool canBurnOut = false;
    float maxAcceleration = 0;
    float changeGearSpeed = 0;
    float speedAtGear1 = 25, speedAtGear2 = 50, speedAtGear3 = 82, speedAtGear4 = 105, speedAtGear5 = 130,
          speedAtGear6 = 150, speedAtGear7 = 175;
    float YOL_KENARINA_MESAFE = 50 - 6.2f;

    // --- live state ---
    float curSpeed = 25;
    int curGear = 1;
    float curRpm = 800;
    bool changingGear = false;
    float curStrafeSpeed = 750;
    float horizontal = 0;
    float vertical = 0;
    // The touch controls' inputs: pedals and steering buttons as the HUD's buttons and the touch
    // pedals report them.
    bool gasPressed = false, brakePressed = false, leftPressed = false, rightPressed = false;
    // What the car drives by in this frame: the touch controls with the keyboard's and the
    // gamepads' (DriveInput) added, resolved by inputStep at the start of every frame step, with
    // `horizontal`. The one place the car's inputs meet; everything after it reads these.
    bool gasOn = false, brakeOn = false;
    float timeGasPressed = 0;
    bool brakeToSkid = false, leftToSkid = false, rightToSkid = false, atLaunchToSkid = false;
    bool canPlayHit = true;
    float donmeAcisi = 0, oneArkayaTilt = 0, yanaTilt = 0, donmeTilt = 0;
    glm::quat targetRotation{1, 0, 0, 0};
    float calibOffset = 0;
    int halfScreenWidth = 0;
    float halfScreenHeightForBrake = 0, halfScreenHeightForGas = 0;
    // Steering-wheel animation
    glm::quat rot{1, 0, 0, 0};
    float angleChangeTimer = 0, steerwheelOffset = 0, timer = 0, oldAngle = 0, newAngle = 0,
          steerWheelAngle = 0;

    // --- partners, found at start ---
    SoundManager* soundManager = nullptr;
    engine::GameObject* hudObject = nullptr;
    RandomCarSpawner* randomCarSpawner = nullptr;
    CameraShakerMover* cameraShakerMover = nullptr;
    SteeringController* steeringController = nullptr;
    engine::Transform* needle_speed = nullptr;
    engine::Transform* needle_rpm = nullptr;
    engine::Light* spotLight = nullptr;
    SpriteManager* muzzleFlash = nullptr;
    SpriteManager* muzzleFlashSecond = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

    virtual void myStart();
    // The record's tuning, and its engine and horn clips where they are registered (readers of the
    // geometry alone run before the sounds are made).
    void applyTuning(const CarRecord& car);
    float getSpeed() const { return curSpeed; }
    void setSpeed(float speed) { curSpeed = speed; }
    float getMaxSpeed() const { return maxSpeed; }
    float getPosX() const;
    float getPosZ() const;
    float getHalfWidth() const { return carWidth; }
    float getFrontLength() const { return frontLength; }
    float getHorizontal() const { return horizontal; }
    virtual int getCurLaneNo() const;
    bool getBrakeToSkid() const { return brakeToSkid; }
    bool getRightToSkid() const { return rightToSkid; }
    bool getLeftToSkid() const { return leftToSkid; }
    bool getAtLaunchToSkid() const { return atLaunchToSkid; }
    void setGasPressed(bool gp) { gasPressed = gp; }
    void setBrakePressed(bool bp) { brakePressed = bp; }
    void setLeftPressed(bool lp) { leftPressed = lp; }
    void setRightPressed(bool rp) { rightPressed = rp; }
    virtual engine::Routine turnSelektorOn(bool isOn);
    virtual void resetCar();
    virtual void resetRotation();
    virtual void resetStrafeSpeed() { curStrafeSpeed = baseStrafeSpeed; }
    virtual void resetEnginePitch();
    virtual void tinyHitLeft();
    virtual void tinyHitRight();
    virtual engine::Routine tinyHitFront();
    virtual float getRpmForSpeed() const;
    virtual void checkBoundary();
    virtual void hitBoundary();
    virtual void playMuzzle();
    virtual void NeedleControlZ();
    virtual void NeedleControlY();
    virtual void SteerWheelControl();

  protected:
    virtual void inputStep();
    virtual void pedalStep(float dt);
    virtual void gearStep();
    virtual void orientationStep(float dt);
    virtual void sampleTouchPedals();
    engine::Routine changeGear(float toRpm);
    engine::Routine changeGearDown(float toRpm);
    engine::Routine startToSkidBoth();
    // Both dial needles about one of their local axes ("Y" or "Z").
    void setNeedles(std::string_view axis);

  private:
    engine::Transform* myTransform_ = nullptr;
};

}  // namespace game
