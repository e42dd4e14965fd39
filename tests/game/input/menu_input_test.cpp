// The menus' driver: the keyboard's arrows, Return and Esc, and a gamepad playing the keyboard's
// part (d-pad and stick for the arrows, A and Start for Return, B and Back for Esc); while the car
// is driven the pad leaves its stick, d-pad and A to the car and Start pauses.

#include <limits>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/input/Controls.h"

namespace {

using engine::Input;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;
using game::Controls;
using game::MenuInput;
using game::MenuMove;

constexpr MenuMove NONE = MenuMove::Count;

class MenuInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::reset();
        Controls::reset();
    }
    void TearDown() override {
        Input::reset();
        Controls::reset();
    }
    static MenuInput& menu() { return Controls::menu(); }
    // The engine applies what was queued and the controls step, as at the start of a frame.
    static void frame() {
        Input::beginFrame();
        Controls::step(1.0 / 60.0);
    }
    static bool only(MenuMove want) {
        for (int m = 0; m < static_cast<int>(MenuMove::Count); ++m)
            if (menu().pressed(static_cast<MenuMove>(m)) != (static_cast<MenuMove>(m) == want)) return false;
        return true;
    }
    static void stick(float x, float y) {
        Input::setPadAxis(PadAxis::LeftX, x);
        Input::setPadAxis(PadAxis::LeftY, y);
    }
};

TEST_F(MenuInputTest, ButtonsAndKeysStandForTheMovesOfTheirScene) {
    struct Case {
        PadButton button;
        Key key;
        MenuMove menu, race;
    } cases[] = {
        {PadButton::A, Key::Unknown, MenuMove::Confirm, NONE},  // in a race A is the gas
        {PadButton::B, Key::Unknown, MenuMove::Back, MenuMove::Back},
        {PadButton::Back, Key::Unknown, MenuMove::Back, MenuMove::Back},
        {PadButton::Start, Key::Unknown, MenuMove::Confirm, MenuMove::Back},  // Start pauses a race
        {PadButton::X, Key::Unknown, NONE, NONE},                             // the brake in a race
        {PadButton::Y, Key::Unknown, NONE, NONE},                             // the lights
        {PadButton::DpadUp, Key::Unknown, MenuMove::Up, NONE},
        {PadButton::DpadDown, Key::Unknown, MenuMove::Down, NONE},
        {PadButton::DpadLeft, Key::Unknown, MenuMove::Left, NONE},  // steering in a race
        {PadButton::DpadRight, Key::Unknown, MenuMove::Right, NONE},
        {PadButton::LeftShoulder, Key::Unknown, NONE, NONE},
        {PadButton::Count, Key::Up, MenuMove::Up, MenuMove::Up},  // the keys are the keys everywhere
        {PadButton::Count, Key::Down, MenuMove::Down, MenuMove::Down},
        {PadButton::Count, Key::Left, MenuMove::Left, MenuMove::Left},
        {PadButton::Count, Key::Right, MenuMove::Right, MenuMove::Right},
        {PadButton::Count, Key::Return, MenuMove::Confirm, MenuMove::Confirm},
        {PadButton::Count, Key::Escape, MenuMove::Back, MenuMove::Back},
        {PadButton::Count, Key::W, NONE, NONE},
    };
    for (const Case& c : cases) {
        for (bool driving : {false, true}) {
            Input::reset();
            Controls::reset();
            Controls::drive().setDriving(driving);
            Input::queuePadButton(c.button, true);
            Input::queueKey(c.key, true);
            frame();
            EXPECT_TRUE(only(driving ? c.race : c.menu))
                << engine::padButtonName(c.button) << "/" << engine::keyName(c.key)
                << (driving ? " in a race" : " in a menu");
            frame();
            EXPECT_TRUE(only(NONE)) << "held, it presses once: " << engine::padButtonName(c.button) << "/"
                                    << engine::keyName(c.key);
        }
    }
}

