// The keyboard's and the gamepads' driver of the car: keys and sticks steer with a ramp, keys,
// buttons and triggers hold the pedals, only while the player is driving, and none of it fakes a
// finger or a tilt of the device.

#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/input/Controls.h"

namespace {

using engine::Input;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;
using game::Controls;
using game::DriveInput;

constexpr float DT = 1.0f / 60.0f;
const int RAMP_FRAMES = static_cast<int>(std::ceil(DriveInput::RAMP_SECONDS / DT));

class DriveInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::reset();
        Controls::reset();
        drive().setDriving(true);  // a race is on, unless a test says otherwise
    }
    void TearDown() override {
        Input::reset();
        Controls::reset();
    }
    static DriveInput& drive() { return Controls::drive(); }
    // One frame as the engine runs it: the queued events applied, then the controls stepped.
    static void frame() {
        Input::beginFrame();
        Controls::step(DT);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    static void key(Key k, bool down) { Input::queueKey(k, down); }
};

TEST_F(DriveInputTest, HeldKeyRampsTheSteeringToFullLockAndBack) {
    key(Key::Right, true);
    frame();
    EXPECT_GT(drive().steer(), 0.0f);
    EXPECT_LT(drive().steer(), 0.2f) << "a tap must not jump to full lock";
    // Full lock within the ramp time (a frame of slack for rounding), and never beyond it.
    frames(RAMP_FRAMES);
    EXPECT_FLOAT_EQ(drive().steer(), 1.0f);
    frames(30);
    EXPECT_FLOAT_EQ(drive().steer(), 1.0f);

    key(Key::Right, false);
    frames(RAMP_FRAMES + 1);
    EXPECT_FLOAT_EQ(drive().steer(), 0.0f) << "released, the car straightens";
}

TEST_F(DriveInputTest, SteeringSources) {
    struct Case {
        const char* what;
        bool left, right;
        float stick;
        float expect;              // settled steering, as a fraction of full lock
        bool heldLeft, heldRight;  // as the steering buttons' mode sees it
    } cases[] = {
        {"left key", true, false, 0, -1, true, false},
        {"opposite keys cancel", true, true, 0, 0, false, false},
        {"stick inside the dead zone", false, false, 0.1f, 0, false, false},
        {"stick full right", false, false, 1.0f, 1, false, true},
        {"stick half way past the dead zone", false, false, 0.575f, 0.5f, false, true},
        {"stick beyond its range is clamped", false, false, -1.4f, -1, true, false},
        {"key and stick together stay within full lock", false, true, 1.0f, 1, false, true},
    };
    for (const Case& k : cases) {
        Input::reset();
        Controls::reset();
        drive().setDriving(true);
        key(Key::Left, k.left);
        key(Key::Right, k.right);
        Input::setPadAxis(PadAxis::LeftX, k.stick);
        frames(60);
        EXPECT_NEAR(drive().steer(), k.expect, 1e-5) << k.what;
        EXPECT_EQ(drive().steerLeft(), k.heldLeft) << k.what;
        EXPECT_EQ(drive().steerRight(), k.heldRight) << k.what;
    }
    // The other default keys and the d-pad steer as the arrows do.
    for (auto [k, pad, want] :
         {std::tuple{Key::A, PadButton::Count, -1.0f}, std::tuple{Key::D, PadButton::Count, 1.0f},
          std::tuple{Key::Unknown, PadButton::DpadLeft, -1.0f},
          std::tuple{Key::Unknown, PadButton::DpadRight, 1.0f}}) {
        Input::reset();
        Controls::reset();
        drive().setDriving(true);
        key(k, true);
        Input::queuePadButton(pad, true);
        frames(60);
        EXPECT_FLOAT_EQ(drive().steer(), want) << engine::keyName(k) << " / " << engine::padButtonName(pad);
    }
}

TEST_F(DriveInputTest, TheDriverNeverFakesATiltOrAFinger) {
    // A script's or a real accelerometer's reading stays what it is: the car adds the keys' steering.
    Input::setAcceleration({0.05f, 0.0f, -1.0f});
    key(Key::Left, true);
    key(Key::Up, true);
    Input::setPadAxis(PadAxis::TriggerLeft, 1.0f);
    frames(30);
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.05f);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(drive().gas());
    EXPECT_TRUE(drive().brake());
}

