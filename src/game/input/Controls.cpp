/*
 * Merges keys, pad buttons, stick and triggers into one answer per action, and tracks which kind
 * of device was used last. step() has to run once a frame before anything asks about actions: it
 * moves the previous axis states to axisWas_, reads new ones into axisHeld_, then steps the menu
 * and drive inputs. Keys and pad buttons report their own presses and releases; for the axes, the
 * action functions work these out by comparing the two arrays. The key bindings are shared, static
 * state too, loaded from and saved to the player's options.
 */
#include "game/input/Controls.h"

#include <cmath>
#include <string>

#include <spdlog/spdlog.h>

#include "game/save/SaveGameManager.h"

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
    // Reached for Action::Count, which has no button; the action functions turn it away before
    // they ask.
    return PadButton::Count;
}

bool actionHeld(Action a) {
    // Action::Count would index past the end of the axis arrays, so it is refused first, here and
    // in the two functions below.
    if (a >= Action::Count) return false;
    return Controls::keys().held(a) || Input::getPadButton(Controls::padButton(a)) || Controls::axisHeld(a);
}

// Each source counts by itself: with the right trigger already holding Gas, pressing the Gas key
// reports a new press although the action was held all along.
bool actionPressed(Action a) {
    if (a >= Action::Count) return false;
    return Controls::keys().pressed(a) || Input::getPadButtonDown(Controls::padButton(a)) ||
           (Controls::axisHeld(a) && !Controls::axisWasHeld(a));
}

// Unlike a press, a release counts only when no source holds the action any more. With key and
// trigger both down for Gas, letting go of the key gives false; letting go of the trigger later
// gives true.
bool actionReleased(Action a) {
    if (a >= Action::Count || actionHeld(a)) return false;
    // The test above has shown that the axis does not hold the action now, so having held it last
    // frame is enough for a release.
    return Controls::keys().released(a) || Input::getPadButtonUp(Controls::padButton(a)) ||
           Controls::axisWasHeld(a);
}

void Controls::step(double frameSeconds) {
    // The stick past its dead zone and the triggers past their press point hold actions.
    axisWas_ = axisHeld_;
    // Only steering, gas and brake are set below; the other actions have no axis and stay false.
    axisHeld_.fill(false);
    // The sign picks the direction, and 0 holds neither, so left and right are never held together
    // by the stick.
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
    // Each of these loops stops at its first hit, since one event is enough to name the device.
    for (int k = 1; k < static_cast<int>(Key::Count) && !other; ++k)
        other = Input::getKeyDown(static_cast<Key>(k));
    for (int i = 0; i < Input::touchCount() && !other; ++i)
        other = Input::getTouch(i).phase == engine::TouchPhase::Began;
    for (int b = 0; b < static_cast<int>(PadButton::Count) && !pad; ++b)
        pad = Input::getPadButtonDown(static_cast<PadButton>(b));
    // Only an axis that began to hold this frame counts. A trigger kept down would otherwise take
    // the hints back from the keyboard on every frame.
    for (int a = 0; a < ACTION_COUNT && !pad; ++a)
        pad = axisHeld_[static_cast<std::size_t>(a)] && !axisWas_[static_cast<std::size_t>(a)];
    // Stepped before stickPushed() is asked, so that the answer belongs to this frame.
    menu_.step(drive_.driving());
    pad = pad || menu_.stickPushed();
    // The order decides a tie: when both kinds were used in the same frame, the pad wins. When
    // neither was, padLast_ keeps its value.
    if (other) padLast_ = false;
    if (pad) padLast_ = true;

    drive_.step(static_cast<float>(frameSeconds));
}

void Controls::loadKeys() {
    const std::string saved = SaveGameManager::getKeyBindings();
    // The defaults go in before the saved text is looked at, so an empty text simply leaves them
    // in place.
    keys_.reset();
    if (saved.empty()) return;
    std::string problem;
    if (!keys_.fromText(saved, problem))
        spdlog::warn("controls: the saved keys are unusable ({}); the default keys are used", problem);
}

