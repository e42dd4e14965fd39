#pragma once
// A built-in driver that plays through the same inputs as a player: it holds a finger on the gas
// zone and tilts the device to hold the centre of its lane.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class CarMover;
class RandomCarSpawner;

class Autopilot : public engine::Component {
  public:
    std::string_view typeName() const override { return "Autopilot"; }
    int executionOrder() const override { return -200; }  // decides before the car reads its inputs

    static constexpr int FINGER = 9;
    // Tilt per unit of distance from the lane centre, in units of full lock.
    float steerGain = 0.08f;
    int targetLane = 1;

    void start() override;
    void update() override;
    void onDisable() override;

    // Statistics for the run's summary.
    float topSpeed = 0;
    double distance = 0;

  private:
    CarMover* car_ = nullptr;
    RandomCarSpawner* spawner_ = nullptr;
    bool holding_ = false;
};

}  // namespace game
