#include "game/input/MenuInput.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/input/Controls.h"

namespace game {

using engine::Input;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;

namespace {

std::size_t at(MenuMove m) {
    return static_cast<std::size_t>(m);
}

constexpr std::array<Key, 4> kArrowKeys = {Key::Up, Key::Down, Key::Left, Key::Right};
constexpr std::array<PadButton, 4> kDpad = {PadButton::DpadUp, PadButton::DpadDown, PadButton::DpadLeft,
                                            PadButton::DpadRight};

}  // namespace

void MenuInput::reset() {
    *this = MenuInput();
}

void MenuInput::step(bool driving) {
    driving_ = driving;
    consumedFrame_.fill(-1);
    float x = Input::padAxis(PadAxis::LeftX), y = Input::padAxis(PadAxis::LeftY);
    if (!std::isfinite(x)) x = 0;
    if (!std::isfinite(y)) y = 0;
    if (driving) x = y = 0;  // the stick steers
    // One direction per axis; a direction lets go only once the stick has come most of the way back.
    const float along[4] = {y, -y, -x, x};
    for (std::size_t d = 0; d < 4; ++d) {
        const float v = along[d];
        stickHeld_[d] = stickHeld_[d] ? v > NAV_RELEASE : v >= NAV_PRESS;
        // The stick and the d-pad share a direction: it pushes once when either starts to hold it.
        const bool dpad = !driving && Input::getPadButton(kDpad[d]);
        const bool held = stickHeld_[d] || dpad;
        padPushed_[d] = (held && !padHeld_[d]) || (!driving && Input::getPadButtonDown(kDpad[d]));
        padHeld_[d] = held;
    }
}

bool MenuInput::pressed(MenuMove m) const {
    if (m >= MenuMove::Count || consumedFrame_[at(m)] == engine::Time::frameCount()) return false;
    switch (m) {
        case MenuMove::Up:
        case MenuMove::Down:
        case MenuMove::Left:
        case MenuMove::Right:
            return Input::getKeyDown(kArrowKeys[at(m)]) || padPushed_[at(m)];
        case MenuMove::Confirm:
            return Input::getKeyDown(Key::Return) ||
                   (!driving_ &&
                    (Input::getPadButtonDown(PadButton::A) || Input::getPadButtonDown(PadButton::Start)));
        case MenuMove::Back:
            return Input::backPressed() || Input::getPadButtonDown(PadButton::B) ||
                   Input::getPadButtonDown(PadButton::Back) ||
                   (driving_ && Input::getPadButtonDown(PadButton::Start));
        case MenuMove::Count:
            break;
    }
    return false;
}

void MenuInput::consume(MenuMove m) {
    if (m >= MenuMove::Count) return;
    consumedFrame_[at(m)] = engine::Time::frameCount();
    // The devices' presses go too, so that the race's actions (pause on Esc or Start) see none.
    switch (m) {
        case MenuMove::Up:
        case MenuMove::Down:
        case MenuMove::Left:
        case MenuMove::Right:
            Input::consumeKeyDown(kArrowKeys[at(m)]);
            Input::consumePadButtonDown(kDpad[at(m)]);
            break;
        case MenuMove::Confirm:
            Input::consumeKeyDown(Key::Return);
            Input::consumePadButtonDown(PadButton::A);
            Input::consumePadButtonDown(PadButton::Start);
            break;
        case MenuMove::Back:
            Input::consumeKeyDown(Key::Escape);
            Input::consumePadButtonDown(PadButton::B);
            Input::consumePadButtonDown(PadButton::Back);
            Input::consumePadButtonDown(PadButton::Start);
            break;
        case MenuMove::Count:
            break;
    }
}

void MenuInput::consumeAll() {
    for (int m = 0; m < MOVES; ++m) consume(static_cast<MenuMove>(m));
    // And the race's actions beneath (the screenshot's and fullscreen's keys stay: they are no
    // screen's own).
    for (int a = 0; a < ACTION_COUNT; ++a) {
        const auto action = static_cast<Action>(a);
        for (int slot = 0; slot < KeyBindings::SLOTS; ++slot)
            Input::consumeKeyDown(Controls::keys().key(action, slot));
        Input::consumePadButtonDown(Controls::padButton(action));
    }
}

}  // namespace game
