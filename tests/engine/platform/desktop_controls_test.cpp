// Desktop driving aids: keys and sticks steer through the tilt input with a ramp, and the pedals
// press fingers into the touch layout's pedal zones, as a phone player's thumbs would.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/DesktopControls.h"

namespace {

using engine::DesktopControls;
using engine::Input;

constexpr float DT = 1.0f / 60.0f;
constexpr int W = 1280, H = 720;

class DesktopControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::reset();
        c.setDriving(true);  // a race is on, unless a test says otherwise
    }
    void TearDown() override { Input::reset(); }
    // One frame as the SDL backend runs it: the aids step, then the engine applies the queue.
    void frame(int w = W, int h = H) {
        c.step(DT, w, h);
        Input::beginFrame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    const engine::Touch* touch(int finger) const {
        for (int i = 0; i < Input::touchCount(); ++i)
            if (Input::getTouch(i).fingerId == finger) return &Input::getTouch(i);
        return nullptr;
    }
    DesktopControls c;
};

TEST_F(DesktopControlsTest, HeldKeyRampsTheTiltToFullLockAndBack) {
    c.setRightKey(true);
    frame();
    EXPECT_GT(Input::acceleration().x, 0.0f);
    EXPECT_LT(Input::acceleration().x, DesktopControls::FULL_TILT_G * 0.2f)
        << "a tap must not jump to full lock";
    // Full lock within the ramp time (a frame of slack for rounding), and never beyond it.
    frames(static_cast<int>(std::ceil(DesktopControls::RAMP_SECONDS / DT)));
    EXPECT_FLOAT_EQ(Input::acceleration().x, DesktopControls::FULL_TILT_G);
    frames(30);
    EXPECT_FLOAT_EQ(Input::acceleration().x, DesktopControls::FULL_TILT_G);

    c.setRightKey(false);
    frames(static_cast<int>(std::ceil(DesktopControls::RAMP_SECONDS / DT)) + 1);
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.0f) << "released, the car straightens";
    EXPECT_FLOAT_EQ(Input::acceleration().z, -1.0f) << "the device stays 'lying flat'";
}

TEST_F(DesktopControlsTest, SteeringSources) {
    struct Case {
        const char* what;
        bool left, right;
        float stick;
        float expect;  // settled tilt as a fraction of full lock
    } cases[] = {
        {"left key", true, false, 0, -1},
        {"opposite keys cancel", true, true, 0, 0},
        {"stick inside the dead zone", false, false, 0.1f, 0},
        {"stick full right", false, false, 1.0f, 1},
        {"stick half way past the dead zone", false, false, 0.575f, 0.5f},
        {"stick beyond its range is clamped", false, false, -1.4f, -1},
        {"key and stick together stay within full lock", false, true, 1.0f, 1},
    };
    for (const Case& k : cases) {
        Input::reset();
        DesktopControls d;
        d.setDriving(true);
        d.setSteerKeys(k.left, k.right);
        d.setStickX(k.stick);
        for (int i = 0; i < 60; ++i) d.step(DT, W, H);
        EXPECT_NEAR(d.steerTilt(), k.expect * DesktopControls::FULL_TILT_G, 1e-5) << k.what;
    }
}

TEST_F(DesktopControlsTest, IdleAidsLeaveAScriptedTiltAlone) {
    Input::setAcceleration({0.05f, 0.0f, -1.0f});
    frames(10);
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.05f);
    // Once used, the aids hand the tilt back straight when they come to rest, then stay quiet.
    c.setLeftKey(true);
    frames(5);
    c.setLeftKey(false);
    frames(30);
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.0f);
    Input::setAcceleration({-0.03f, 0.0f, -1.0f});
    frames(5);
    EXPECT_FLOAT_EQ(Input::acceleration().x, -0.03f);
}

TEST_F(DesktopControlsTest, AnAccelerometerReadingPassesThroughWithTheKeysAdded) {
    c.setSensor({0.02f, -0.6f, -0.8f});
    frame();
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.02f);
    EXPECT_FLOAT_EQ(Input::acceleration().y, -0.6f);
    c.setRightKey(true);
    frames(60);
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.02f + DesktopControls::FULL_TILT_G);
}

