#pragma once
// The car's free wheels and shadow follow the tilting body: each wheel takes the ground position
// of its body-mounted reference point and part of its turn, and the wheel meshes rise and fall with
// the body's roll. ShadowMover does the same for any object that follows a reference point.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace game {

class WheelMover : public engine::Component {
  public:
    std::string_view typeName() const override { return "WheelMover"; }

    engine::Transform *dummyToFollowFL = nullptr, *dummyToFollowFR = nullptr, *dummyToFollowRL = nullptr,
                      *dummyToFollowRR = nullptr, *dummyToFollowShadow = nullptr;
    engine::Transform *wheelTransformFL = nullptr, *wheelTransformFR = nullptr, *wheelTransformRL = nullptr,
                      *wheelTransformRR = nullptr;
    engine::Transform* shadowTransform = nullptr;
    engine::Transform *wheelFL = nullptr, *wheelFR = nullptr, *wheelRL = nullptr, *wheelRR = nullptr;
    float wheelFirstPosY_FL = 0, wheelFirstPosY_FR = 0, wheelFirstPosY_RL = 0, wheelFirstPosY_RR = 0;
    float shadowFirstRotX = 0;

    void start() override;
    void update() override;
};

class ShadowMover : public engine::Component {
  public:
    std::string_view typeName() const override { return "ShadowMover"; }

    engine::Transform* dummyToFollow = nullptr;
    float firstRotX = 0;

    void start() override;
    void update() override;
    void setDummy(engine::Transform* dummy) { dummyToFollow = dummy; }
};

// A free wheel's mesh rolling with the car: turned about its axle (local x) by the road the car
// covers over the wheel's radius. A wheel at speed turns faster than a frame can show, so the
// turn shown in one frame is held under MAX_TURN_PER_FRAME (a wheel that spins fast still looks
// as if it spins, rather than standing or running backwards).
class WheelSpin : public engine::Component {
  public:
    std::string_view typeName() const override { return "WheelSpin"; }

    static constexpr float MAX_TURN_PER_FRAME = 0.55f;  // radians
    float radius = 2.7f;                                // scene units
    float angle = 0;                                    // radians about the axle

    void start() override;
    void update() override;

  private:
    const class CarMover* car_ = nullptr;
};

}  // namespace game
