#include "game/traffic/RandomCarSpawner.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/race/Globals.h"
#include "game/traffic/TrafficMover.h"
#include "game/vehicle/CarMover.h"

namespace game {

void RandomCarSpawner::awake() {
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
    carMaxSpeed = carMover->getMaxSpeed();
    trafficMinSpeed = carMaxSpeed / 5.7f + 14;
    trafficMaxSpeed = carMaxSpeed / 5.5f + 48.5f;
    initTraffic();
    startRoutine(difficultyManager());
}

void RandomCarSpawner::initTraffic() {
    auto& eng = engine::Engine::get();
    for (const std::string& path : traffics) {
        engine::GameObject* vehicle = eng.instantiate(path);
        auto* tm = vehicle->getComponentInChildren<TrafficMover>(true);
        if (!tm) throw engine::FatalError("traffic template " + path + " has no TrafficMover");
        tm->setPosZ(-2000);
        tm->setEnabled(false);
        if (engine::GameObject* glow = vehicle->findDescendant("tr_light_ground")) glow->setActive(false);
        passiveTrafficList.push_back(tm);
    }
    if (!Globals::trafficWarmedUp) startRoutine(warmUpGraphics());
}

engine::Routine RandomCarSpawner::warmUpGraphics() {
    co_await engine::waitSeconds(0.1);
    Globals::trafficWarmedUp = true;
}

engine::Routine RandomCarSpawner::difficultyManager() {
    while (maxActiveTrafficNo < static_cast<int>(traffics.size())) {
        co_await engine::waitSeconds(25);
        maxActiveTrafficNo += 1;
        if (maxActiveTrafficNo >= 15) maxActiveTrafficNo = 8;
    }
}

TrafficMover* RandomCarSpawner::getTrafficAhead(int laneNo, float ourPosZ, float frontLength,
                                                float backLength, float from, float to) const {
    const float nearZ = (from < 0 ? ourPosZ - backLength : ourPosZ + frontLength) + from;
    const float farZ = ourPosZ + frontLength + to;
    TrafficMover* best = nullptr;
    float bestRear = 0;
    for (TrafficMover* tm : activeTrafficList) {
        if (tm->getLaneNo() != laneNo) continue;
        const float z = tm->getPosZ();
        if (nearZ > z + tm->getFrontLength() || farZ < z - tm->getBackLength()) continue;
        const float rear = z - tm->getBackLength();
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
    return tm ? tm->getSpeed() : -1.0f;
}

void RandomCarSpawner::disableTraffic(TrafficMover* tm) {
    auto it = std::find(activeTrafficList.begin(), activeTrafficList.end(), tm);
    if (it != activeTrafficList.end()) activeTrafficList.erase(it);
    passiveTrafficList.push_back(tm);
}

}  // namespace game
