/*
 * Drives the player's car from a single speed number. In a frame, inputStep settles steering and
 * pedals, the replay may record or replace them, pedalStep changes curSpeed, gearStep picks the
 * gear from it, and revs, needles, body tilt and position follow. Gear changes and launch skids
 * run as routines over several frames and share changingGear, curRpm and the skid flags with the
 * frame step. The fixed step sets the engine pitch and reads the touch pedals. applyTuning has to
 * come before awake, which bakes powerConstant into the gear speeds, and myStart must find the
 * race objects before the frame step needs them.
 */
#include "game/vehicle/CarMover.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/audio/AudioClip.h"  // the record's clips by path
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderComponents.h"
#include "game/input/Controls.h"
#include "game/race/GameStateManager.h"
#include "game/race/RaceReplay.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/RandomCarSpawner.h"
#include "game/traffic/TrafficMover.h"
#include "game/vehicle/CameraShakerMover.h"
#include "game/vehicle/SpriteManager.h"
#include "game/vehicle/SteeringController.h"

namespace game {

namespace {
using GSM = GameStateManager;

// Acceleration divisor per gear (index = gear).
constexpr float kGearDivisor[8] = {1, 1, 1.9f, 3.6f, 6.5f, 9.5f, 13, 16};

// Throws with the object's name when it is absent, so a broken scene stops at start and not later
// on a null pointer.
engine::GameObject* requireObject(std::string_view name) {
    engine::GameObject* g = engine::Engine::get().find(name);
    if (!g) throw engine::FatalError("the race scene has no object \"" + std::string(name) + "\"");
    return g;
}

template <class T>
T* requireComponent(std::string_view objectName) {
    T* c = requireObject(objectName)->getComponent<T>();
    if (!c) throw engine::FatalError("\"" + std::string(objectName) + "\" lacks its component");
    return c;
}

// Angle in degrees. An axis name other than X, Y or Z gives the identity, so the wheel stays in
// its rest pose and a needle gets no turn at all.
glm::quat axisRotation(std::string_view axis, float degrees) {
    const float r = glm::radians(degrees);
    if (axis == "X") return glm::angleAxis(r, glm::vec3(1, 0, 0));
    if (axis == "Y") return glm::angleAxis(r, glm::vec3(0, 1, 0));
    if (axis == "Z") return glm::angleAxis(r, glm::vec3(0, 0, 1));
    return glm::quat(1, 0, 0, 0);
}
}  // namespace

void CarMover::awake() {
    // These are the speeds from which getRpmForSpeed measures each gear's revs. Gears 2 to 7
    // repeat the downAt table in gearStep times powerConstant, so the two must be changed
    // together; gear 1 is not scaled.
    speedAtGear1 = 25;
    speedAtGear2 = powerConstant * 50;
    speedAtGear3 = powerConstant * 82;
    speedAtGear4 = powerConstant * 105;
    speedAtGear5 = powerConstant * 130;
    speedAtGear6 = powerConstant * 150;
    speedAtGear7 = powerConstant * 175;
    halfScreenWidth = engine::Screen::width() / 2;
    halfScreenHeightForBrake = static_cast<float>(engine::Screen::height()) * 0.35f;
    halfScreenHeightForGas = static_cast<float>(engine::Screen::height()) * 0.4f;
    myTransform_ = transform();
    // Copied once here, so the tilt steering in inputStep works from the calibration that held
    // when the car woke.
    calibOffset = GSM::accOffset;
}

void CarMover::applyTuning(const CarRecord& car) {
    // Overwrites the whole CarTuning base in one assignment. The sound clips are not part of it
    // and keep their present value when the record's path is empty or not registered.
    static_cast<CarTuning&>(*this) = car.tuning;
    if (!car.engineSound.empty() && engine::AudioClips::has(car.engineSound))
        engineSound = engine::AudioClips::get(car.engineSound).get();
    if (!car.hornSound.empty() && engine::AudioClips::has(car.hornSound))
        hornSound = engine::AudioClips::get(car.hornSound).get();
}

void CarMover::start() {
    // The wheel's rest pose. SteerWheelControl turns from this and not from the previous frame's
    // rotation, so no error builds up.
    if (steerWheel) rot = steerWheel->localRotation;
    // The menu scene skips the race setup, whose required lookups would throw if a race object
    // were absent.
    if (engine::Engine::get().activeScene().name() != "menu") myStart();
}

void CarMover::myStart() {
    auto& eng = engine::Engine::get();
    // The needles are optional: a cockpit without them leaves null pointers, which setNeedles
    // checks for.
    if (engine::GameObject* g = eng.find("needle_speed")) needle_speed = g->transform();
    if (engine::GameObject* g = eng.find("needle_rpm")) needle_rpm = g->transform();
    steeringController = requireComponent<SteeringController>("SteeringController");
    soundManager = requireComponent<SoundManager>("SoundManager");
    hudObject = eng.find("HUDManager");  // optional
    randomCarSpawner = requireComponent<RandomCarSpawner>("RandomCarSpawner");
    engine::GameObject* cam = eng.findWithTag("MainCamera");
    if (!cam || !(cameraShakerMover = cam->getComponent<CameraShakerMover>()))
        throw engine::FatalError("the race scene has no main camera with a CameraShakerMover");
    engine::GameObject* spot = gameObject()->findDescendant("Spotlight");
    if (!spot || !(spotLight = spot->getComponent<engine::Light>()))
        throw engine::FatalError("the car has no \"Spotlight\" light");

    soundManager->setCarHornSound(hornSound);
    soundManager->setCarHornPitch(hornPitch);
    soundManager->setCarEngineSound(engineSound, false);
    soundManager->setCarEngineVolume(engineVolume, false);
    soundManager->setCarEnginePitch(extraPitch + 1, false);
    // Played last, once clip, volume and idle pitch are set, so the engine does not start with
    // another car's sound.
    soundManager->playCarEngine(false);

    changingGear = false;
    brakeToSkid = leftToSkid = rightToSkid = atLaunchToSkid = false;
    curGear = 1;
    curRpm = baseRpm;
    // carWidth is half the car's width, so this is the furthest the car's centre may go to either
    // side: with 6.2 it is 43.8.
    YOL_KENARINA_MESAFE = 50 - carWidth;

    curSpeed = baseSpeed;
    maxSpeed = GSM::getMaxSpeed();
    baseStrafeSpeed = GSM::getBaseStrafeSpeed();
    braking = GSM::getBraking();
    canBurnOut = GSM::carSpeed > 84;
    curStrafeSpeed = baseStrafeSpeed;
    // Acceleration grows with the square of the top speed: 210 gives 44100 / 700 = 63 speed units
    // per second before the gear divisor. The revs then move at 63 x 175 = 11025 per second during
    // a shift, so faster cars also shift faster.
    maxAcceleration = maxSpeed * maxSpeed / 700.0f;
    changeGearSpeed = maxAcceleration * 175.0f;

    // Backfire flames, optional.
    auto attachFlame = [&](std::string_view dummyName) -> SpriteManager* {
        engine::GameObject* dummy = eng.find(dummyName);
        // A car without the dummy object, or a build without the flame template, gets null, and
        // playMuzzle then skips that flame.
        if (!dummy || !eng.hasTemplate("sprites/muzzle_flash")) return nullptr;
        engine::GameObject* flame = eng.instantiate("sprites/muzzle_flash", dummy->transform()->position(),
                                                    dummy->transform()->rotation(), nullptr);
        flame->transform()->setParent(dummy->transform(), true);
        return flame->getComponent<SpriteManager>();
    };
    muzzleFlash = attachFlame("muzzle_flash_dummy");
    muzzleFlashSecond = attachFlame("muzzle_flash_dummy_second");
}

float CarMover::getPosX() const {
    return myTransform_->position().x;
}
float CarMover::getPosZ() const {
    return myTransform_->position().z;
}

// ---------------------------------------------------------------- the frame step

void CarMover::update() {
    const float dt = engine::Time::deltaTime();
    inputStep();
    // What the car goes by this frame: recorded, or taken from the replay.
    RaceReplay::carInputs(gasOn, brakeOn, horizontal);
    // Outside RUNNING the pedals have no effect and the skid flags keep their last values, while
    // steering, drag, gears and tilt go on.
    if (GSM::gameState == GameState::RUNNING) pedalStep(dt);
    // Drag, down to baseSpeed. It pauses during a shift, as the gas does, so the speed holds still
    // unless the player brakes. Up and down thresholds are the same number, so a loss of speed
    // here could send the car straight back to the lower gear.
    if (curSpeed > baseSpeed && !changingGear) curSpeed -= 1.5f * dt;
    gearStep();
    // During a shift the changeGear routines own curRpm; writing it here would undo their sweep.
    if (!changingGear) curRpm = getRpmForSpeed();
    if (needleAxle == "Y")
        NeedleControlY();
    else
        NeedleControlZ();
    orientationStep(dt);
    // Sideways speed depends on steering and not on curSpeed: full lock at a strafe speed of 750
    // gives 1 x 0.05 x 750 = 37.5 units per second.
    myTransform_->translate({horizontal * 0.05f * curStrafeSpeed * dt, 0, 0});
    myTransform_->translate({0, 0, curSpeed * dt * speedFactor});
    // Runs after both moves, so a car pushed past the edge is put back within the same frame.
    checkBoundary();
    SteerWheelControl();
}

void CarMover::inputStep() {
    using engine::Input;
    using engine::Key;
    // The developer's freeze keys, unless the player has bound one to an action; a replay makes
    // them happen again.
    const KeyBindings& keys = Controls::keys();
    if (RaceReplay::pressed(ReplayEvent::FREEZE_KEY, true, Input::getKeyDown(Key::P) && !keys.bound(Key::P)))
        engine::Time::setTimeScale(0.000001f);
    if (RaceReplay::pressed(ReplayEvent::FREEZE_KEY, false, Input::getKeyDown(Key::O) && !keys.bound(Key::O)))
        engine::Time::setTimeScale(1);
    // Set again on each frame, which holds the gas down in AUTO. The brake still works, because
    // pedalStep looks at it first.
    if (GSM::accelerationMode == AccelerationMode::AUTO) gasPressed = true;
    // The keyboard and the gamepads drive in every mode, on top of the touch controls: their
    // steering adds to the tilt and to the wheel, and presses the steering buttons.
    const DriveInput& devices = Controls::drive();
    const float keySteer = devices.steer();
    const float dt = engine::Time::deltaTime();
    switch (GSM::controllerMode) {
        case ControllerMode::ANALOG: {
            const float tilt = (Input::acceleration().x - calibOffset) * sensH;
            horizontal = std::clamp(keySteer != 0 ? tilt + keySteer : tilt, -1.0f, 1.0f);
            break;
        }
        case ControllerMode::DIGITAL: {
            // Steering ramps at 6 per second, so centre to full lock takes about a sixth of a
            // second. Holding both sides counts as holding neither and lets the wheel return.
            const bool left = leftPressed || devices.steerLeft();
            const bool right = rightPressed || devices.steerRight();
            if (left && !right) {
                if (horizontal > -1) horizontal -= 6 * dt;
            } else if (right && !left) {
                if (horizontal < 1) horizontal += 6 * dt;
            } else if (horizontal > 0) {
                // The max here and the min below stop exactly at 0; without them the steering
                // would step over the centre and flicker from side to side.
                horizontal = std::max(0.0f, horizontal - 6 * dt);
            } else if (horizontal < 0) {
                horizontal = std::min(0.0f, horizontal + 6 * dt);
            }
            break;
        }
        case ControllerMode::WHEEL: {
            const float wheel = steeringController->getHorizontal();
            horizontal = keySteer != 0 ? std::clamp(wheel + keySteer, -1.0f, 1.0f) : wheel;
            break;
        }
    }
    // The pedals this frame: the touch controls' (gasPressed, brakePressed) or the keys'. A key's
    // brake counts as a press when it goes down, as a brake button's does.
    gasOn = gasPressed || devices.gas();
    brakeOn = brakePressed || devices.brake();
    // A replay drives by the pedals and steering it recorded (RaceReplay::carInputs, after this),
    // and no key or pad of the watcher's may press the brake or flash the lights in it.
    if (RaceReplay::playing()) return;
    if (devices.brakeWentDown() && GSM::gameState == GameState::RUNNING) ++GSM::timesBrakePressed;
    // The flash is a decision of the player's, recorded as the HUD's flash button records it (a
    // replay gives it back through the HUD).
    for (const bool on : {true, false})
        if ((on ? devices.flashWentDown() : devices.flashWentUp()) &&
            RaceReplay::decide(ReplayEvent::FLASH, on))
            startRoutine(turnSelektorOn(on));
}

// Brake beats gas, and gas counts only between shifts. This also sets the skid flags that the
// getters hand out; timeGasPressed goes back to 0 whenever the gas is interrupted.
void CarMover::pedalStep(float dt) {
    if (brakeOn) {
        if (curSpeed > baseSpeed) {
            vertical = -1;
            brakeToSkid = true;
            atLaunchToSkid = false;
            timeGasPressed = 0;
            // Braking stops at baseSpeed, so the brake cannot bring the car to a standstill. With
            // braking 70 and a 0.02 s frame it takes off 1.4.
            curSpeed = std::max(baseSpeed, curSpeed - braking * dt);
        } else {
            // Already at the lowest speed: no skid, and a vertical of 0 lets orientationStep level
            // the nose.
            vertical = 0;
            brakeToSkid = atLaunchToSkid = false;
            timeGasPressed = 0;
        }
    } else if (!gasOn || changingGear) {
        // Coasting eases the pitch back bit by bit; after 14 such frames about half of it is left.
        vertical *= 0.95f;
        brakeToSkid = atLaunchToSkid = false;
        timeGasPressed = 0;
    } else {
        // With maxAcceleration 63 and powerConstant 1, gear 3 adds 63 / 3.6 = 17.5 per second and
        // gear 7 only about 3.9. The clamp keeps the index off the unused entry 0.
        curSpeed += dt * maxAcceleration / (powerConstant * kGearDivisor[std::clamp(curGear, 1, 7)]);
        if (curSpeed >= maxSpeed) curSpeed = maxSpeed;
        vertical = 1;
        brakeToSkid = false;
        // Needs more than 0.65 s of unbroken gas in first gear. The atLaunchToSkid test keeps a
        // second routine from starting while one is already skidding.
        if (canBurnOut && curGear == 1 && timeGasPressed > 0.65f && !atLaunchToSkid)
            startRoutine(startToSkidBoth());
        timeGasPressed += dt;
    }
    // Near full lock the outer side skids: steering right marks the left side, steering left the
    // right.
    if (horizontal > 0.95f) {
        leftToSkid = true;
        rightToSkid = false;
    } else {
        leftToSkid = false;
        rightToSkid = horizontal < -0.95f;
    }
}

// Moves at most one gear per frame. curGear changes at once, while the shift routine moves the
// revs over the following frames. The tables are indexed by the gear being left, and entry 0 is
// unused.
void CarMover::gearStep() {
    const float P = powerConstant;
    // Up-shift thresholds and rev targets by current gear; down-shift thresholds likewise.
    static constexpr float upAt[8] = {0, 50, 82, 105, 130, 150, 175, 0};
    static constexpr float upRpm[8] = {0, 1500, 1700, 1800, 1890, 2100, 2400, 0};
    static constexpr float downAt[8] = {0, 0, 50, 82, 105, 130, 150, 175};
    const int g = std::clamp(curGear, 1, 7);
    // Seventh has no higher gear, so its 0 threshold must not be tested. With powerConstant 1,
    // second gear shifts up once the speed passes 82 and the revs fall toward 1700.
    if (g < 7 && curSpeed > P * upAt[g]) {
        curGear = g + 1;
        startRoutine(changeGear(upRpm[g]));
        if (hasBlowOff) soundManager->playBlowOff();
        if (g == 2 || g == 3 || g == 4) playMuzzle();
        return;
    }
    if (g > 1 && curSpeed < P * downAt[g]) {
        // The gear has to change before getRpmForSpeed is called, so that the target is the lower
        // gear's revs. With powerConstant 1, leaving third at 81.9 gives 70 x 31.9 + 400 = 2633,
        // up from about 1093.
        curGear = g - 1;
        startRoutine(changeGearDown(getRpmForSpeed()));
        if (g == 3 || g == 6 || g == 7) playMuzzle();
    }
}

// A straight line per gear, starting from that gear's entry speed. With powerConstant 1, third
// gear at 90 gives 70 x (90 - 82) + 1100 = 1660. The result is not clamped, and gear 7 takes the
// default case.
float CarMover::getRpmForSpeed() const {
    const float P = powerConstant;
    switch (curGear) {
        case 1:
            return P * 85 * (curSpeed - speedAtGear1);
        case 2:
            return P * 70 * (curSpeed - speedAtGear2) + 400;
        case 3:
            return P * 70 * (curSpeed - speedAtGear3) + 1100;
        case 4:
            return P * 70 * (curSpeed - speedAtGear4) + 1600;
        case 5:
            return P * 70 * (curSpeed - speedAtGear5) + 2000;
        case 6:
            return P * 70 * (curSpeed - speedAtGear6) + 2400;
        default:
            return P * 70 * (curSpeed - speedAtGear7) + 3150;
    }
}

// Lets the revs fall to toRpm while changingGear shuts off gas and drag. At 11025 per second, a
// drop from 2640 to 1700 takes about 0.085 s. Revs already at or below the target end the shift
// without waiting a frame.
engine::Routine CarMover::changeGear(float toRpm) {
    changingGear = true;
    while (curRpm > toRpm) {
        curRpm -= changeGearSpeed * engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
    changingGear = false;
}

// The mirror of changeGear: the revs climb, at 0.8 of the upshift rate, so the same rev distance
// takes a quarter longer.
engine::Routine CarMover::changeGearDown(float toRpm) {
    changingGear = true;
    while (curRpm < toRpm) {
        curRpm += 0.8f * changeGearSpeed * engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
    changingGear = false;
}

engine::Routine CarMover::startToSkidBoth() {
    atLaunchToSkid = true;
    co_await engine::waitSeconds(engine::Random::range(0.22f, 0.45f));
    atLaunchToSkid = false;
    // Starts the count afresh, so another 0.65 s of gas in first gear is needed before the next
    // launch skid.
    timeGasPressed = 0;
}

// The back-fire sound goes with the first flame; the second adds only its picture, so a
// twin-exhaust car does not play the sound twice.
void CarMover::playMuzzle() {
    if (muzzleFlash) {
        muzzleFlash->Play();
        soundManager->playBackFire();
    }
    if (muzzleFlashSecond) muzzleFlashSecond->Play();
}

void CarMover::orientationStep(float dt) {
    // The yaw at full lock, in degrees, changes linearly with speed.
    donmeAcisi = DONME_KATSAYISI + curSpeed * static_cast<float>(DONME_SABITI);
    // vertical is 1 on gas and -1 on brake. It is subtracted from the resting pitch below, so with
    // a positive oneArkayaYatmaAcisi gas lifts the nose and braking lowers it.
    oneArkayaTilt = vertical * oneArkayaYatmaAcisi;
    yanaTilt = horizontal * yanaYatmaKatsayisiNew;
    donmeTilt = GSM::carHitState == CarHitState::TINY_HIT_SIDE ? 0 : horizontal * donmeAcisi;
    // Roll first, then pitch, then yaw. Our axes: x right, y up, z forward. A positive pitch lowers
    // the nose (rotating +z toward -y is a positive turn about +x); a positive yaw turns the nose
    // right (+z toward +x is a positive turn about +y); a positive roll lifts the right side (+x
    // toward +y is a positive turn about +z).
    const glm::quat pitch =
        glm::angleAxis(glm::radians(defaultOneEgiklik - oneArkayaTilt), glm::vec3(1, 0, 0));
    const glm::quat yaw = glm::angleAxis(glm::radians(donmeTilt), glm::vec3(0, 1, 0));
    const glm::quat roll = glm::angleAxis(glm::radians(yanaTilt), glm::vec3(0, 0, 1));
    targetRotation = yaw * pitch * roll;
    // During a side hit the target is still worked out, but the car's rotation is left as it is.
    if (GSM::carHitState != CarHitState::TINY_HIT_SIDE) {
        // The cap keeps a long frame from swinging past the target: a smoothing of 5 with a 0.25 s
        // frame would otherwise give 1.25.
        const float t = std::min(1.0f, dt * yanaYatmaSmooth);
        myTransform_->setRotation(glm::slerp(myTransform_->rotation(), targetRotation, t));
    }
}

void CarMover::checkBoundary() {
    glm::vec3 p = myTransform_->localPosition;
    // A new hit counts only after the car has come more than 1.5 units back from the edge. With a
    // limit of 43.8 that means inside 42.3; without this gap, scraping along the edge would cost
    // speed and play a sound again and again.
    if (!canPlayHit && p.x > -YOL_KENARINA_MESAFE + 1.5f && p.x < YOL_KENARINA_MESAFE - 1.5f)
        canPlayHit = true;
    if (p.x > YOL_KENARINA_MESAFE)
        p.x = YOL_KENARINA_MESAFE;
    else if (p.x < -YOL_KENARINA_MESAFE)
        p.x = -YOL_KENARINA_MESAFE;
    else
        return;
    myTransform_->localPosition = p;
    if (canPlayHit) {
        canPlayHit = false;
        hitBoundary();
    }
}

void CarMover::hitBoundary() {
    soundManager->playRandomHit();
    // A flat loss of 13, floored at baseSpeed: from 100 to 87, but from just above baseSpeed only
    // down to it.
    curSpeed = std::max(baseSpeed, curSpeed - 13);
}

// Picks the lane centre nearest to the car. On a tie the lower index wins, and an empty list gives
// 0.
int CarMover::getCurLaneNo() const {
    const auto& lanes = randomCarSpawner->getLanes();
    const float x = getPosX();
    float best = 999;
    int lane = 0;
    for (int i = 0; i < static_cast<int>(lanes.size()); ++i) {
        const float d = std::fabs(x - lanes[static_cast<std::size_t>(i)]);
        if (d < best) {
            best = d;
            lane = i;
        }
    }
    return lane;
}

// ---------------------------------------------------------------- the fixed step

void CarMover::fixedUpdate() {
    // Pitch rises with the revs: at half of maxRpm it is extraPitch + 1.5, and at zero revs the
    // extraPitch + 1 that resetEnginePitch sets.
    soundManager->setCarEnginePitch(extraPitch + (curRpm / maxRpm + 1), false);
    sampleTouchPedals();
}

void CarMover::sampleTouchPedals() {
    // In the other modes the pedal flags belong to whoever calls the setters. In this one they are
    // rebuilt on each fixed step, so a value set from outside does not last.
    if (GSM::controllerMode != ControllerMode::ANALOG || GSM::accelerationMode != AccelerationMode::MANUAL)
        return;
    if (RaceReplay::fixedStepPedals(gasPressed, brakePressed)) {
        if (brakePressed && GSM::gameState == GameState::RUNNING) ++GSM::timesBrakePressed;
        return;
    }
    using engine::Input;
    // Cleared first, so lifting a finger releases its pedal.
    gasPressed = brakePressed = false;
    const float half = static_cast<float>(halfScreenWidth);
    for (int i = 0; i < Input::touchCount(); ++i) {
        const engine::Touch& t = Input::getTouch(i);
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) continue;
        // On a 1920 x 1080 screen the brake area is x under 960 with y under 378, the gas area x
        // over 960 with y under 432. Two fingers can hold both, and pedalStep then brakes.
        if (t.position.x < half && t.position.y < halfScreenHeightForBrake) {
            brakePressed = true;
            if (GSM::gameState == GameState::RUNNING) ++GSM::timesBrakePressed;
        } else if (t.position.x > half && t.position.y < halfScreenHeightForGas) {
            gasPressed = true;
        }
    }
}

// ---------------------------------------------------------------- flasher, resets, hits

engine::Routine CarMover::turnSelektorOn(bool isOn) {
    if (lightGround) lightGround->setActive(isOn);
    spotLight->setEnabled(isOn);
    if (GSM::hornEnabled) {
        if (isOn)
            soundManager->playCarHorn();
        else
            soundManager->stopCarHorn();
    }
    if (!isOn) co_return;
    TrafficMover* ahead =
        randomCarSpawner->getTrafficAhead(getCurLaneNo(), getPosZ(), frontLength, 10, 1, 180);
    if (!ahead || ahead->getLaneSwitched()) co_return;
    co_await engine::waitSeconds(engine::Random::range(0.3f, 0.5f));
    ahead->increaseSwitchLaneSpeed();
    ahead->setCanSwitchLane(0);
}

void CarMover::resetCar() {
    glm::vec3 p = myTransform_->position();
    // Back to the middle of the road, at the same height and 78 units ahead of the camera. The
    // rotation is left alone; resetRotation handles that.
    myTransform_->setPosition({0, p.y, cameraShakerMover->getPosZ() + 78});
    GSM::carHitState = CarHitState::NONE;
    curGear = 1;
    curSpeed = baseSpeed;
    curStrafeSpeed = baseStrafeSpeed;
    curRpm = baseRpm;
    soundManager->resetCarHornSound();
    soundManager->resetOurAmbulanceSiren();
    soundManager->resetCarEngineSound(false);
}

void CarMover::resetRotation() {
    myTransform_->setRotation(glm::quat(1, 0, 0, 0));
}

void CarMover::resetEnginePitch() {
    soundManager->setCarEnginePitch(extraPitch + 1, false);
}

void CarMover::tinyHitLeft() {
    // Scaled by frame time, so calling it on each frame of contact costs 5 speed units per second.
    // Unlike hitBoundary, it has no floor at baseSpeed.
    curSpeed -= 5 * engine::Time::deltaTime();
}

void CarMover::tinyHitRight() {
    curSpeed -= 5 * engine::Time::deltaTime();
}

engine::Routine CarMover::tinyHitFront() {
    // A second hit within the half second is ignored, so two routines do not compete to clear the
    // state.
    if (GSM::carHitState == CarHitState::TINY_HIT) co_return;
    GSM::carHitState = CarHitState::TINY_HIT;
    co_await engine::waitSeconds(0.5);
    GSM::carHitState = CarHitState::NONE;
}

// ---------------------------------------------------------------- cockpit

void CarMover::NeedleControlZ() {
    setNeedles("Z");
}

void CarMover::NeedleControlY() {
    setNeedles("Y");
}

void CarMover::setNeedles(std::string_view axis) {
    // Degrees per speed unit. With -120 degrees at zero, 120 at the top and a dial of 240, this is
    // 1, so a speed of 90 with direction 1 points to -30. The dial maximum must not be 0.
    const float s =
        (analogSpeedIndicatorAngleAtMax - analogSpeedIndicatorAngleAtZero) / maxAnalogSpeedIndicatorValue;
    const float r =
        (analogRpmIndicatorAngleAtMax - analogRpmIndicatorAngleAtZero) / maxAnalogRpmIndicatorValue;
    const float dir = static_cast<float>(needleAxleDir);
    if (needle_speed)
        needle_speed->localRotation =
            axisRotation(axis, analogSpeedIndicatorAngleAtZero + curSpeed * dir * s);
    if (needle_rpm)
        needle_rpm->localRotation =
            axisRotation(axis, analogRpmIndicatorAngleAtZero + rpmFactor * dir * curRpm * r);
}

void CarMover::SteerWheelControl() {
    const float dt = engine::Time::deltaTime();
    // A small random wobble of up to 0.4 degrees either way, drawn anew about every 0.2 to 1
    // second, keeps the wheel from looking frozen.
    if (angleChangeTimer < 0) {
        steerwheelOffset = engine::Random::range(-0.4f, 0.4f);
        angleChangeTimer += engine::Random::range(0.2f, 1.0f);
    }
    // Full lock shows as 50 degrees on the cockpit wheel.
    const float target = getHorizontal() * 50 + steerwheelOffset;
    timer += 7 * dt;
    newAngle = oldAngle + (target - oldAngle) * std::clamp(timer, 0.0f, 1.0f);
    steerWheelAngle = newAngle * static_cast<float>(steerWheelAxleDir);
    // Multiplying on the right turns the wheel about its own axis, starting from the rest pose
    // saved in start.
    if (steerWheel) steerWheel->localRotation = rot * axisRotation(steerWheelAxle, steerWheelAngle);
    oldAngle = steerWheelAngle;
    const float tol = std::max(1e-6f * std::max(std::fabs(newAngle), std::fabs(steerWheelAngle)),
                               8 * std::numeric_limits<float>::denorm_min());
    // With steerWheelAxleDir 1 the two angles agree, so timer restarts on each frame and the wheel
    // closes 7 x dt of the gap: at 0.02 s, 14 percent, or 7 of 50 degrees.
    if (std::fabs(newAngle - steerWheelAngle) <= tol) timer = 0;
    angleChangeTimer -= dt;
}

}  // namespace game
