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

class CarMover : public engine::Component {
  public:
    std::string_view typeName() const override { return "CarMover"; }
    int executionOrder() const override { return -50; }

    // --- tuning, set by the template ---
    float powerConstant = 1;
    float baseSpeed = 25;
    float speedFactor = 3.23f;
    float baseRpm = 800;
    float maxRpm = 3000;
    float carWidth = 6.2f;
    float frontLength = 17.2f;
    float defaultOneEgiklik = 0;
    float oneArkayaYatmaAcisi = 3.15f;
    float yanaYatmaKatsayisiNew = 2;
    float yanaYatmaSmooth = 10;
    float DONME_KATSAYISI = 0.5f;
    int DONME_SABITI = 0;
    bool hasBlowOff = false;
    const engine::AudioClip* engineSound = nullptr;
    float engineVolume = 0.5f;
    float extraPitch = 0;
    const engine::AudioClip* hornSound = nullptr;
    float hornPitch = 1;
    engine::GameObject* lightGround = nullptr;
    float sensH = 6;
    // Cockpit
    engine::Transform* steerWheel = nullptr;
    std::string steerWheelAxle = "Y";
    int steerWheelAxleDir = 1;
    std::string needleAxle = "Z";
    int needleAxleDir = 1;
    float analogSpeedIndicatorAngleAtZero = 0, analogSpeedIndicatorAngleAtMax = -270,
          maxAnalogSpeedIndicatorValue = 300;
    float analogRpmIndicatorAngleAtZero = 0, analogRpmIndicatorAngleAtMax = -270,
          maxAnalogRpmIndicatorValue = 8000;
    float rpmFactor = 1;
    float cameraX = -3.8f, cameraY = 11.45f, cameraZMin = 20, cameraZMax = 26;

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
