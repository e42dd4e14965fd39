/*
 * Runs a pool of traffic vehicles, created once from the template paths and then moved between a
 * passive and an active list. start finds the player's car, checks the lanes and fills the passive
 * list; after that fixedUpdate and placeBehind put vehicles on the road through SpawnCar, and
 * disableTraffic takes them back. Positions are relative to the car, so nothing can be spawned
 * before start has set carMover. The lane queries look at the active list alone, and a routine
 * varies the cap that fixedUpdate obeys.
 */
#include "game/traffic/RandomCarSpawner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderComponents.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/traffic/TrafficMover.h"
#include "game/vehicle/CarMover.h"

namespace game {

void RandomCarSpawner::placeBehind(float distance) {
    if (!carMover || !(distance > 0)) return;
    // Takes the first ordinary vehicle: a speedy one would ignore the car's speed passed below,
    // since SpawnCar gives it SPEEDY_START_SPEED.
    const auto it = std::find_if(passiveTrafficList.begin(), passiveTrafficList.end(),
                                 [](const TrafficMover* t) { return !t->isSpeedy && !t->isAmbulance; });
    // Beyond the vehicle's finish line it would go back to the pool at once.
    if (it == passiveTrafficList.end() || distance >= -(*it)->finishPos) return;
    // Nearest lane to the car; the strict comparison keeps the lower index on a tie.
    int lane = 0;
    for (int i = 1; i < 4; ++i)
        if (std::fabs(lanes[static_cast<std::size_t>(i)] - carMover->getPosX()) <
            std::fabs(lanes[static_cast<std::size_t>(lane)] - carMover->getPosX()))
            lane = i;
    TrafficMover* t = *it;
    SpawnCar(t, lane, carMover->getSpeed(), -distance);
}

void RandomCarSpawner::awake() {
    registerHandler("placeBehind", engine::HandlerParam::Float,
                    [this](const engine::HandlerArg& a) { placeBehind(static_cast<float>(a.f)); });
    // A vehicle sits in one list at a time, so room for the whole pool in both means later moves
    // don't reallocate. traffics must be filled before this runs.
    activeTrafficList.clear();
    passiveTrafficList.clear();
    activeTrafficList.reserve(traffics.size());
    passiveTrafficList.reserve(traffics.size());
    nextSpawnTime = static_cast<float>(engine::Time::time()) + spawnInterval;
    maxActiveTrafficNo = 8;
}

void RandomCarSpawner::start() {
    engine::GameObject* body = engine::Engine::get().findWithTag("body");
    if (!body || !(carMover = body->getComponent<CarMover>()))
        throw engine::FatalError("RandomCarSpawner: no car body with a CarMover");
    // The negated comparisons also reject NaN. Lanes -6, -2, 2, 6 pass; -6, -2, -2, 6 stop at
    // index 2, because equal neighbours don't increase.
    for (std::size_t i = 0; i < lanes.size(); ++i)
        if (!(std::fabs(lanes[i]) <= MAX_LANE_X) || (i > 0 && !(lanes[i] > lanes[i - 1])))
            throw engine::FatalError("RandomCarSpawner: lanes[" + std::to_string(i) +
                                     "] = " + std::to_string(lanes[i]) +
                                     " must lie inside +-40 and increase from lane to lane");
    // The range for ordinary traffic follows the car: a top speed of 228 gives 228 / 5.7 + 14 = 54
    // to 228 / 5.5 + 48.5, about 90.
    carMaxSpeed = carMover->getMaxSpeed();
    trafficMinSpeed = carMaxSpeed / 5.7f + 14;
    trafficMaxSpeed = carMaxSpeed / 5.5f + 48.5f;
    initTraffic();
    startRoutine(difficultyManager());
}

void RandomCarSpawner::initTraffic() {
    auto& eng = engine::Engine::get();
    // One vehicle per entry, so a path listed twice gives two vehicles.
    for (const std::string& path : traffics) {
        engine::GameObject* vehicle = eng.instantiate(path);
        auto* tm = vehicle->getComponentInChildren<TrafficMover>(true);
        if (!tm) throw engine::FatalError("traffic template " + path + " has no TrafficMover");
        // Every pooled vehicle must be touchable: the contact rules read these three volumes.
        for (const char* tag : {"left_trigger", "right_trigger", "back_trigger"}) {
            engine::GameObject* vol = vehicle->findDescendant(tag);
            auto* col = vol ? vol->getComponent<engine::Collider>() : nullptr;
            if (!col || !col->isTrigger || vol->tag() != tag)
                throw engine::FatalError("traffic template " + path + ": no trigger volume tagged \"" + tag +
                                         "\"");
        }
        tm->setPosZ(TrafficMover::PARK_Z);
        // Parked vehicles sleep disabled (the invariant of the pool), from the start.
        tm->setEnabled(false);
        if (engine::GameObject* glow = vehicle->findDescendant("tr_light_ground"))
            if (auto* r = glow->getComponent<engine::Renderer>()) r->setEnabled(false);
        passiveTrafficList.push_back(tm);
    }
    if (!Globals::trafficWarmedUp) startRoutine(warmUpGraphics());
}

engine::Routine RandomCarSpawner::warmUpGraphics() {
    co_await engine::waitSeconds(0.1);
    Globals::trafficWarmedUp = true;
}

// Raises the cap by one per RAMP_INTERVAL, from 8 to 14, then drops it to 8 again. The loop ends
// once the cap reaches the pool size: with 12 vehicles it stops at 12, with 8 or fewer it never
// starts, and with 15 or more it keeps cycling.
engine::Routine RandomCarSpawner::difficultyManager() {
    while (maxActiveTrafficNo < static_cast<int>(traffics.size())) {
        co_await engine::waitSeconds(RAMP_INTERVAL);
        maxActiveTrafficNo += 1;
        if (maxActiveTrafficNo >= 15) maxActiveTrafficNo = 8;
    }
}

TrafficMover* RandomCarSpawner::getTrafficAhead(int laneNo, float ourPosZ, float frontLength,
                                                float backLength, float from, float to) const {
    // A negative from is measured from our rear, otherwise from our front. At 100 with front 2 and
    // back 3, from -5 and to 10 give a window of 92 to 112; a vehicle at 115 with back 4 has its
    // rear at 111 and counts.
    const float nearZ = (from < 0 ? ourPosZ - backLength : ourPosZ + frontLength) + from;
    const float farZ = ourPosZ + frontLength + to;
    TrafficMover* best = nullptr;
    float bestRear = 0;
    for (TrafficMover* tm : activeTrafficList) {
        if (tm->getLaneNo() != laneNo) continue;
        const float z = tm->getPosZ();
        if (nearZ > z + tm->getFrontLength() || farZ < z - tm->getBackLength()) continue;
        const float rear = z - tm->getBackLength();
        // The nearest vehicle is the one with the lowest rear end, not the lowest centre, so a
        // long vehicle can win over a short one.
        if (!best || rear < bestRear) {
            best = tm;
            bestRear = rear;
        }
    }
    return best;
}

float RandomCarSpawner::getTrafficSpeedAheadV2(int laneNo, float ourPosZ, float frontLength, float backLength,
                                               float from, float to) const {
    const TrafficMover* tm = getTrafficAhead(laneNo, ourPosZ, frontLength, backLength, from, to);
    // -1 means the lane is free in that window.
    return tm ? tm->getSpeed() : -1.0f;
}

// Changes list membership only; position and enabled state are not touched here. The erase shifts
// activeTrafficList, so don't call this from inside a loop over that list.
void RandomCarSpawner::disableTraffic(TrafficMover* tm) {
    auto it = std::find(activeTrafficList.begin(), activeTrafficList.end(), tm);
    if (it != activeTrafficList.end()) activeTrafficList.erase(it);
    // A vehicle handed back twice must not be parked twice (each vehicle in exactly one list).
    if (std::find(passiveTrafficList.begin(), passiveTrafficList.end(), tm) == passiveTrafficList.end())
        passiveTrafficList.push_back(tm);
}

void RandomCarSpawner::fixedUpdate() {
    if (GameStateManager::gameState != GameState::RUNNING) return;
    if (static_cast<int>(activeTrafficList.size()) >= maxActiveTrafficNo || passiveTrafficList.empty())
        return;
    const float now = static_cast<float>(engine::Time::time());
    if (!(now > nextSpawnTime)) return;
    // Set before the area check, so a blocked attempt also costs a full interval instead of being
    // retried on the next step.
    nextSpawnTime = now + spawnInterval;
    TrafficMover* traffic = passiveTrafficList[static_cast<std::size_t>(
        engine::Random::range(0, static_cast<int>(passiveTrafficList.size())))];
    // The integer range leaves out its upper end, hence the + 1; likewise big vehicles get lane 2
    // or 3 and the others 0 to 3.
    const int ahead = engine::Random::range(SPAWN_AHEAD_MIN, SPAWN_AHEAD_MAX + 1);
    const int laneNo = traffic->isBig ? engine::Random::range(2, 4) : engine::Random::range(0, 4);
    const float checkZ = carMover->getPosZ() + static_cast<float>(ahead);
    if (isAreaEmpty(laneNo, checkZ, traffic))
        SpawnCar(traffic, laneNo, engine::Random::range(trafficMinSpeed, trafficMaxSpeed),
                 static_cast<float>(ahead));
}

bool RandomCarSpawner::isAreaEmpty(int laneNo, float checkPosZ, const TrafficMover* candidate) const {
    const float f = candidate->getFrontLength();
    const float b = candidate->getBackLength();
    for (const TrafficMover* tm : activeTrafficList) {
        if (tm->getLaneNo() != laneNo) continue;
        const float z = tm->getPosZ();
        // Needs a gap of more than 5 between bumpers. A candidate at 200 with back 3 has its rear
        // at 197: a vehicle with front 2 blocks it at 190 (190 + 2 + 5 = 197) but not at 189.
        const bool clearAhead = checkPosZ - b > z + tm->getFrontLength() + 5;
        const bool clearBehind = checkPosZ + f < z - tm->getBackLength() - 5;
        if (!clearAhead && !clearBehind) return false;
    }
    return true;
}

// The vehicle must be in passiveTrafficList, as the erase below needs a valid position. Lane,
// speed and place are set before it is enabled, so it doesn't wake at its parking spot.
void RandomCarSpawner::SpawnCar(TrafficMover* traffic, int laneNo, float speed, float randomZAhead) {
    if (traffic->isAmbulance) traffic->setSiren(engine::Random::range(0, 22) == 5);
    traffic->setInitSpeed(traffic->isSpeedy ? SPEEDY_START_SPEED : speed);
    traffic->setLaneNo(laneNo);
    traffic->setPosX(lanes[static_cast<std::size_t>(laneNo)]);
    traffic->setPosZ(carMover->getPosZ() + randomZAhead);
    traffic->setLaneSwitched(false);
    traffic->setEnabled(true);
    activeTrafficList.push_back(traffic);
    passiveTrafficList.erase(std::find(passiveTrafficList.begin(), passiveTrafficList.end(), traffic));
    traffic->setShadowPosOneWay();
    traffic->setCanSwitchLane(5);
}

}  // namespace game
