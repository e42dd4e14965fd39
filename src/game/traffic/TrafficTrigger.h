#pragma once
// A traffic vehicle's own reaction to the player's car (the collider tagged "body") driving into
// the trigger volume on this object: with a crash mover here and the player not crashed, the
// vehicle is knocked into coasting at a little under the player's speed and sounds its horn; in
// every case the vehicle (this object's parent) is shoved forward by the player's speed x 0.02.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class CarMover;
class SoundManager;
class TrafficCrashedMover;
class TrafficMover;

class TrafficTrigger : public engine::Component {
  public:
    std::string_view typeName() const override { return "TrafficTrigger"; }

    SoundManager* soundManager = nullptr;
    CarMover* carMover = nullptr;
    TrafficMover* trafficMover = nullptr;
    TrafficCrashedMover* trafficCrashedMover = nullptr;

    void start() override;
    void onTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
