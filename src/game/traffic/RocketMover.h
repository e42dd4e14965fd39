#pragma once
// A rocket flying along the road ahead of the player, faster than the car, knocking out the first
// thing whose volume it enters. No operation of the game creates one: rockets exist only where
// scene content places them. Needs a trigger Collider and a Renderer on its object.

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace game {

class CarMover;

class RocketMover : public engine::Component {
  public:
    std::string_view typeName() const override { return "RocketMover"; }

    // Speed gained per second (scene units per second, per second).
    static constexpr float ACCELERATION = 70;

    // The explosion effect's template path, set by the rocket's template.
    std::string explosion;
    CarMover* carMover = nullptr;
    float rocketSpeed = 200;  // scene units per second, on top of twice the player's speed

    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider* other) override;

    // Whether the rocket's position lies inside the view of any enabled camera of the scene.
    virtual bool visibleToAnyCamera() const;

  private:
    bool hit_ = false;  // several volumes can be entered in one step; only the first one counts
};

}  // namespace game
