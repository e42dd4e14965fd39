/*
 * Moves a pooled vehicle in the frame step and takes its decisions in the fixed step. The fixed
 * step first caches the positions, then judges the close pass, adapts the speed to the vehicle
 * ahead, perhaps starts a lane change, and finally blinks out or recycles. Speed drift and lane
 * changes run as routines across frames and share curSpeed, laneNo and the brake lamp flags with
 * those steps. Every way off the road ends in reset, which parks the vehicle and returns it to the
 * spawner.
 */
#include "game/traffic/TrafficMover.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/RenderComponents.h"
#include "game/race/GameStateManager.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/AmbulanceController.h"
#include "game/traffic/RandomCarSpawner.h"
#include "game/traffic/SignalBlinker.h"
#include "game/traffic/TrafficCrashedMover.h"
#include "game/vehicle/CarCollisionDetector.h"
#include "game/vehicle/CarMover.h"

namespace game {

namespace {

// A vehicle this far off the road centre is off the road: it blinks out.
constexpr float ROAD_EDGE_X = 40;
// Beyond this far ahead of the player a vehicle is recycled.
constexpr float MAX_AHEAD = 2400;
// Below this speed a vehicle counts as standing still and blinks out.
constexpr float STANDSTILL_SPEED = 5;
// An even number of flips brings each renderer back to the state it started in. At 0.1 seconds per
// flip the blinking lasts a little over a second.
constexpr int BLINK_FLIPS = 10;
// Following: the window ahead of our front, in scene units.
constexpr float FOLLOW_FROM = 1, FOLLOW_TO = 140;
// Lane change: the target lane must be clear from this far behind our rear to this far ahead.
constexpr float SWITCH_CHECK_FROM = -55, SWITCH_CHECK_TO = 110;
// Only vehicles closer than this ahead of the player take up a flash.
constexpr float SWITCH_MAX_DISTANCE = 480;
// The lane number flips this far past the centre of the lane being left.
constexpr float LANE_FLIP_OFFSET = 4.5f;

}  // namespace

// ---------------------------------------------------------------- position

float TrafficMover::getPosZ() const {
    return transform()->position().z;
}
float TrafficMover::getPosX() const {
    return transform()->position().x;
}

void TrafficMover::setPosZ(float z) {
    glm::vec3 p = transform()->position();
    p.z = z;
    transform()->setPosition(p);
}

void TrafficMover::setPosX(float x) {
    glm::vec3 p = transform()->position();
    p.x = x;
    transform()->setPosition(p);
}

// ---------------------------------------------------------------- lifecycle

void TrafficMover::collectRenderers(engine::GameObject* obj) {
    // Walks the whole subtree, so the list also holds the renderers of lamps and of the ground
    // light. Whoever shows the full body must switch those off again afterwards.
    for (const auto& c : obj->components())
        if (auto* r = dynamic_cast<engine::Renderer*>(c.get())) fullBodyComponents.push_back(r);
    for (engine::Transform* child : obj->transform()->children()) collectRenderers(child->gameObject());
}

void TrafficMover::awake() {
    auto& eng = engine::Engine::get();
    engine::GameObject* me = gameObject();
    myTransform = transform();
    initRot = myTransform->rotation();
    blinkCarOn = false;
    gectiGitti = false;

    if (engine::GameObject* sm = eng.find("SoundManager")) soundManager = sm->getComponent<SoundManager>();
    hudManager = eng.find("HUDManager");
    auto findSignal = [me](std::string_view name) -> SignalBlinker* {
        engine::GameObject* g = me->findDescendant(name);
        return g ? g->getComponent<SignalBlinker>() : nullptr;
    };
    leftSignal = findSignal("signal_left");
    rightSignal = findSignal("signal_right");
    trLightGround = me->findDescendant("tr_light_ground");
    if (engine::GameObject* body = eng.findWithTag("body")) carMover = body->getComponent<CarMover>();
    trafficCrashedMover = me->getComponent<TrafficCrashedMover>();
    if (engine::GameObject* sp = eng.find("RandomCarSpawner"))
        randomCarSpawner = sp->getComponent<RandomCarSpawner>();
    // Emptied first, because a renderer listed twice would be flipped twice per blink and never
    // seem to change.
    fullBodyComponents.clear();
    collectRenderers(me);
    if (engine::GameObject* shadow = me->findDescendant("shadow")) shadowTransform = shadow->transform();
    leftFlare = me->findDescendant("left_flare");
    rightFlare = me->findDescendant("right_flare");
    leftFlareMirror = me->findDescendant("left_flare_mirror");
    rightFlareMirror = me->findDescendant("right_flare_mirror");

    turnOnBackFlares(false);
    if (shadowTransform) orjShadowPos = shadowTransform->localPosition;
    if (carMover) carHalfWidth = carMover->getHalfWidth();
    if (isAmbulance) {
        ambulanceController = me->getComponent<AmbulanceController>();
        if (engine::GameObject* siren = me->findDescendant("siren"))
            ambulanceSirenAudioSource = siren->getComponent<engine::AudioSource>();
        if (soundManager) soundManager->setAudioAmbulanceSiren(ambulanceSirenAudioSource);
    }
    // Replaces any value set on the component before awake.
    minOvertakeSpeed = 100;
}

void TrafficMover::start() {
    if (trafficCrashedMover) trafficCrashedMover->turnStopsOn(false);
    turnOnBackFlares(false);
    // A vehicle sleeps in the park until the spawner enables it. The pool is parked disabled
    // already, so this first enable is normally the spawn itself: then it stays enabled.
    const bool onRoad = randomCarSpawner && std::find(randomCarSpawner->activeTrafficList.begin(),
                                                      randomCarSpawner->activeTrafficList.end(),
                                                      this) != randomCarSpawner->activeTrafficList.end();
    if (!onRoad) setEnabled(false);
}

// ---------------------------------------------------------------- frame step

void TrafficMover::update() {
    const float dt = engine::Time::deltaTime();
    glm::vec3 p = myTransform->position();
    // At speed 100 and a frame of 0.02 seconds this adds 6.46 units.
    p.z += dt * curSpeed * SPEED_TO_UNITS;
    myTransform->setPosition(p);
    timerForChangeSpeed += dt;
    if (timerForChangeSpeed > intervalForTryChangeSpeed) {
        tryToChangeSpeed();
        timerForChangeSpeed = 0;
    }
}

// Below 50 a vehicle can only speed up, and from 105 it can only slow down. In between a single
// draw decides, so both routines never start from the same call.
void TrafficMover::tryToChangeSpeed() {
    bool increase = false, decrease = false;
    if (curSpeed < 50) {
        increase = engine::Random::range(0, 3) <= 1;
    } else if (curSpeed < 80) {
        const int r = engine::Random::range(0, 5);
        increase = r <= 1;
        decrease = r == 2;
    } else if (curSpeed < 105) {
        const int r = engine::Random::range(0, 4);
        increase = r == 0;
        decrease = r == 1;
    } else {
        decrease = engine::Random::range(0, 2) == 0;
    }
    if (increase) startRoutine(slowlyIncreaseSpeed());
    if (decrease) startRoutine(slowlyDecreaseSpeed());
}

// Raises the speed by 1 every 0.35 seconds towards a target fixed at the start, for example 70 to
// 75. Lit brake lamps end it early, so it does not work against braking.
engine::Routine TrafficMover::slowlyIncreaseSpeed() {
    const float target = curSpeed + 5;
    while (curSpeed < target && !isStopsOn) {
        curSpeed += 1;
        co_await engine::waitSeconds(0.35);
    }
}

engine::Routine TrafficMover::slowlyDecreaseSpeed() {
    const float target = curSpeed - 5;
    // Tells followStep to leave the lamps alone while the road ahead is free.
    slowingDown = true;
    while (curSpeed > target) {
        // Lit again on every step, since followStep may have darkened the lamps in between when
        // there is a vehicle ahead. Going from 60 to 55 takes five steps and about 1.25 seconds.
        if (trafficCrashedMover) trafficCrashedMover->turnStopsOn(true);
        isStopsOn = true;
        curSpeed -= 1;
        co_await engine::waitSeconds(0.25);
    }
    if (trafficCrashedMover) trafficCrashedMover->turnStopsOn(false);
    isStopsOn = false;
    slowingDown = false;
}

// ---------------------------------------------------------------- fixed step

void TrafficMover::fixedUpdate() {
    const float dt = engine::Time::deltaTime();
    // These three values must be refreshed first, because the close pass, following and recycling
    // below all read them.
    carPosZ = carMover ? carMover->getPosZ() : 0;
    myPosZ = getPosZ();
    distanceToCar = myPosZ - carPosZ;

    closePassTest();
    followStep(dt);

    // A drawn target equal to the own lane, or one that is not clear, leaves canSwitchLane set, so
    // the next fixed step tries again. A negative speed from the spawner is taken to mean a clear
    // lane.
    if (!laneSwitched && distanceToCar < SWITCH_MAX_DISTANCE && canSwitchLane && randomCarSpawner) {
        const int target = findLaneToSwitch();
        if (target != laneNo &&
            randomCarSpawner->getTrafficSpeedAheadV2(target, myPosZ, frontLength, backLength,
                                                     SWITCH_CHECK_FROM, SWITCH_CHECK_TO) < 0)
            startRoutine(switchLane(target));
    }

    const float x = getPosX();
    if ((!blinkCarOn && curSpeed <= STANDSTILL_SPEED) || x > ROAD_EDGE_X || x < -ROAD_EDGE_X) {
        blinkCarOn = true;
        // The signal lamps are in the body's renderer list too, so their own blinking would
        // disturb the common rhythm.
        if (trafficCrashedMover) trafficCrashedMover->turnSignalsOn(false);
    }
    if (blinkCarOn) {
        if (curBlinkTimer > singleBlinkLength) {
            for (engine::Renderer* r : fullBodyComponents) r->setEnabled(!r->enabled());
            curBlinkNo += 1;
            curBlinkTimer = 0;
        }
        curBlinkTimer += dt;
        if (curBlinkNo >= BLINK_FLIPS) {
            reset();
            // The vehicle is parked by now, but myPosZ still holds its old road position, so the
            // range test below must not run.
            return;
        }
    }
    // With the player at z = 1000 and finishPos at -140, the vehicle is recycled below 860 or
    // above 3400.
    if (myPosZ < carPosZ + finishPos || myPosZ - carPosZ > MAX_AHEAD) reset();
}

// Works in two stages: the pass is noted while the vehicle is just behind the player, and scored
// once it is more than 35 units behind. The flags hold until reset, so a vehicle scores at most
// once per trip.
void TrafficMover::closePassTest() {
    if (!carMover) return;
    const float playerSpeed = carMover->getSpeed();
    const float myX = getPosX();
    if (!gectiGitti && playerSpeed > minOvertakeSpeed && myPosZ > 0 && distanceToCar < -15) {
        xFark = std::fabs(myX - carMover->getPosX());
        // With half widths of 5.5 and 5 the sideways gap between centres must be under 20.5. With
        // a frontLength of 10, the vehicle must be between 15 and 35 units behind.
        if (xFark < halfWidth + carHalfWidth + 10 && distanceToCar > -25 - frontLength) {
            gectiGitti = true;
            yakinGecti = true;
        }
    }
    // An enabled crash component marks a vehicle that was hit, and that earns no near miss.
    const bool knockedAside = trafficCrashedMover && trafficCrashedMover->enabled();
    if (!wowScored && distanceToCar < -35 && !knockedAside && GameStateManager::carState == CarState::GOING &&
        yakinGecti) {
        if (hudManager)
            engine::Engine::get().sendMessage(hudManager, "playWow", engine::HandlerArg::ofFloat(myX));
        if (soundManager) soundManager->playTrafficPass();
        CarCollisionDetector::countNearMiss();
        wowScored = true;
    }
}

bool TrafficMover::onundekininIcindeMi(const TrafficMover* ahead) const {
    // Compares our nose with the other's tail, and touching counts: 100 + 10 against 120 - 10 is
    // true.
    return getPosZ() + frontLength >= ahead->getPosZ() - ahead->getBackLength();
}

void TrafficMover::followStep(float dt) {
    aheadTraffic = randomCarSpawner ? randomCarSpawner->getTrafficAhead(laneNo, myPosZ, frontLength,
                                                                        backLength, FOLLOW_FROM, FOLLOW_TO)
                                    : nullptr;
    if (!aheadTraffic) {
        // While slowlyDecreaseSpeed runs, the lamps belong to it and stay lit.
        if (isStopsOn && !slowingDown) {
            if (trafficCrashedMover) trafficCrashedMover->turnStopsOn(false);
            isStopsOn = false;
        }
        return;
    }
    const float s = aheadTraffic->getSpeed();
    if (onundekininIcindeMi(aheadTraffic)) {
        // Dropping to 6 below the other's speed at once, without gradual braking, lets the gap
        // open again.
        curSpeed = s - 6;
        return;
    }
    FREN_GUCU = 0.6f * curSpeed;
    MAX_FREN_GUCU = std::max(MAX_FREN_GUCU, FREN_GUCU);
    // Braking goes no lower than 3 below the speed ahead, and the outer min keeps this from ever
    // raising the speed. At 100 behind an 80, with a braking power of 60 and a step of 0.02, the
    // speed falls to 98.8 and in time settles at 77.
    curSpeed = std::min(curSpeed, std::max(s - 3, curSpeed - MAX_FREN_GUCU * dt));
    if (s < curSpeed) {
        if (trafficCrashedMover) trafficCrashedMover->turnStopsOn(true);
        isStopsOn = true;
        // Now and then the vehicle ahead is sped up by 5 instead, which also helps to resolve the
        // queue.
        if (engine::Random::range(0, 3) == 0) aheadTraffic->setSpeed(s + 5);
    } else if (isStopsOn) {
        if (trafficCrashedMover) trafficCrashedMover->turnStopsOn(false);
        isStopsOn = false;
    }
}

// ---------------------------------------------------------------- lane change

int TrafficMover::findLaneToSwitch() {
    // The outer lanes can only move inwards. From a middle lane the draw may return the own lane,
    // which the caller reads as no change.
    if (laneNo <= 0) return 1;
    if (laneNo >= 3) return 2;
    const int r = engine::Random::range(0, 3);
    return r == 0 ? laneNo + 1 : r == 1 ? laneNo : laneNo - 1;
}

// Needs a spawner, which fixedUpdate checks before starting this. Sideways speed grows with
// driving speed: at 80 and a factor of 0.1 it is 8 units per second, so a 25 unit lane takes just
// over 3 seconds.
engine::Routine TrafficMover::switchLane(int laneToSwitch) {
    laneSwitched = true;
    canSwitchLane = false;
    const auto& lanes = randomCarSpawner->getLanes();
    const float x0 = lanes[static_cast<std::size_t>(std::clamp(laneNo, 0, 3))];
    const float target = lanes[static_cast<std::size_t>(std::clamp(laneToSwitch, 0, 3))];
    const bool right = laneToSwitch > laneNo;
    // From lane 1 at -12.5 to lane 2 the number flips once x passes -8, well before the target of
    // 12.5. From then on followStep looks for vehicles in the new lane.
    const float flipAt = right ? x0 + LANE_FLIP_OFFSET : x0 - LANE_FLIP_OFFSET;
    SignalBlinker* signal = right ? rightSignal : leftSignal;
    if (signal) signal->setSignalOn(true);
    for (;;) {
        const float x = getPosX();
        // The z test also ends the change once reset has parked the vehicle at -2000, so that it
        // is not pushed sideways in the park.
        if ((right ? x >= target : x <= target) || getPosZ() <= -50) break;
        const float step = curSpeed * SWITCH_LANE_SPEED * engine::Time::deltaTime();
        const float nx = right ? x + step : x - step;
        setPosX(nx);
        if (right ? nx > flipAt : nx < flipAt) laneNo = laneToSwitch;
        co_await engine::nextFrame();
    }
    if (signal) signal->setSignalOn(false);
    laneSwitched = false;
    // Stays blocked after the change, so another one needs a new setCanSwitchLane(0).
    canSwitchLane = false;
}

// ---------------------------------------------------------------- reset and parts

void TrafficMover::setBodyVisible(bool visible) {
    for (engine::Renderer* r : fullBodyComponents) r->setEnabled(visible);
}

void TrafficMover::reset() {
    // Must come before the lamp calls below, because it also turns on the renderers of the ground
    // light and the signals.
    setBodyVisible(true);
    if (trLightGround)
        if (auto* r = trLightGround->getComponent<engine::Renderer>()) r->setEnabled(false);
    isStopsOn = gectiGitti = yakinGecti = wowScored = false;
    curBlinkNo = 0;
    curBlinkTimer = 0;
    blinkCarOn = false;
    myTransform->setRotation(initRot);
    setPosZ(PARK_Z);
    if (trafficCrashedMover) {
        trafficCrashedMover->turnSignalsOn(false);
        trafficCrashedMover->turnStopsOn(false);
        trafficCrashedMover->setEnabled(false);
    }
    if (carMover) carMover->resetStrafeSpeed();
    // The guard hands the vehicle back only if it was enabled, so resetting a parked one does not
    // call disableTraffic again.
    if (enabled()) {
        setEnabled(false);
        if (randomCarSpawner) randomCarSpawner->disableTraffic(this);
    }
    if (isAmbulance) setSiren(false);
    // Undoes the 0.18 that increaseSwitchLaneSpeed may have set, so the next trip starts at the
    // normal rate.
    SWITCH_LANE_SPEED = 0.1f;
    turnOnBackFlares(false);
}

void TrafficMover::setShadowPosOneWay() {
    if (shadowTransform) shadowTransform->localPosition = orjShadowPos;
}

void TrafficMover::setSiren(bool turnOn) {
    if (ambulanceController) ambulanceController->setSirenOn(turnOn);
    if (turnOn) {
        if (ambulanceSirenAudioSource) {
            // The source is enabled before it plays; switching off goes in reverse, stopping it
            // before disabling it.
            ambulanceSirenAudioSource->setEnabled(true);
            ambulanceSirenAudioSource->play();
        }
        if (ambulanceController) ambulanceController->startRoutine(ambulanceController->runSiren());
    } else if (ambulanceSirenAudioSource) {
        ambulanceSirenAudioSource->stop();
        ambulanceSirenAudioSource->setEnabled(false);
    }
}

void TrafficMover::turnOnBackFlares(bool turn) {
    // Flares that were not found at creation are null and are skipped, so a vehicle may have just
    // some of the four.
    for (engine::GameObject* g : {leftFlare, rightFlare, leftFlareMirror, rightFlareMirror})
        if (g) g->setActive(turn);
}

}  // namespace game