TEST_F(DesktopControlsTest, PedalsPressFingersInTheirZones) {
    c.setGasKey(true);
    frame();
    const engine::Touch* gas = touch(DesktopControls::GAS_FINGER);
    ASSERT_NE(gas, nullptr);
    EXPECT_EQ(gas->phase, engine::TouchPhase::Began);
    // The gas zone: the right half, lower 40 %; the brake zone: the left half, lower 35 %.
    EXPECT_GT(gas->position.x, W * 0.5f);
    EXPECT_LT(gas->position.y, H * 0.35f);
    EXPECT_EQ(touch(DesktopControls::BRAKE_FINGER), nullptr);

    frame();
    EXPECT_EQ(touch(DesktopControls::GAS_FINGER)->phase, engine::TouchPhase::Stationary)
        << "held, not re-pressed";

    c.setTriggers(0.8f, 0.0f);  // left trigger: brake; the gas key still held
    frame();
    const engine::Touch* brake = touch(DesktopControls::BRAKE_FINGER);
    ASSERT_NE(brake, nullptr);
    EXPECT_LT(brake->position.x, W * 0.5f);
    EXPECT_LT(brake->position.y, H * 0.35f);

    c.setGasKey(false);
    frame();
    EXPECT_EQ(touch(DesktopControls::GAS_FINGER)->phase, engine::TouchPhase::Ended);
    frame();
    EXPECT_EQ(touch(DesktopControls::GAS_FINGER), nullptr);
    EXPECT_NE(touch(DesktopControls::BRAKE_FINGER), nullptr);

    c.setTriggers(DesktopControls::TRIGGER_PRESS * 0.5f, 0.0f);  // eased off past the press point
    frame();
    EXPECT_EQ(touch(DesktopControls::BRAKE_FINGER)->phase, engine::TouchPhase::Ended);
}

TEST_F(DesktopControlsTest, AHeldPedalFollowsAResizedWindow) {
    c.setGasKey(true);
    frame();
    frame(640, 360);
    const engine::Touch* gas = touch(DesktopControls::GAS_FINGER);
    ASSERT_NE(gas, nullptr);
    EXPECT_GT(gas->position.x, 320.0f);
    EXPECT_LT(gas->position.x, 640.0f);
    EXPECT_LT(gas->position.y, 360 * 0.35f);
}

TEST_F(DesktopControlsTest, OutsideARaceThePedalsAndSteeringRest) {
    // In a menu the pedal keys are the focus keys: they hold no finger and tilt nothing.
    c.setDriving(false);
    c.setGasKey(true);
    c.setTriggers(1.0f, 0.0f);
    c.setRightKey(true);
    frames(30);
    EXPECT_EQ(touch(DesktopControls::GAS_FINGER), nullptr);
    EXPECT_EQ(touch(DesktopControls::BRAKE_FINGER), nullptr);
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.0f);

    // The race starts with the keys still held: the pedals press then, the steering ramps in.
    c.setDriving(true);
    frame();
    ASSERT_NE(touch(DesktopControls::GAS_FINGER), nullptr);
    EXPECT_EQ(touch(DesktopControls::GAS_FINGER)->phase, engine::TouchPhase::Began);
    ASSERT_NE(touch(DesktopControls::BRAKE_FINGER), nullptr);
    EXPECT_GT(Input::acceleration().x, 0.0f);

    // The race ends with them held: the fingers lift at once and the tilt eases back to rest.
    frames(30);
    c.setDriving(false);
    frame();
    EXPECT_EQ(touch(DesktopControls::GAS_FINGER)->phase, engine::TouchPhase::Ended);
    EXPECT_EQ(touch(DesktopControls::BRAKE_FINGER)->phase, engine::TouchPhase::Ended);
    frames(static_cast<int>(std::ceil(DesktopControls::RAMP_SECONDS / DT)) + 1);
    EXPECT_EQ(touch(DesktopControls::GAS_FINGER), nullptr);
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.0f);

    // A real accelerometer still reads through in the menu (the camera's parallax follows it).
    c.setSensor({0.1f, -0.3f, -0.95f});
    frame();
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.1f);
}

TEST_F(DesktopControlsTest, ReleaseAllLetsGoOfEverything) {
    c.setGasKey(true);
    c.setBrakeButton(true);
    c.setRightKey(true);
    frames(30);
    c.releaseAll();
    frames(40);
    EXPECT_EQ(touch(DesktopControls::GAS_FINGER), nullptr);
    EXPECT_EQ(touch(DesktopControls::BRAKE_FINGER), nullptr);
    EXPECT_FLOAT_EQ(c.steerTilt(), 0.0f);
}

}  // namespace
