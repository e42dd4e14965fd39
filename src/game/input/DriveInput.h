#pragma once
// The keyboard's and the gamepads' driver of the car: the race actions (KeyBindings, Controls)
// and the left stick turned into what the car takes besides its touch controls, in every steering
// and acceleration mode. The car (CarMover::inputStep) adds these to the touch controls' inputs.
//
// - steer(): -1 (full left) .. 1 (full right). Keys and the d-pad are all or nothing and ramp from
//   the centre to full lock in RAMP_SECONDS (and back when released), so a tap is a small
//   correction; the stick is proportional past its dead zone, so a gentle push is a gentle lane
//   change. Opposite keys cancel; the sum stays within full lock.
// - steerLeft()/steerRight(): the same sources as held directions, for the steering buttons' mode.
// - gas(), brake(): held pedals (keys, pad A/X, a trigger pulled past TRIGGER_PRESS).
// - the flash's and the brake's edges, once per press.
//
// It drives only while the game says the player is driving (setDriving: on in a race, off in the
// menus and while one of the race's screens or an overlay is open): then the pedals let go at once
// and the steering eases back to the centre, and a pedal held when it comes on presses then.

namespace game {

class DriveInput {
  public:
    // Seconds from the centre to full lock with a key held.
    static constexpr float RAMP_SECONDS = 0.3f;
    // Stick travel inside which the stick counts as centred, and trigger travel for a press.
    static constexpr float STICK_DEADZONE = 0.15f;
    static constexpr float TRIGGER_PRESS = 0.3f;

    // On while a race is driven; off (the default) everywhere else.
    void setDriving(bool on) { driving_ = on; }
    bool driving() const { return driving_; }

    // Once a frame (Controls::step): reads the actions and the stick, advances the ramp.
    void step(float dt);
    void reset();

    float steer() const { return steer_; }
    bool steerLeft() const { return driving_ && left_ && !right_; }
    bool steerRight() const { return driving_ && right_ && !left_; }
    bool gas() const { return driving_ && gasHeld_; }
    bool brake() const { return driving_ && brakeHeld_; }
    // What the player holds, whether or not the car is driven.
    bool gasHeld() const { return gasHeld_; }
    bool brakeHeld() const { return brakeHeld_; }

    // Edges of this frame, while driving: the brake went down; the flash went down or up (a flash
    // still held when driving stops goes up then).
    bool brakeWentDown() const { return brakeDown_; }
    bool flashWentDown() const { return flashDown_; }
    bool flashWentUp() const { return flashUp_; }

    // The stick's share of the steering: 0 inside the dead zone, then linear to 1 at full travel.
    static float stickSteer(float x);

  private:
    bool driving_ = false;
    float steer_ = 0;
    bool left_ = false, right_ = false;
    bool gasHeld_ = false, brakeHeld_ = false;
    bool brakeWas_ = false, flashWas_ = false;
    bool brakeDown_ = false, flashDown_ = false, flashUp_ = false;
};

}  // namespace game
