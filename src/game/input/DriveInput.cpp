/*
 * Each step samples the keys, d-pad and stick, moves the steering toward its target at a limited
 * rate and derives the brake and flash edges. The held flags are stored first because brake()
 * reads them. Edges compare with the previous step, so a second call in one frame would erase
 * them.
 */
#include "game/input/DriveInput.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "game/input/Controls.h"

namespace game {

float DriveInput::stickSteer(float x) {
    if (!std::isfinite(x) || std::fabs(x) <= STICK_DEADZONE) return 0.0f;
    const float sign = x > 0 ? 1.0f : -1.0f;
    // Rescaled so that steering grows from 0 at the dead zone's edge: 0.575 gives (0.575 - 0.15) /
    // 0.85 = 0.5.
    return sign * (std::min(std::fabs(x), 1.0f) - STICK_DEADZONE) / (1.0f - STICK_DEADZONE);
}

void DriveInput::reset() {
    *this = DriveInput();
}

void DriveInput::step(float dt) {
    using engine::Input;
    using engine::PadAxis;
    using engine::PadButton;
    // Keys and the d-pad are held directions; the stick past its dead zone is one too, for the
    // buttons' mode, and a proportional share for the others.
    const float stick = stickSteer(Input::padAxis(PadAxis::LeftX));
    const bool keyLeft = Controls::keys().held(Action::SteerLeft) || Input::getPadButton(PadButton::DpadLeft);
    const bool keyRight =
        Controls::keys().held(Action::SteerRight) || Input::getPadButton(PadButton::DpadRight);
    left_ = keyLeft || stick < 0;
    right_ = keyRight || stick > 0;
    gasHeld_ = actionHeld(Action::Gas);
    brakeHeld_ = actionHeld(Action::Brake);

    float want = 0;
    if (driving_) want = std::clamp((keyRight ? 1.0f : 0.0f) - (keyLeft ? 1.0f : 0.0f) + stick, -1.0f, 1.0f);
    // A dt of 0.03 allows a change of 0.1; a negative dt allows none.
    const float maxStep = std::max(dt, 0.0f) / RAMP_SECONDS;
    steer_ += std::clamp(want - steer_, -maxStep, maxStep);

    const bool braking = brake(), flashing = driving_ && actionHeld(Action::Flash);
    brakeDown_ = braking && !brakeWas_;
    flashDown_ = flashing && !flashWas_;
    flashUp_ = !flashing && flashWas_;
    brakeWas_ = braking;
    flashWas_ = flashing;
}

}  // namespace game
