#pragma once
// The terrain strip on the horizon: kept a fixed distance ahead of the player's car so the land
// beyond the road never runs out. Only z follows the car; x and y stay as the scene set them.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace game {

class TerrainMover : public engine::Component {
  public:
    std::string_view typeName() const override { return "TerrainMover"; }

    static constexpr float DISTANCE_AHEAD = 1850.0f;  // scene units in front of the car body

    engine::Transform* carMoverTransform = nullptr;  // the car body (tag "body"), found at start

    void start() override;
    void update() override;
};

}  // namespace game
