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

    // Seconds of game time between two steps of the density ramp.
    static constexpr double RAMP_INTERVAL = 25;
    // The spawn distance ahead of the player: a whole number in [SPAWN_AHEAD_MIN, SPAWN_AHEAD_MAX].
    static constexpr int SPAWN_AHEAD_MIN = 1475, SPAWN_AHEAD_MAX = 1899;
    static constexpr float SPEEDY_START_SPEED = 105;
    // Lane centres must lie inside this, since a vehicle beyond it blinks out at once.
    static constexpr float MAX_LANE_X = 40;

    void awake() override;
    void start() override;
    void fixedUpdate() override;

    const std::array<float, 4>& getLanes() const { return lanes; }
    // The nearest vehicle in the lane whose body reaches between from and to units beyond our front.
    virtual TrafficMover* getTrafficAhead(int laneNo, float ourPosZ, float frontLength, float backLength,
                                          float from, float to) const;
    virtual float getTrafficSpeedAheadV2(int laneNo, float ourPosZ, float frontLength, float backLength,
                                         float from, float to) const;
    virtual void disableTraffic(TrafficMover* tm);
    virtual void initTraffic();
    // Whether the stretch that `candidate` would cover at checkPosZ in the lane is free: every
    // active vehicle in the lane more than 5 units clear of it, ahead or behind.
    virtual bool isAreaEmpty(int laneNo, float checkPosZ, const TrafficMover* candidate) const;
    // Puts a parked vehicle on the road randomZAhead units ahead of the player, at `speed`
    // (speedy vehicles at SPEEDY_START_SPEED), and moves it from the park to the active list.
    virtual void SpawnCar(TrafficMover* traffic, int laneNo, float speed, float randomZAhead);
    // For scripts and tests (handler "placeBehind"): the first parked ordinary vehicle (neither
    // speedy nor an ambulance) on the road `distance` units behind the player, in the player's
    // lane, at the player's speed and keeping to its lane: what the mirror should show. Nothing
    // when every such vehicle is on the road already or the distance is not behind.
    virtual void placeBehind(float distance);

  protected:
    engine::Routine warmUpGraphics();
    engine::Routine difficultyManager();
};

}  // namespace game