TEST_F(MenuInputTest, TheStickPushesOneMovePerPushWithHysteresis) {
    stick(0.2f, 0.1f);  // resting off centre: nothing
    frame();
    EXPECT_TRUE(only(NONE));

    stick(0.9f, 0.0f);
    frame();
    EXPECT_TRUE(only(MenuMove::Right));
    // Held out, then easing back but still past the release point: one push, no chatter.
    stick(1.0f, 0.0f);
    frame();
    stick(MenuInput::NAV_RELEASE + 0.05f, 0.0f);
    frame();
    EXPECT_TRUE(only(NONE));
    stick(0.5f, 0.0f);  // back out below the push point: still the same push
    frame();
    EXPECT_TRUE(only(NONE));
    stick(0.1f, 0.0f);
    frame();
    stick(0.8f, 0.0f);
    frame();
    EXPECT_TRUE(only(MenuMove::Right)) << "a second push moves again";

    // Straight down, and left and up at once: the other axis and the other sides.
    stick(0.0f, -0.9f);
    frame();
    EXPECT_TRUE(only(MenuMove::Down));
    stick(-0.7f, 0.7f);
    frame();
    EXPECT_TRUE(menu().pressed(MenuMove::Left));
    EXPECT_TRUE(menu().pressed(MenuMove::Up));
    EXPECT_FALSE(menu().pressed(MenuMove::Down));

    // A bad stick reading (a driver's NaN) is taken as centred.
    stick(0, 0);
    frame();
    stick(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    frame();
    EXPECT_TRUE(only(MenuMove::Up));
}

TEST_F(MenuInputTest, TheStickAndTheDpadShareAMove) {
    Input::queuePadButton(PadButton::DpadRight, true);
    stick(1.0f, 0.0f);
    frame();
    EXPECT_TRUE(only(MenuMove::Right));
    stick(0.0f, 0.0f);  // the d-pad still holds it
    frame();
    stick(1.0f, 0.0f);  // and the stick again: the same hold
    frame();
    EXPECT_TRUE(only(NONE));
    Input::queuePadButton(PadButton::DpadRight, false);
    stick(0.0f, 0.0f);
    frame();
    Input::queuePadButton(PadButton::DpadRight, true);
    frame();
    EXPECT_TRUE(only(MenuMove::Right)) << "let go by both, then pushed again";
}

TEST_F(MenuInputTest, ARaceLeavesTheStickToTheSteering) {
    Controls::drive().setDriving(true);
    stick(-1.0f, 1.0f);
    frame();
    EXPECT_TRUE(only(NONE));
}

TEST_F(MenuInputTest, AScreenThatTakesAMoveLeavesNoneForLaterReaders) {
    // Esc and Start in a race: the overlay answers Back, and the race's pause action sees nothing.
    Controls::drive().setDriving(true);
    Input::queueKey(Key::Escape, true);
    Input::queuePadButton(PadButton::Start, true);
    frame();
    ASSERT_TRUE(menu().pressed(MenuMove::Back));
    ASSERT_TRUE(game::actionPressed(game::Action::Pause));
    menu().consume(MenuMove::Back);
    EXPECT_FALSE(menu().pressed(MenuMove::Back));
    EXPECT_FALSE(game::actionPressed(game::Action::Pause));
    EXPECT_TRUE(Input::getKey(Key::Escape)) << "still held";

    // Everything at once (the video's screen), for this frame only.
    Input::reset();
    Controls::reset();
    Input::queueKey(Key::Return, true);
    Input::queueKey(Key::Space, true);
    Input::queuePadButton(PadButton::A, true);
    stick(0.0f, 1.0f);
    frame();
    ASSERT_TRUE(menu().pressed(MenuMove::Confirm));
    ASSERT_TRUE(menu().pressed(MenuMove::Up));
    menu().consumeAll();
    EXPECT_TRUE(only(NONE));
    EXPECT_FALSE(game::actionPressed(game::Action::Flash));
    EXPECT_FALSE(Input::getPadButtonDown(PadButton::A));
    Input::queueKey(Key::Return, false);
    frame();
    Input::queueKey(Key::Return, true);
    frame();
    EXPECT_TRUE(menu().pressed(MenuMove::Confirm));
}

}  // namespace
