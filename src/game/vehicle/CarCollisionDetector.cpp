/*
 * Turns trigger contacts between the player's car and traffic into crashes or light hits, and
 * brings the car back afterwards. Entering a volume compares speeds: a large difference goes to
 * crash, which swaps the driving mover for the crash mover and starts the resetGame routine; a
 * smaller one nudges both vehicles according to the volume's tag. After its wait, resetGame swaps
 * the movers back and starts a blink, which fixedUpdate counts out before returning the car to
 * GOING. GameStateManager::carState links these steps, since new contacts are handled only while
 * it is GOING.
 */
#include "game/vehicle/CarCollisionDetector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderComponents.h"
#include "game/race/GameStateManager.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/AmbulanceController.h"
#include "game/traffic/TrafficCrashedMover.h"
#include "game/traffic/TrafficMover.h"
#include "game/vehicle/CarCrashedMover.h"
#include "game/vehicle/CarMover.h"
#include "game/vehicle/CrashEffects.h"

namespace game {

namespace {

using GSM = GameStateManager;

// Scene units per second per unit of speed.
constexpr float SPEED_TO_UNITS = 3.23f;

// Lamps that keep their own state while the body blinks.
bool keepsLitWhileBlinking(std::string_view name) {
    return name == "light_ground" || name == "far_lights" || name == "stop_left" || name == "stop_right" ||
           name == "stop_middle";
}

// Gathers the renderers of the object and of its whole subtree, depth first; an object with
// several contributes them all.
void collectRenderers(engine::GameObject* obj, std::vector<engine::Renderer*>& out) {
    for (const auto& c : obj->components())
        if (auto* r = dynamic_cast<engine::Renderer*>(c.get())) out.push_back(r);
    for (engine::Transform* child : obj->transform()->children()) collectRenderers(child->gameObject(), out);
}

}  // namespace

// The counters are static and outlive the component, so each new one must clear them. Zeroing
// streak_ also makes the old lastNearMissTime_ harmless, because countNearMiss ignores the time
// when there is no streak.
void CarCollisionDetector::awake() {
    nearMisses = 0;
    bestStreak = 0;
    streak_ = 0;
}

void CarCollisionDetector::countNearMiss() {
    const double now = engine::Time::time();
    ++nearMisses;
    // Near misses at 10, 12 and 14.5 s make a streak of 3; the next at 18 s comes 3.5 s later and
    // starts again at 1. A gap of exactly 3 s still counts.
    streak_ = streak_ > 0 && now - lastNearMissTime_ <= STREAK_WINDOW ? streak_ + 1 : 1;
    lastNearMissTime_ = now;
    if (streak_ > bestStreak) bestStreak = streak_;
}

void CarCollisionDetector::start() {
    auto& eng = engine::Engine::get();
    engine::GameObject* body = eng.findWithTag("body");
    // Both the car mover and the crash mover are required here, because the contact and revival
    // code uses them without null checks. The sound, effects and ambulance objects may be absent
    // and are tested at each use.
    if (!body || !(carMover = body->getComponent<CarMover>()))
        throw engine::FatalError("CarCollisionDetector: no car body with a CarMover");
    carTransform = carMover->transform();
    carCrashedMover = body->getComponent<CarCrashedMover>();
    if (!carCrashedMover)
        throw engine::FatalError("CarCollisionDetector: the car body has no CarCrashedMover");
    ambulanceController = body->getComponent<AmbulanceController>();
    if (engine::GameObject* sm = eng.find("SoundManager")) soundManager = sm->getComponent<SoundManager>();
    if (engine::GameObject* fx = eng.find("CrashEffects")) crashEffects = fx->getComponent<CrashEffects>();
    carBoxCollider = gameObject()->getComponent<engine::Collider>();
    if (!carBoxCollider) throw engine::FatalError("CarCollisionDetector: the car body has no box collider");
    // Emptied first so that a repeated start cannot list a renderer twice. Objects tagged
    // "full_body" must not be nested either: a renderer listed twice would be toggled twice per
    // blink and seem not to blink.
    fullBodyComponents.clear();
    // The outside as the driver sees it, and as the chase view does (its free wheels and shadow).
    for (engine::GameObject* full : eng.findAllWithTag("full_body"))
        collectRenderers(full, fullBodyComponents);
    // The effect is made once here and shown again at each crash: a race creates nothing.
    if (!explosion.empty() && eng.hasTemplate(explosion)) {
        explosionObject_ = eng.instantiate(explosion);
        explosionObject_->setActive(false);
    }
}

TrafficMover* CarCollisionDetector::vehicleOf(engine::Collider* volume) {
    engine::Transform* parent = volume->transform()->parent();
    return parent ? parent->gameObject()->getComponent<TrafficMover>() : nullptr;
}

// ---------------------------------------------------------------- contacts

void CarCollisionDetector::onTriggerEnter(engine::Collider* other) {
    if (GSM::carState != CarState::GOING) return;
    TrafficMover* vehicle = vehicleOf(other);
    if (!vehicle) return;
    // Positive when the car is the faster one. A car at 100 crashes into a vehicle at 65, but
    // touches one at 66 only lightly. This test comes before the tags, so a crash can start from
    // any side.
    const float d = carMover->getSpeed() - vehicle->getSpeed();
    if (d >= CRASH_SPEED_DIFFERENCE) {
        crash(vehicle, d);
        return;
    }
    const std::string_view tag = other->tag();
    if (tag == "left_trigger") {
        sideContact(vehicle, 1);
        carMover->resetRotation();
        carMover->tinyHitLeft();
        GSM::carHitState = CarHitState::TINY_HIT_SIDE;
    } else if (tag == "right_trigger") {
        sideContact(vehicle, -1);
        carMover->resetRotation();
        carMover->tinyHitRight();
        GSM::carHitState = CarHitState::TINY_HIT_SIDE;
    } else if (tag == "back_trigger") {
        lightContactEffects(vehicle);
        carMover->startRoutine(carMover->tinyHitFront());
        TrafficCrashedMover* tcm = vehicle->trafficCrashedMover;
        // An enabled crash mover means the vehicle has already been knocked, so horn, hit sound
        // and lamps are not triggered again.
        if (tcm && !tcm->enabled()) {
            if (soundManager) soundManager->playRandomHornType(vehicle->getHornType());
            if (soundManager) soundManager->playRandomHit();
            tcm->setEnabled(true);
            tcm->turnSignalsOn(true);
            tcm->turnStopsOn(true);
            const float dx = carMover->getPosX() - vehicle->getCurPosX();
            // Within 5 units of centre the hit counts as straight and passes 0; beyond that the
            // sign follows the side, so a car 6 units to the greater x passes -1.
            tcm->setRotateRight(dx > 5 ? -1 : dx < -5 ? 1 : 0);
        }
    }
}

void CarCollisionDetector::lightContactEffects(TrafficMover* vehicle) {
    if (soundManager) soundManager->playScrape();
    if (!crashEffects) return;
    const float side = vehicle->getCurPosX() < carMover->getPosX() ? -1.0f : 1.0f;
    // Keeps the sparks within the car's width. With the car at x 10 and a half width of 4, a
    // vehicle at 17 puts them at 14, and one at 12 puts them at 12.
    const float edge =
        std::min(carMover->getHalfWidth(), std::fabs(vehicle->getCurPosX() - carMover->getPosX()));
    crashEffects->scrapeAt(
        {carMover->getPosX() + side * edge, 5.0f, carMover->getPosZ() + carMover->getFrontLength() * 0.5f},
        side, {0.0f, 0.0f, carMover->getSpeed() * SPEED_TO_UNITS});
}

// The car loses 10 speed on every new side contact, even with a vehicle already knocked. `r` is
// passed on to setRotateRight: 1 from a left volume, -1 from a right one.
void CarCollisionDetector::sideContact(TrafficMover* vehicle, int r) {
    lightContactEffects(vehicle);
    carMover->setSpeed(carMover->getSpeed() - 10);
    TrafficCrashedMover* tcm = vehicle->trafficCrashedMover;
    if (tcm && !tcm->enabled()) {
        tcm->setEnabled(true);
        tcm->setRotateRight(r);
        tcm->turnSignalsOn(true);
        tcm->turnStopsOn(true);
        if (soundManager) soundManager->playRandomHornType(vehicle->getHornType());
        if (soundManager) soundManager->playRandomHit();
    }
}

void CarCollisionDetector::crash(TrafficMover* vehicle, float speedDifference) {
    // Set before anything else, so another volume entered during the same crash is turned away by
    // onTriggerEnter and timesCrashed rises once.
    GSM::carState = CarState::CRASHED;
    GSM::timesCrashed += 1;
    if (explosionObject_) {
        explosionObject_->transform()->setPosition(
            {carMover->getPosX(), 20.0f, carMover->getPosZ() + carMover->getFrontLength() - 1.5f});
        explosionObject_->setActive(true);
    }
    if (crashEffects) {
        const float side = vehicle->getCurPosX() < carMover->getPosX() ? -1.0f : 1.0f;
        // The sparks fly off the wreck, which slides on at a little under half the vehicle's speed.
        crashEffects->crashAt(
            {carMover->getPosX(), 5.0f, carMover->getPosZ() + carMover->getFrontLength() - 1.5f},
            speedDifference, side, {0.0f, 0.0f, vehicle->getSpeed() / 2.1f * SPEED_TO_UNITS});
    }
    if (soundManager) soundManager->playCrashAudio(speedDifference);
    carMover->resetEnginePitch();
    carMover->setEnabled(false);
    carCrashedMover->setCrashSpeed(vehicle->getSpeed(), carMover->getSpeed());
    carCrashedMover->setEnabled(true);
    if (soundManager) soundManager->fadeOutCarSounds(0.8f);
    // The routine waits first, so the rest of this method still runs at the moment of the crash.
    startRoutine(resetGame());
    // Unlike a light contact, this switches the vehicle's crash mover on even if it already was,
    // and passes no turn direction.
    if (TrafficCrashedMover* tcm = vehicle->trafficCrashedMover) {
        tcm->setEnabled(true);
        tcm->turnSignalsOn(true);
        tcm->turnStopsOn(true);
    }
}

// Repeats the sideways nudge for as long as a side contact lasts, without the speed loss and
// sounds of the first touch.
void CarCollisionDetector::onTriggerStay(engine::Collider* other) {
    TrafficMover* vehicle = vehicleOf(other);
    if (!vehicle) return;
    const std::string_view tag = other->tag();
    if (tag == "left_trigger") {
        carMover->tinyHitLeft();
        carMover->resetRotation();
    } else if (tag == "right_trigger") {
        carMover->tinyHitRight();
        carMover->resetRotation();
    } else if (tag == "back_trigger" && GSM::carState == CarState::GOING) {
        // The car cannot push through a vehicle ahead: it is held just below its speed.
        carMover->setSpeed(std::max(0.0f, std::min(carMover->getSpeed(), vehicle->getSpeed() - 1)));
    }
}

void CarCollisionDetector::onTriggerExit(engine::Collider* other) {
    // Runs for every volume left, traffic or not; only the hit state below depends on the tag.
    carMover->resetStrafeSpeed();
    const std::string_view tag = other->tag();
    if (vehicleOf(other) && GSM::carHitState == CarHitState::TINY_HIT_SIDE &&
        (tag == "right_trigger" || tag == "left_trigger"))
        GSM::carHitState = CarHitState::NONE;
}

// ---------------------------------------------------------------- revival and blinking

engine::Routine CarCollisionDetector::resetGame() {
    co_await engine::waitSeconds(REVIVAL_WAIT);
    // If the race ended during the wait, nothing is revived: the car stays CRASHED, with its crash
    // mover on and the explosion object still active.
    if (GSM::gameState == GameState::FINISHED) co_return;
    GSM::gameState = GameState::RUNNING;
    if (explosionObject_) explosionObject_->setActive(false);
    carCrashedMover->setEnabled(false);
    carMover->setEnabled(true);
    carMover->resetCar();
    blinkCarOn = true;
    // The collider is left on here; it is this state that makes onTriggerEnter ignore traffic
    // until the blink ends.
    GSM::carState = CarState::BLINKING;
    GSM::carHitState = CarHitState::NONE;
    if (ambulanceController) ambulanceController->blinkStarted();
}

// Used by the stall rescue. It switches the collider off instead of changing carState, and
// fixedUpdate restores it when the blink ends. Calling it during a blink does not restart the
// count.
void CarCollisionDetector::startBlinking() {
    blinkCarOn = true;
    carBoxCollider->setEnabled(false);
    if (ambulanceController) ambulanceController->blinkStarted();
}

void CarCollisionDetector::fixedUpdate() {
    const float dt = engine::Time::deltaTime();
    if (blinkCarOn) {
        // The timer must pass singleBlinkLength before each toggle, so at 0.1 s the 20 toggles
        // take at least 2 seconds.
        if (curBlinkTimer > singleBlinkLength) {
            for (engine::Renderer* r : fullBodyComponents)
                if (!keepsLitWhileBlinking(r->gameObject()->name())) r->setEnabled(!r->enabled());
            curBlinkNo += 1;
            curBlinkTimer = 0;
        }
        curBlinkTimer += dt;
        // BLINK_TOGGLES must stay even: each toggle inverts the renderers, so an odd count would
        // leave visible parts hidden.
        if (curBlinkNo >= BLINK_TOGGLES) {
            blinkCarOn = false;
            carBoxCollider->setEnabled(true);
            // Cleared at the end because neither way of starting a blink resets the counters.
            curBlinkNo = 0;
            curBlinkTimer = 0;
            GSM::carState = CarState::GOING;
            if (ambulanceController) ambulanceController->blinkFinished();
        }
    }
    if (carMover->getSpeed() < STALL_SPEED) {
        carMover->resetCar();
        startBlinking();
    }
}

}  // namespace game
