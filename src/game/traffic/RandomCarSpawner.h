#pragma once
// Owner of the race's traffic and of the lane model: the pool of vehicles (built once, parked at
// z = -2000), the cap on vehicles on the road with its saw-tooth ramp, and the queries for the
// nearest vehicle ahead in a lane.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace game {

class CarMover;
class TrafficMover;

class RandomCarSpawner : public engine::Component {
  public:
    std::string_view typeName() const override { return "RandomCarSpawner"; }

    // Template paths of the pool, one instance each (set by the scene).
    std::vector<std::string> traffics;
    std::array<float, 4> lanes{-37.5f, -12.5f, 12.5f, 37.5f};
    float spawnInterval = 0.7f;
    float nextSpawnTime = 0;
    CarMover* carMover = nullptr;
    int maxActiveTrafficNo = 8;
    std::vector<TrafficMover*> activeTrafficList;
    std::vector<TrafficMover*> passiveTrafficList;
    float carMaxSpeed = 0;
    float trafficMinSpeed = 0, trafficMaxSpeed = 0;

    void awake() override;
    void start() override;

    const std::array<float, 4>& getLanes() const { return lanes; }
    // The nearest vehicle in the lane whose body reaches between from and to units beyond our front.
    virtual TrafficMover* getTrafficAhead(int laneNo, float ourPosZ, float frontLength, float backLength,
                                          float from, float to) const;
    virtual float getTrafficSpeedAheadV2(int laneNo, float ourPosZ, float frontLength, float backLength,
                                         float from, float to) const;
    virtual void disableTraffic(TrafficMover* tm);
    virtual void initTraffic();

  protected:
    engine::Routine warmUpGraphics();
    engine::Routine difficultyManager();
};

}  // namespace game