void Controls::saveKeys() {
    // An empty text stands for the defaults rather than a copy of them, so a player who changed
    // nothing gets whatever defaults the game has at the next load.
    SaveGameManager::saveKeyBindings(keys_.isDefault() ? std::string() : keys_.toText());
}

// The views returned point to literals or to the static table below, so callers may keep them.
// Key::Count has to be caught in the switch, as it would index one past the table's end.
std::string_view Controls::keyLabel(Key k) {
    switch (k) {
        case Key::Unknown:
        case Key::Count:
            return "";
        case Key::Escape:
            return "Esc";
        case Key::Space:
            return "Space";
        case Key::Up:
            return "\u2191";
        case Key::Down:
            return "\u2193";
        case Key::Left:
            return "\u2190";
        case Key::Right:
            return "\u2192";
        case Key::Return:
            return "Return";
        case Key::Tab:
            return "Tab";
        case Key::Backspace:
            return "Backspace";
        case Key::Delete:
            return "Del";
        case Key::LeftShift:
            return "L Shift";
        case Key::RightShift:
            return "R Shift";
        case Key::LeftCtrl:
            return "L Ctrl";
        case Key::RightCtrl:
            return "R Ctrl";
        case Key::LeftAlt:
            return "L Alt";
        case Key::RightAlt:
            return "R Alt";
        case Key::Comma:
            return ",";
        case Key::Period:
            return ".";
        case Key::Slash:
            return "/";
        case Key::Semicolon:
            return ";";
        case Key::Apostrophe:
            return "'";
        case Key::Minus:
            return "-";
        case Key::Equals:
            return "=";
        case Key::LeftBracket:
            return "[";
        case Key::RightBracket:
            return "]";
        case Key::Backslash:
            return "\\";
        default:
            break;
    }
    // Letters, digits and F-keys: their names, upper case ("W", "7", "F5").
    static const std::array<std::string, static_cast<std::size_t>(Key::Count)> upper = [] {
        // Built once, on the first call that gets this far; later calls only read it and allocate
        // nothing.
        std::array<std::string, static_cast<std::size_t>(Key::Count)> a;
        for (std::size_t i = 0; i < a.size(); ++i) {
            std::string n(engine::keyName(static_cast<Key>(i)));
            // Shifts a to z only, whatever the locale: 'f' is 102 - 97 + 65 = 70, 'F', while the
            // digit in "f5" stays, giving "F5".
            for (char& c : n) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            a[i] = n;
        }
        return a;
    }();
    return upper[static_cast<std::size_t>(k)];
}

std::string_view Controls::padLabel(PadButton b) {
    switch (b) {
        case PadButton::A:
            return "A";
        case PadButton::B:
            return "B";
        case PadButton::X:
            return "X";
        case PadButton::Y:
            return "Y";
        case PadButton::Back:
            return "Back";
        case PadButton::Guide:
            return "Guide";
        case PadButton::Start:
            return "Start";
        case PadButton::LeftStick:
            return "LS";
        case PadButton::RightStick:
            return "RS";
        case PadButton::LeftShoulder:
            return "LB";
        case PadButton::RightShoulder:
            return "RB";
        // All four directions share one label, so the hints for steering left and right read the
        // same.
        case PadButton::DpadUp:
        case PadButton::DpadDown:
        case PadButton::DpadLeft:
        case PadButton::DpadRight:
            return "D-pad";
        case PadButton::Count:
            break;
    }
    return "";
}

// Puts back the default keys, not the saved ones; the player's own keys need loadKeys()
// afterwards.
void Controls::reset() {
    keys_.reset();
    drive_.reset();
    menu_.reset();
    padLast_ = false;
    // Both arrays are cleared: a state left in axisHeld_ would move to axisWas_ at the next step
    // and could report a release that belongs to the previous run.
    axisHeld_.fill(false);
    axisWas_.fill(false);
}

}  // namespace game