TEST_F(DriveInputTest, PedalsFromKeysButtonsAndTriggers) {
    key(Key::Up, true);
    frame();
    EXPECT_TRUE(drive().gas());
    EXPECT_FALSE(drive().brake());
    frame();
    EXPECT_TRUE(drive().gas()) << "held, not a tap";

    Input::setPadAxis(PadAxis::TriggerLeft, 0.8f);  // left trigger: brake; the gas key still held
    frame();
    EXPECT_TRUE(drive().brake());
    EXPECT_TRUE(drive().brakeWentDown());
    frame();
    EXPECT_FALSE(drive().brakeWentDown()) << "one press, however long it is held";

    key(Key::Up, false);
    frame();
    EXPECT_FALSE(drive().gas());
    EXPECT_TRUE(drive().brake());

    Input::setPadAxis(PadAxis::TriggerLeft,
                      DriveInput::TRIGGER_PRESS * 0.5f);  // eased off past the press point
    frame();
    EXPECT_FALSE(drive().brake());

    // The other keys and the pad's buttons.
    struct Case {
        Key key;
        PadButton button;
        PadAxis trigger;
        bool gas, brake;
    } cases[] = {
        {Key::W, PadButton::Count, PadAxis::Count, true, false},
        {Key::S, PadButton::Count, PadAxis::Count, false, true},
        {Key::Down, PadButton::Count, PadAxis::Count, false, true},
        {Key::Unknown, PadButton::A, PadAxis::Count, true, false},
        {Key::Unknown, PadButton::X, PadAxis::Count, false, true},
        {Key::Unknown, PadButton::Count, PadAxis::TriggerRight, true, false},
        {Key::Unknown, PadButton::B, PadAxis::Count, false, false},  // B is the Back key
    };
    for (const Case& c : cases) {
        Input::reset();
        Controls::reset();
        drive().setDriving(true);
        key(c.key, true);
        Input::queuePadButton(c.button, true);
        Input::setPadAxis(c.trigger, 1.0f);
        frame();
        EXPECT_EQ(drive().gas(), c.gas) << engine::keyName(c.key) << " / " << engine::padButtonName(c.button);
        EXPECT_EQ(drive().brake(), c.brake)
            << engine::keyName(c.key) << " / " << engine::padButtonName(c.button);
    }
}

TEST_F(DriveInputTest, TheFlashGoesOnAndOffWithItsKeyOnce) {
    key(Key::Space, true);
    frame();
    EXPECT_TRUE(drive().flashWentDown());
    frame();
    EXPECT_FALSE(drive().flashWentDown());
    EXPECT_FALSE(drive().flashWentUp());
    key(Key::Space, false);
    frame();
    EXPECT_TRUE(drive().flashWentUp());

    // The pad's Y; held when the driving stops, it goes off then.
    Input::queuePadButton(PadButton::Y, true);
    frame();
    EXPECT_TRUE(drive().flashWentDown());
    drive().setDriving(false);
    frame();
    EXPECT_TRUE(drive().flashWentUp());
}

TEST_F(DriveInputTest, OutsideARaceThePedalsAndSteeringRest) {
    // In a menu the pedal keys are the focus keys: they press no pedal and steer nothing.
    drive().setDriving(false);
    key(Key::Up, true);
    Input::setPadAxis(PadAxis::TriggerLeft, 1.0f);
    key(Key::Right, true);
    frames(30);
    EXPECT_FALSE(drive().gas());
    EXPECT_FALSE(drive().brake());
    EXPECT_TRUE(drive().gasHeld()) << "what the player holds, whatever the scene";
    EXPECT_FLOAT_EQ(drive().steer(), 0.0f);
    EXPECT_FALSE(drive().brakeWentDown());

    // The race starts with the keys still held: the pedals press then, the steering ramps in.
    drive().setDriving(true);
    EXPECT_TRUE(drive().gas());
    frame();
    EXPECT_TRUE(drive().brake());
    EXPECT_TRUE(drive().brakeWentDown());
    EXPECT_GT(drive().steer(), 0.0f);

    // The race ends with them held: the pedals let go at once and the steering eases back to rest.
    frames(30);
    drive().setDriving(false);
    EXPECT_FALSE(drive().gas());
    EXPECT_FALSE(drive().brake());
    frame();
    EXPECT_GT(drive().steer(), 0.0f) << "eased, not dropped";
    frames(RAMP_FRAMES + 1);
    EXPECT_FLOAT_EQ(drive().steer(), 0.0f);
}

}  // namespace
