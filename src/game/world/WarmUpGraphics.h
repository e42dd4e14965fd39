#pragma once
// Shows each heavy scene object once beside the player's car at the start of a race, one object a
// frame, so the renderer has uploaded its meshes and textures before the object is met on the road.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class Transform;
}

namespace game {

class CarMover;

class WarmUpGraphics : public engine::Component {
  public:
    std::string_view typeName() const override { return "WarmUpGraphics"; }

    static constexpr float SHOW_X = 10.0f;         // beside the car, in view of the driver
    static constexpr double SHOW_SECONDS = 0.001;  // shorter than a frame: shown for one frame

    std::vector<engine::Transform*> objects;  // set in the scene, warmed up in this order
    CarMover* carMover = nullptr;             // found at start (tag "body")

    void start() override;
    virtual engine::Routine warmUpGraphics();
};

}  // namespace game
