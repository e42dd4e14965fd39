#pragma once
// The on-screen steering wheel: a finger in the lower 40 % of the left half of the screen steers by
// its distance from the wheel's centre; released, the wheel returns to centre at returnDamping per
// second. Screen positions in pixels, origin bottom-left; the UI is laid out 768 units high.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class SteeringController : public engine::Component {
  public:
    std::string_view typeName() const override { return "SteeringController"; }

    float horizontalAxis = 0;
    float returnDamping = 7;
    float screenJoystickStartPointX = 50, screenJoystickStartPointY = 0;
    float screenWidth = 0, screenHeight = 0, halfScreenWidth = 0, halfScreenHeight = 0;
    float nguiCoeff = 1;
    float screenWidthDiff = 0;
    float myMagicScaler = 1;
    float myMagicScalerTimesNGuiCoeff = 1;
    float myMagicScalerTimesNGuiCoeffLimited = 1;
    float xDiff = 0;
    engine::GameObject* steeringObj = nullptr;
    engine::GameObject* button_brake = nullptr;
    engine::GameObject* button_gas = nullptr;
    engine::GameObject* panel_right_digital_buttons = nullptr;
    engine::GameObject* panel_left_digital_buttons = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    float getHorizontal() const { return horizontalAxis; }

    // The wheel's size factor for a screen: by density when known, else by height.
    static float magicScalerFor(float dpi, int screenHeightPixels);
};

}  // namespace game
