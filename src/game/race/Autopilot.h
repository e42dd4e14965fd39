#pragma once
// A built-in driver that plays through the same inputs as a player: a finger on the gas zone, a
// second on the brake zone when it must slow down, the device's tilt to steer, and a tap on the
// flasher when it is boxed in behind a slower vehicle. It keeps to
// the lane with the most room ahead, moves over only into a lane clear alongside, brakes when the
// vehicle ahead is closer than its stopping distance, and at speed brushes past vehicles in the
// next lane close enough for a near miss.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class CarMover;
class RandomCarSpawner;
class TrafficMover;

class Autopilot : public engine::Component {
  public:
    std::string_view typeName() const override { return "Autopilot"; }

    static constexpr int FINGER = 9;
    static constexpr int BRAKE_FINGER = 8;
    // Tilt per unit of distance from the target x, in units of full lock.
    float steerGain = 0.08f;
    int targetLane = 1;
    // How far ahead it looks for traffic (scene units).
    float lookAhead = 700;
    // Room kept to the vehicle ahead on top of the stopping distance (scene units).
    float safetyMargin = 30;
    // The side gap it aims for when brushing past a vehicle (scene units; a near miss needs < 10).
    float nearMissGap = 5.5f;
    bool seekNearMisses = true;
    // Off: a reckless driver that holds its lane at full gas (tests use it to crash on purpose).
    bool avoidTraffic = true;

    void start() override;
    void update() override;
    void onDisable() override;

    // Statistics for the run's summary.
    float topSpeed = 0;
    double distance = 0;
    int laneChanges = 0;
    int flashes = 0;

  protected:
    // Room ahead in a lane: distance from our front to the rear of the nearest vehicle reaching
    // into [our rear - alongside, our front + lookAhead]; negative when one is alongside.
    float roomAhead(int lane, TrafficMover** nearest) const;
    // Room left in a lane after braking to its nearest vehicle's speed (scene units); very large
    // with nobody ahead, very negative with someone alongside.
    float slack(int lane) const;
    float stoppingDistance(float otherSpeed) const;
    // Boxed in behind a slower vehicle: flash it (now and then) so that it moves over.
    void flashIfStuck(int lane);

  private:
    CarMover* car_ = nullptr;
    RandomCarSpawner* spawner_ = nullptr;
    bool holding_ = false;
    bool braking_ = false;
    bool flashOn_ = false;
    double nextFlashAt_ = 0;
};

}  // namespace game
