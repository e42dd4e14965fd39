#pragma once
// What a game controller's buttons and left stick mean outside the car's pedals and steering. In
// the menus the pad plays the keyboard's part: the d-pad and the left stick are the arrow keys
// (they move the focus), A and Start are Return (they press the focused button), B and Back are
// Escape (the Back key). In a race A, X, the triggers, the stick and the d-pad drive through
// DesktopControls instead, B, Back and Start are Escape (Start pauses) and Y is Space (the lights).
// No SDL here: the SDL backend translates its events into PadButton and stick readings, tests
// feed them directly.

#include <array>
#include <cstdint>

#include "engine/input/Input.h"

namespace engine {

enum class PadButton : std::uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Other,  // shoulders, stick clicks, guide: nothing yet
    Count
};

class GamepadInput {
  public:
    // Stick travel that counts as an arrow press in the menus, and the travel it must fall back
    // under before the same direction presses again (so a stick resting near the threshold does
    // not chatter).
    static constexpr float NAV_PRESS = 0.6f;
    static constexpr float NAV_RELEASE = 0.3f;

    // Switches between the menus' meaning and the race's. Keys that the pad holds down in the old
    // meaning are let go first, so a Return held through a scene change does not stick.
    void setDriving(bool on);
    bool driving() const { return driving_; }

    // A button went down or up (any controller; the backend merges them).
    void button(PadButton b, bool down);
    // The left stick's position, -1..1 on each axis, up and right positive; every frame.
    void stick(float x, float y);
    // Everything the pad holds is let go (the controller was unplugged, the window lost focus).
    void releaseAll();

    // The key a button stands for in the current meaning, Key::Unknown for none.
    Key keyFor(PadButton b) const;

  private:
    // One source of a key (a button, a stick direction) pressing or letting go; a key stays down
    // while any source holds it.
    void hold(int source, Key k, bool down);

    static constexpr int STICK_SOURCES = 4;  // left, right, down, up
    static constexpr int SOURCES = static_cast<int>(PadButton::Count) + STICK_SOURCES;
    std::array<Key, SOURCES> held_{};  // the key each source holds, Unknown for none
    bool driving_ = false;
};

}  // namespace engine
