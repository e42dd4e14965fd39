#include "game/race/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "game/race/GameStateManager.h"
#include "game/traffic/RandomCarSpawner.h"
#include "game/traffic/TrafficMover.h"
#include "game/vehicle/CarMover.h"

namespace game {

namespace {
constexpr float NO_TRAFFIC = std::numeric_limits<float>::infinity();
// Body length behind the car's origin that the autopilot keeps clear (scene units).
constexpr float OUR_BACK = 10;
// A lane counts as clear alongside when nobody reaches within this of our rear.
constexpr float ALONGSIDE_BEHIND = 20;
// Sideways room kept to a body in a lane the car drives in (scene units).
constexpr float SIDE_CLEARANCE = 2;
// Change lanes only for this much more room (scene units), so it does not weave.
constexpr float LANE_HYSTERESIS = 40;
// The autopilot considers moving over once its lane's room after braking falls below this.
constexpr float CONSIDER_CHANGE = 500;
// Room counted for a lane whose nearest vehicle is at least as fast as the car.
constexpr float PULLING_AWAY_BONUS = 1000;
// The flasher: its reach and the body length it assumes behind the nose (as the car's own), how
// long the tap lasts and how long before the next one (seconds).
constexpr float FLASH_BACK = 10, FLASH_REACH = 180;
constexpr double FLASH_HOLD = 0.1, FLASH_COOLDOWN = 3;
// Braking starts this long (seconds of closing) before it would have to, on top of the margin.
constexpr float BRAKE_LEAD = 0.25f;
}  // namespace

void Autopilot::start() {
    auto& eng = engine::Engine::get();
    engine::GameObject* body = eng.findWithTag("body");
    if (!body || !(car_ = body->getComponent<CarMover>())) throw engine::FatalError("Autopilot: no car");
    if (engine::GameObject* s = eng.find("RandomCarSpawner")) spawner_ = s->getComponent<RandomCarSpawner>();
}

float Autopilot::roomAhead(int lane, TrafficMover** nearest) const {
    // By where bodies are, not by lane numbers: a vehicle changing lanes takes its new number
    // long before it has left the old lane.
    const float z = car_->getPosZ();
    const float front = car_->getFrontLength();
    const float laneX = spawner_->getLanes()[static_cast<std::size_t>(std::clamp(lane, 0, 3))];
    const float nearZ = z - OUR_BACK - ALONGSIDE_BEHIND, farZ = z + front + lookAhead;
    TrafficMover* best = nullptr;
    float bestRear = 0;
    for (TrafficMover* tm : spawner_->activeTrafficList) {
        // A flashed vehicle may move over into a neighbouring lane at any moment: it counts there too.
        const bool mayCutIn =
            (tm->canSwitchLane || tm->getLaneSwitched()) && std::abs(tm->getLaneNo() - lane) == 1;
        if (!mayCutIn &&
            std::fabs(tm->getPosX() - laneX) >= tm->getHalfWidth() + car_->getHalfWidth() + SIDE_CLEARANCE)
            continue;
        const float rear = tm->getPosZ() - tm->getBackLength();
        if (tm->getPosZ() + tm->getFrontLength() < nearZ || rear > farZ) continue;
        if (!best || rear < bestRear) {
            best = tm;
            bestRear = rear;
        }
    }
    if (nearest) *nearest = best;
    if (!best) return NO_TRAFFIC;
    return bestRear - (z + front);
}

float Autopilot::stoppingDistance(float otherSpeed) const {
    const float closing = car_->getSpeed() - otherSpeed;
    if (closing <= 0) return 0;
    return closing * closing / (2 * std::max(1.0f, car_->braking)) * car_->speedFactor;
}

float Autopilot::slack(int lane) const {
    TrafficMover* tm = nullptr;
    const float room = roomAhead(lane, &tm);
    if (!tm) return NO_TRAFFIC;
    if (room < 0) return -NO_TRAFFIC;  // someone alongside: no way in
    // A vehicle pulling away is as good as none; otherwise what is left after braking to its speed.
    if (tm->getSpeed() >= car_->getSpeed()) return room + PULLING_AWAY_BONUS;
    return room - stoppingDistance(tm->getSpeed());
}

void Autopilot::update() {
    using engine::Input;
    // Gas: a finger resting in the lower right of the screen, as a player holds it.
    if (!holding_) {
        Input::queueTouch(FINGER, static_cast<float>(engine::Screen::width()) * 0.8f,
                          static_cast<float>(engine::Screen::height()) * 0.15f);
        holding_ = true;
    }

    float wantX = 0;
    bool brake = false;
    if (!avoidTraffic) {
        wantX =
            spawner_ ? spawner_->getLanes()[static_cast<std::size_t>(std::clamp(targetLane, 0, 3))] : 0.0f;
    } else if (spawner_) {
        const auto& lanes = spawner_->getLanes();
        const int cur = car_->getCurLaneNo();
        targetLane = std::clamp(targetLane, 0, 3);

        // Lane choice: keep the target lane unless a neighbour of where we are leaves clearly
        // more room once we would have braked to its traffic's speed.
        const float keep = slack(targetLane);
        if (targetLane == cur && keep < CONSIDER_CHANGE) {
            int best = cur;
            float bestRoom = keep;
            for (int side : {-1, 1}) {
                const int l = cur + side;
                if (l < 0 || l > 3) continue;
                const float r = slack(l);
                if (r > bestRoom + LANE_HYSTERESIS && r > safetyMargin) {
                    best = l;
                    bestRoom = r;
                }
            }
            if (best != targetLane) {
                targetLane = best;
                ++laneChanges;
            } else {
                flashIfStuck(cur);
            }
        }
        wantX = lanes[static_cast<std::size_t>(targetLane)];

        // Brake for the nearest vehicle in every lane the car touches (its own and the target).
        for (int lane : {cur, targetLane}) {
            TrafficMover* tm = nullptr;
            const float room = roomAhead(lane, &tm);
            if (!tm) continue;
            const float closing = std::max(0.0f, car_->getSpeed() - tm->getSpeed()) * car_->speedFactor;
            if (room < stoppingDistance(tm->getSpeed()) + safetyMargin + BRAKE_LEAD * closing) brake = true;
        }

        // Near misses: settled in the lane at speed, brush past a vehicle in a neighbouring lane.
        if (seekNearMisses && targetLane == cur && !brake && car_->getSpeed() > 105 && slack(cur) > 300) {
            const float z = car_->getPosZ();
            for (int side : {-1, 1}) {
                const int l = cur + side;
                if (l < 0 || l > 3) continue;
                TrafficMover* tm = spawner_->getTrafficAhead(l, z, car_->getFrontLength(), OUR_BACK, -5, 160);
                if (!tm || tm->getLaneSwitched()) continue;
                const float dx = tm->getHalfWidth() + car_->getHalfWidth() + nearMissGap;
                wantX = tm->getPosX() - static_cast<float>(side) * dx;
                break;
            }
        }
    }

    if (brake != braking_) {
        if (brake)
            Input::queueTouch(BRAKE_FINGER, static_cast<float>(engine::Screen::width()) * 0.2f,
                              static_cast<float>(engine::Screen::height()) * 0.15f);
        else
            Input::queueRelease(BRAKE_FINGER);
        braking_ = brake;
    }

    // The flasher is a tap: on for one frame, then off again.
    if (flashOn_ && engine::Time::time() >= nextFlashAt_ - FLASH_COOLDOWN + FLASH_HOLD) {
        car_->startRoutine(car_->turnSelektorOn(false));
        flashOn_ = false;
    }

    // Steering: tilt toward the target; the car turns tilt x into steering by its sensitivity.
    const float want = std::clamp((wantX - car_->getPosX()) * steerGain, -1.0f, 1.0f);
    Input::setAcceleration({want / car_->sensH + GameStateManager::accOffset, 0.0f, -1.0f});

    topSpeed = std::max(topSpeed, car_->getSpeed());
    distance += static_cast<double>(car_->getSpeed()) * engine::Time::deltaTime() * car_->speedFactor;
}

void Autopilot::flashIfStuck(int lane) {
    // As the driver's flasher reaches: the nearest vehicle within 180 ahead of the nose.
    TrafficMover* tm =
        spawner_->getTrafficAhead(lane, car_->getPosZ(), car_->getFrontLength(), FLASH_BACK, 1, FLASH_REACH);
    if (!tm || tm->getLaneSwitched() || tm->getSpeed() >= car_->getSpeed()) return;
    if (engine::Time::time() < nextFlashAt_) return;
    nextFlashAt_ = engine::Time::time() + FLASH_COOLDOWN;
    car_->startRoutine(car_->turnSelektorOn(true));
    flashOn_ = true;
    ++flashes;
}

void Autopilot::onDisable() {
    if (holding_) engine::Input::queueRelease(FINGER);
    if (braking_) engine::Input::queueRelease(BRAKE_FINGER);
    holding_ = false;
    braking_ = false;
}

}  // namespace game
