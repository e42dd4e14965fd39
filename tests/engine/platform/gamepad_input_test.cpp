// A gamepad in the menus plays the keyboard's part (arrows, Return, Escape); in a race it leaves
// the pedals and steering to the driving aids and keeps only Back, pause and the lights.

#include <limits>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/GamepadInput.h"

namespace {

using engine::GamepadInput;
using engine::Input;
using engine::Key;
using engine::PadButton;

class GamepadInputTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
    // The engine applies what the pad queued, as at the start of a frame.
    void frame() { Input::beginFrame(); }
    void tap(PadButton b) {
        pad.button(b, true);
        frame();
        pad.button(b, false);
    }
    GamepadInput pad;
};

TEST_F(GamepadInputTest, ButtonsStandForTheKeysOfTheirScene) {
    struct Case {
        PadButton button;
        Key menu, race;
    } cases[] = {
        {PadButton::A, Key::Return, Key::Unknown},  // in a race A is the gas (driving aids)
        {PadButton::B, Key::Escape, Key::Escape},         {PadButton::Back, Key::Escape, Key::Escape},
        {PadButton::Start, Key::Return, Key::Escape},  // Start pauses a race
        {PadButton::X, Key::Unknown, Key::Unknown},    // the brake in a race
        {PadButton::Y, Key::Unknown, Key::Space},      // the lights
        {PadButton::DpadUp, Key::Up, Key::Unknown},       {PadButton::DpadDown, Key::Down, Key::Unknown},
        {PadButton::DpadLeft, Key::Left, Key::Unknown},  // steering in a race
        {PadButton::DpadRight, Key::Right, Key::Unknown}, {PadButton::Other, Key::Unknown, Key::Unknown},
    };
    for (const Case& c : cases) {
        for (bool driving : {false, true}) {
            Input::reset();
            GamepadInput p;
            p.setDriving(driving);
            const Key want = driving ? c.race : c.menu;
            p.button(c.button, true);
            frame();
            for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
                const Key key = static_cast<Key>(k);
                EXPECT_EQ(Input::getKeyDown(key), key == want)
                    << "button " << static_cast<int>(c.button) << (driving ? " in a race" : " in a menu")
                    << ": key " << engine::keyName(key);
            }
            p.button(c.button, false);
            frame();
            if (want != Key::Unknown) {
                EXPECT_TRUE(Input::getKeyUp(want)) << "released with the button";
                EXPECT_FALSE(Input::getKey(want));
            }
        }
    }
}

TEST_F(GamepadInputTest, TheStickPressesOneArrowPerPushWithHysteresis) {
    pad.stick(0.2f, 0.1f);  // resting off centre: nothing
    frame();
    for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down}) EXPECT_FALSE(Input::getKey(k));

    pad.stick(0.9f, 0.0f);
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::Right));
    // Held out, then easing back but still past the release point: one press, no chatter.
    pad.stick(1.0f, 0.0f);
    frame();
    pad.stick(GamepadInput::NAV_RELEASE + 0.05f, 0.0f);
    frame();
    EXPECT_FALSE(Input::getKeyDown(Key::Right));
    EXPECT_TRUE(Input::getKey(Key::Right));
    pad.stick(0.5f, 0.0f);  // back out below the press point: still the same push
    frame();
    EXPECT_FALSE(Input::getKeyDown(Key::Right));
    pad.stick(0.1f, 0.0f);
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Right));
    pad.stick(0.8f, 0.0f);
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::Right)) << "a second push presses again";

    // Straight down, and left, then up: the other axis and the other sides.
    pad.stick(0.0f, -0.9f);
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Right));
    EXPECT_TRUE(Input::getKeyDown(Key::Down));
    pad.stick(-0.7f, 0.7f);
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Down));
    EXPECT_TRUE(Input::getKeyDown(Key::Left));
    EXPECT_TRUE(Input::getKeyDown(Key::Up));
}

TEST_F(GamepadInputTest, TheStickAndTheDpadShareAnArrowKey) {
    pad.button(PadButton::DpadRight, true);
    pad.stick(1.0f, 0.0f);
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::Right));
    pad.stick(0.0f, 0.0f);  // the d-pad still holds it
    frame();
    EXPECT_FALSE(Input::getKeyUp(Key::Right));
    EXPECT_TRUE(Input::getKey(Key::Right));
    pad.button(PadButton::DpadRight, false);
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Right));
}

TEST_F(GamepadInputTest, ARaceLeavesTheStickToTheSteering) {
    pad.setDriving(true);
    pad.stick(-1.0f, 1.0f);
    frame();
    for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down}) EXPECT_FALSE(Input::getKey(k));
}

TEST_F(GamepadInputTest, ChangingSceneOrLosingThePadLetsGoOfHeldKeys) {
    // A held in the menu's last frame (it started the race): Return must not stay down in the race.
    pad.button(PadButton::A, true);
    frame();
    ASSERT_TRUE(Input::getKey(Key::Return));
    pad.setDriving(true);
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Return));
    pad.button(PadButton::A, false);  // the late release changes nothing
    frame();
    EXPECT_FALSE(Input::getKey(Key::Return));
    EXPECT_FALSE(Input::getKeyUp(Key::Return));

    // Start held when the pad is unplugged in a race: the pause key is let go.
    tap(PadButton::Y);
    pad.button(PadButton::Start, true);
    frame();
    ASSERT_TRUE(Input::getKey(Key::Escape));
    pad.releaseAll();
    frame();
    EXPECT_FALSE(Input::getKey(Key::Escape));

    // A bad stick reading (a driver's NaN) is taken as centred.
    pad.setDriving(false);
    pad.stick(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::Up));
    EXPECT_FALSE(Input::getKey(Key::Left));
    EXPECT_FALSE(Input::getKey(Key::Right));
}

}  // namespace
