#include "engine/platform/DesktopControls.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"

namespace engine {

void DesktopControls::releaseAll() {
    leftKey_ = rightKey_ = padLeft_ = padRight_ = false;
    gasKey_ = brakeKey_ = gasButton_ = brakeButton_ = false;
    stickX_ = gasTrigger_ = brakeTrigger_ = 0;
}

float DesktopControls::target() const {
    if (!driving_) return 0.0f;
    // Keys and the d-pad are all or nothing; the stick is proportional past its dead zone, so a
    // gentle push makes a gentle lane change. Opposite keys cancel.
    float keys = 0;
    if (leftKey_ || padLeft_) keys -= 1;
    if (rightKey_ || padRight_) keys += 1;
    float stick = 0;
    if (std::fabs(stickX_) > STICK_DEADZONE) {
        const float sign = stickX_ > 0 ? 1.0f : -1.0f;
        stick = sign * (std::min(std::fabs(stickX_), 1.0f) - STICK_DEADZONE) / (1.0f - STICK_DEADZONE);
    }
    return std::clamp(keys + stick, -1.0f, 1.0f) * FULL_TILT_G;
}

void DesktopControls::step(float dt, int screenWidth, int screenHeight) {
    const float want = target();
    const float maxStep = FULL_TILT_G / RAMP_SECONDS * std::max(dt, 0.0f);
    tilt_ += std::clamp(want - tilt_, -maxStep, maxStep);

    // Only write the acceleration while something drives it: a script's or test's tilt stays as
    // set when no key is held and no sensor exists. The step after the ramp returns to the centre
    // still writes once, so the car is left straight.
    const bool active = want != 0.0f || tilt_ != 0.0f;
    if (hasSensor_) {
        Input::setAcceleration({sensor_.x + tilt_, sensor_.y, sensor_.z});
    } else if (active || tiltOwned_) {
        Input::setAcceleration({tilt_, 0.0f, -1.0f});
    }
    tiltOwned_ = active;

    const bool resized = screenWidth != pedalW_ || screenHeight != pedalH_;
    pedalW_ = screenWidth;
    pedalH_ = screenHeight;
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    auto pedal = [&](bool held, bool& down, int finger, float fx) {
        if (held && (!down || resized)) Input::queueTouch(finger, w * fx, h * PEDAL_Y);
        if (!held && down) Input::queueRelease(finger);
        down = held;
    };
    pedal(driving_ && gasHeld(), gasDown_, GAS_FINGER, GAS_X);
    pedal(driving_ && brakeHeld(), brakeDown_, BRAKE_FINGER, BRAKE_X);
}

}  // namespace engine
