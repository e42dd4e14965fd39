#pragma once
// PanelRotator: wiggles a menu button (the free-cash button) about the screen axis every few
// seconds while canShake is on, to draw the eye to a reward that is waiting.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace game {

class PanelRotator : public engine::Component {
  public:
    std::string_view typeName() const override { return "PanelRotator"; }

    static constexpr float SHAKE_START_INTENSITY = 25.08f;  // degrees

    float rotateDelay = 5.0f;            // seconds between wiggles
    float shakeSmoothTimeCoeff = 20.0f;  // fraction of the way to the target per second
    float shakeDecay = 40.18f;           // degrees per second
    float shakeIntensity = 0.0f;         // degrees
    float oldShakeZ = 0.0f;              // the current tilt, degrees
    float buttonRotateTimer = 0.0f;      // seconds
    engine::Transform* trans = nullptr;

    // The switch for every such button (on while a rewarded video is available).
    static inline bool canShake = false;

    void awake() override;
    void fixedUpdate() override;
    // Starts one wiggle at once.
    virtual void Shake();
};

}  // namespace game
