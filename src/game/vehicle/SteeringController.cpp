/*
 * Turns touches into a steering value from -1 to 1 and scales the on-screen controls to the
 * display. awake derives the factors that start needs for placing the widgets and update needs for
 * the wheel's radius, so it has to run first. update then writes horizontalAxis, which
 * getHorizontal hands out.
 */
#include "game/vehicle/SteeringController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "game/race/GameStateManager.h"

namespace game {

float SteeringController::magicScalerFor(float dpi, int screenHeightPixels) {
    // A density of 160 gives 160 * 0.6 / 768 * 5 = 0.625; zero or less falls through to the height
    // steps.
    if (dpi > 0) return dpi * 0.6f / 768.0f * 5.0f;
    if (screenHeightPixels < 500) return 0.85f;
    if (screenHeightPixels < 800) return 1.3f;
    return 1.7f;
}

void SteeringController::awake() {
    screenWidth = static_cast<float>(engine::Screen::width());
    screenHeight = static_cast<float>(engine::Screen::height());
    halfScreenWidth = screenWidth * 0.5f;
    halfScreenHeight = screenHeight * 0.4f;
    nguiCoeff = 768.0f / screenHeight;
    // Half the screen's width in layout units: 1920 by 1080 pixels gives about 683.
    screenWidthDiff = screenWidth * 768.0f / screenHeight * 0.5f;
    myMagicScaler = magicScalerFor(engine::Screen::dpi(), engine::Screen::height());
    myMagicScalerTimesNGuiCoeff = myMagicScaler * nguiCoeff;
    myMagicScalerTimesNGuiCoeffLimited = std::clamp(myMagicScalerTimesNGuiCoeff, 0.75f, 1.3f);
}

void SteeringController::start() {
    auto& eng = engine::Engine::get();
    button_brake = eng.activeScene().findIncludingInactive("Button_BRAKE");
    button_gas = eng.activeScene().findIncludingInactive("Button_GAS");
    panel_right_digital_buttons = eng.activeScene().findIncludingInactive("Panel_Right_Digital_Buttons");
    panel_left_digital_buttons = eng.activeScene().findIncludingInactive("Panel_Left_Digital_Buttons");
    steeringObj = eng.activeScene().findIncludingInactive("Sprite_Wheel");
    // The widgets belong to the HUD; a scene without one (HUD-less races) steers all the same.
    if (steeringObj) {
        engine::Transform* t = steeringObj->transform();
        screenJoystickStartPointY = t->localPosition.y;
        // This puts the wheel near the left edge, counted from the centre: on 1920 by 1080, 35.6 -
        // 682.7 = -647.1.
        t->localPosition.x = 50 * nguiCoeff - screenWidthDiff;
        t->localScale *= myMagicScalerTimesNGuiCoeff;
    }
    for (engine::GameObject* panel : {panel_right_digital_buttons, panel_left_digital_buttons})
        if (panel) panel->transform()->localScale *= myMagicScalerTimesNGuiCoeffLimited;
}

void SteeringController::update() {
    if (GameStateManager::controllerMode != ControllerMode::WHEEL) return;
    using engine::Input;
    const float R = myMagicScaler * 110.0f;
    bool touched = false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const engine::Touch& t = Input::getTouch(i);
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) continue;
        if (t.position.x < halfScreenWidth && t.position.y < halfScreenHeight) {
            // The wheel's centre lies R right of the start point. With a scaler of 1 that is 50 +
            // 110 = 160, so a finger at 215 gives 0.5. When several fingers qualify, the last one
            // in the list decides.
            xDiff = t.position.x - (screenJoystickStartPointX + R);
            horizontalAxis = std::clamp(xDiff / R, -1.0f, 1.0f);
            touched = true;
        }
    }
    // A 0.02 s frame at damping 7 removes 14 % of the axis; the clamp keeps a long frame from
    // overshooting the centre.
    if (!touched)
        horizontalAxis +=
            (0 - horizontalAxis) * std::clamp(engine::Time::deltaTime() * returnDamping, 0.0f, 1.0f);
}

}  // namespace game
