#pragma once
// Desktop driving aids: the keyboard and a gamepad drive the car through the same inputs a phone
// player uses, so the game code needs no desktop branch. Steering ramps the device acceleration's
// x toward +-FULL_TILT_G (the tilt at which the car's steering reaches full lock with the default
// sensitivity); gas and brake hold a finger down in the pedal zones of the touch layout (lower
// right = gas, lower left = brake). The aids only drive while a race is on (setDriving): in the
// menus the same keys move the focus, and a held pedal finger must not press whatever button lies
// in its zone. A real accelerometer passes through in every scene. No SDL here: the SDL backend
// feeds it, tests drive it directly.

#include <glm/vec3.hpp>

namespace engine {

class DesktopControls {
  public:
    // Tilt for full lock, in g: the car's default steering sensitivity is 6 per g.
    static constexpr float FULL_TILT_G = 1.0f / 6.0f;
    // Seconds from the centre to full lock with a key held (and back when released).
    static constexpr float RAMP_SECONDS = 0.3f;
    // Stick travel inside which the stick counts as centred, and trigger travel for a press.
    static constexpr float STICK_DEADZONE = 0.15f;
    static constexpr float TRIGGER_PRESS = 0.3f;
    // Finger ids of the pedal touches; far above the ids of real fingers and the mouse.
    static constexpr int GAS_FINGER = 1001;
    static constexpr int BRAKE_FINGER = 1002;
    // Where the pedal fingers press, as fractions of the screen (origin bottom-left): inside the
    // lower 40 % of the right half (gas) and the lower 35 % of the left half (brake).
    static constexpr float GAS_X = 0.85f, BRAKE_X = 0.15f, PEDAL_Y = 0.12f;

    // --- what the player holds; the backend sets these from events ---
    void setSteerKeys(bool left, bool right) {
        leftKey_ = left;
        rightKey_ = right;
    }
    void setLeftKey(bool down) { leftKey_ = down; }
    void setRightKey(bool down) { rightKey_ = down; }
    void setGasKey(bool down) { gasKey_ = down; }
    void setBrakeKey(bool down) { brakeKey_ = down; }
    void setGasButton(bool down) { gasButton_ = down; }
    void setBrakeButton(bool down) { brakeButton_ = down; }
    void setPadLeft(bool down) { padLeft_ = down; }
    void setPadRight(bool down) { padRight_ = down; }
    // Stick x in -1..1 (right positive); triggers in 0..1.
    void setStickX(float x) { stickX_ = x; }
    void setTriggers(float brake, float gas) {
        brakeTrigger_ = brake;
        gasTrigger_ = gas;
    }
    // A real accelerometer's reading in g; the steering aids add to its x.
    void setSensor(const glm::vec3& g) {
        sensor_ = g;
        hasSensor_ = true;
    }
    void clearSensor() { hasSensor_ = false; }
    // Everything released (a lost controller, the window losing focus).
    void releaseAll();
    // On during a race, off in every other scene (the default, as the game boots into its menu).
    // Turning it off lets go of the pedal fingers at the next step and eases the steering back;
    // turning it on with a pedal key already held presses that pedal at the next step.
    void setDriving(bool on) { driving_ = on; }
    bool driving() const { return driving_; }

    // Advances the ramp by dt seconds and pushes the result into engine::Input: the acceleration
    // (only while the aids or a sensor have something to say, so scripted tilt is left alone) and
    // the pedal fingers' presses and releases. Screen size in pixels places the pedal fingers.
    void step(float dt, int screenWidth, int screenHeight);

    // The steering part of the acceleration x, g.
    float steerTilt() const { return tilt_; }
    // What the player holds, whether or not a race is on.
    bool gasHeld() const { return gasKey_ || gasButton_ || gasTrigger_ >= TRIGGER_PRESS; }
    bool brakeHeld() const { return brakeKey_ || brakeButton_ || brakeTrigger_ >= TRIGGER_PRESS; }

  private:
    float target() const;

    bool leftKey_ = false, rightKey_ = false, padLeft_ = false, padRight_ = false;
    bool gasKey_ = false, brakeKey_ = false, gasButton_ = false, brakeButton_ = false;
    float stickX_ = 0, gasTrigger_ = 0, brakeTrigger_ = 0;
    glm::vec3 sensor_{0.0f, 0.0f, -1.0f};
    bool hasSensor_ = false;
    bool driving_ = false;
    float tilt_ = 0;
    bool tiltOwned_ = false;  // the aids wrote the acceleration last step
    bool gasDown_ = false, brakeDown_ = false;
    int pedalW_ = 0, pedalH_ = 0;  // screen size the pedal fingers were placed for
};

}  // namespace engine
