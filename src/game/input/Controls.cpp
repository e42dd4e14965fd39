#include "game/input/Controls.h"

namespace game {

using engine::Input;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;

engine::PadButton Controls::padButton(Action a) {
    switch (a) {
        case Action::SteerLeft:
            return PadButton::DpadLeft;
        case Action::SteerRight:
            return PadButton::DpadRight;
        case Action::Gas:
            return PadButton::A;
        case Action::Brake:
            return PadButton::X;
        case Action::Flash:
            return PadButton::Y;
        case Action::Pause:
            return PadButton::Start;
        case Action::Camera:
            return PadButton::RightShoulder;
        case Action::Count:
            break;
    }
    return PadButton::Count;
}

bool actionHeld(Action a) {
    if (a >= Action::Count) return false;
    return Controls::keys().held(a) || Input::getPadButton(Controls::padButton(a)) || Controls::axisHeld(a);
}

bool actionPressed(Action a) {
    if (a >= Action::Count) return false;
    return Controls::keys().pressed(a) || Input::getPadButtonDown(Controls::padButton(a)) ||
           (Controls::axisHeld(a) && !Controls::axisWasHeld(a));
}

bool actionReleased(Action a) {
    if (a >= Action::Count || actionHeld(a)) return false;
    return Controls::keys().released(a) || Input::getPadButtonUp(Controls::padButton(a)) ||
           Controls::axisWasHeld(a);
}

void Controls::step(double frameSeconds) {
    // The stick past its dead zone and the triggers past their press point hold actions.
    axisWas_ = axisHeld_;
    axisHeld_.fill(false);
    const float stick = DriveInput::stickSteer(Input::padAxis(PadAxis::LeftX));
    axisHeld_[static_cast<std::size_t>(Action::SteerLeft)] = stick < 0;
    axisHeld_[static_cast<std::size_t>(Action::SteerRight)] = stick > 0;
    axisHeld_[static_cast<std::size_t>(Action::Gas)] =
        Input::padAxis(PadAxis::TriggerRight) >= DriveInput::TRIGGER_PRESS;
    axisHeld_[static_cast<std::size_t>(Action::Brake)] =
        Input::padAxis(PadAxis::TriggerLeft) >= DriveInput::TRIGGER_PRESS;

    // The device used last: a key or a finger (the mouse is one) hands the hints to the keys, a
    // button, a push of a stick or a pull of a trigger to the pad.
    bool pad = false, other = false;
    for (int k = 1; k < static_cast<int>(Key::Count) && !other; ++k)
        other = Input::getKeyDown(static_cast<Key>(k));
    for (int i = 0; i < Input::touchCount() && !other; ++i)
        other = Input::getTouch(i).phase == engine::TouchPhase::Began;
    for (int b = 0; b < static_cast<int>(PadButton::Count) && !pad; ++b)
        pad = Input::getPadButtonDown(static_cast<PadButton>(b));
    for (int a = 0; a < ACTION_COUNT && !pad; ++a)
        pad = axisHeld_[static_cast<std::size_t>(a)] && !axisWas_[static_cast<std::size_t>(a)];
    menu_.step(drive_.driving());
    pad = pad || menu_.stickPushed();
    if (other) padLast_ = false;
    if (pad) padLast_ = true;

    drive_.step(static_cast<float>(frameSeconds));
}

void Controls::reset() {
    keys_.reset();
    drive_.reset();
    menu_.reset();
    padLast_ = false;
    axisHeld_.fill(false);
    axisWas_.fill(false);
}

}  // namespace game
