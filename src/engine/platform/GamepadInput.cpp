#include "engine/platform/GamepadInput.h"

#include <cmath>

namespace engine {

namespace {

constexpr int STICK_LEFT = static_cast<int>(PadButton::Count);
constexpr int STICK_RIGHT = STICK_LEFT + 1;
constexpr int STICK_DOWN = STICK_LEFT + 2;
constexpr int STICK_UP = STICK_LEFT + 3;

}  // namespace

Key GamepadInput::keyFor(PadButton b) const {
    switch (b) {
        case PadButton::B:
        case PadButton::Back:
            return Key::Escape;
        case PadButton::Start:
            return driving_ ? Key::Escape : Key::Return;  // in a race Start pauses
        case PadButton::Y:
            return driving_ ? Key::Space : Key::Unknown;
        // In a race these drive through DesktopControls (polled), so they press no key.
        case PadButton::A:
            return driving_ ? Key::Unknown : Key::Return;
        case PadButton::DpadUp:
            return driving_ ? Key::Unknown : Key::Up;
        case PadButton::DpadDown:
            return driving_ ? Key::Unknown : Key::Down;
        case PadButton::DpadLeft:
            return driving_ ? Key::Unknown : Key::Left;
        case PadButton::DpadRight:
            return driving_ ? Key::Unknown : Key::Right;
        case PadButton::X:
        case PadButton::Other:
        case PadButton::Count:
            break;
    }
    return Key::Unknown;
}

void GamepadInput::hold(int source, Key k, bool down) {
    Key& mine = held_[static_cast<std::size_t>(source)];
    if (down == (mine != Key::Unknown)) return;  // no change (a repeated event, a stick at rest)
    const Key key = down ? k : mine;
    if (key == Key::Unknown) return;
    bool others = false;
    for (std::size_t i = 0; i < held_.size(); ++i)
        if (static_cast<int>(i) != source && held_[i] == key) others = true;
    mine = down ? key : Key::Unknown;
    if (!others) Input::queueKey(key, down);
}

void GamepadInput::button(PadButton b, bool down) {
    if (b == PadButton::Count) return;
    hold(static_cast<int>(b), down ? keyFor(b) : Key::Unknown, down);
}

void GamepadInput::stick(float x, float y) {
    if (driving_) return;  // the race steers with the stick through DesktopControls
    if (!std::isfinite(x)) x = 0;
    if (!std::isfinite(y)) y = 0;
    // One direction per axis; a direction lets go only once the stick has come most of the way back.
    auto axis = [&](float v, int negSource, Key negKey, int posSource, Key posKey) {
        const bool negHeld = held_[static_cast<std::size_t>(negSource)] != Key::Unknown;
        const bool posHeld = held_[static_cast<std::size_t>(posSource)] != Key::Unknown;
        hold(negSource, negKey, negHeld ? v < -NAV_RELEASE : v <= -NAV_PRESS);
        hold(posSource, posKey, posHeld ? v > NAV_RELEASE : v >= NAV_PRESS);
    };
    axis(x, STICK_LEFT, Key::Left, STICK_RIGHT, Key::Right);
    axis(y, STICK_DOWN, Key::Down, STICK_UP, Key::Up);
}

void GamepadInput::releaseAll() {
    for (int s = 0; s < SOURCES; ++s) hold(s, Key::Unknown, false);
}

void GamepadInput::setDriving(bool on) {
    if (on == driving_) return;
    releaseAll();
    driving_ = on;
}

}  // namespace engine
