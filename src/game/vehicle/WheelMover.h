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

}  // namespace game
