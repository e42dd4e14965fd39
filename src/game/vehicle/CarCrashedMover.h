#pragma once
// The wreck's slide after a crash: while enabled, the car is carried along +z at a little under
// half the hit vehicle's speed. Disabled except while crashed.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace game {

class CarCrashedMover : public engine::Component {
  public:
    std::string_view typeName() const override { return "CarCrashedMover"; }

    float crashedTrafficSpeed = 0;  // speed units
    engine::Transform* myTransform = nullptr;

    void awake() override;
    void update() override;

    // mySpeed is part of the call but does not change the slide.
    virtual void setCrashSpeed(float trafficSpeed, float mySpeed);
};

}  // namespace game
