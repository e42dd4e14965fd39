#pragma once
// The menus' driver: the keyboard and the gamepads turned into the moves of the focus and the
// Back key, on every screen that is not driving (the menus, the race's pause, options, continue
// and game-over screens, the overlays). The keys: the arrows, Return, Esc. The pad: the d-pad and
// the left stick are the arrows (one step per push), A and Start press the focused button, B and
// Back are the Back key. While the car is driven (DriveInput::driving) the pad's A, d-pad and
// stick belong to the car and Start pauses: it is the Back key then.
//
// A screen laid over the others (the consent form, the rewarded video) answers a move and takes
// it (consume), so readers later in the same frame see none.

#include <array>
#include <cstdint>

namespace game {

enum class MenuMove : std::uint8_t { Up, Down, Left, Right, Confirm, Back, Count };

class MenuInput {
  public:
    // Stick travel that counts as a push, and the travel it must fall back under before the same
    // direction pushes again (so a stick resting near the threshold does not chatter).
    static constexpr float NAV_PRESS = 0.6f;
    static constexpr float NAV_RELEASE = 0.3f;

    // Once a frame (Controls::step): the stick's pushes and the d-pad, by whether the car is driven.
    void step(bool driving);
    void reset();

    // The move was made this frame (and not taken by a screen above).
    bool pressed(MenuMove m) const;
    // Takes a move, or every move and every press of a race action's key or button of this frame.
    void consume(MenuMove m);
    void consumeAll();
    // The pad pushed a direction this frame (its stick or its d-pad).
    bool stickPushed() const { return padPushed_[0] || padPushed_[1] || padPushed_[2] || padPushed_[3]; }

  private:
    static constexpr int MOVES = static_cast<int>(MenuMove::Count);
    static constexpr int DIRECTIONS = 4;  // Up, Down, Left, Right
    bool driving_ = false;
    // Per direction: held by the stick (with its hysteresis), held by the pad (stick or d-pad),
    // and pushed this frame.
    std::array<bool, DIRECTIONS> stickHeld_{}, padHeld_{}, padPushed_{};
    // The frame in which each move was taken; a take lasts for its frame only (until the next
    // step, or the next frame where nothing steps the controls).
    std::array<long long, MOVES> consumedFrame_{-1, -1, -1, -1, -1, -1};
};

}  // namespace game
