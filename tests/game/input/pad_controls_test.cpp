// A game controller from end to end: a virtual SDL controller, read by the engine's backend
// (SdlGamepads), and what the game makes of it: menu moves in the menus, the car's pedals and the
// pause in a race, and nothing held once it is pulled out.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/SdlGamepads.h"
#include "game/input/Controls.h"

namespace {

using engine::Input;
using game::Action;
using game::Controls;
using game::MenuMove;

class PadControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::reset();
        Controls::reset();
        if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no SDL controllers: " << SDL_GetError();
    }
    void TearDown() override {
        pads.closeAll();
        SDL_Quit();
        Input::reset();
        Controls::reset();
    }
    // One frame as the game runs it: SDL's events and state, the engine's input, the controls.
    void frame() {
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.handle(e);
        pads.poll();
        Input::beginFrame();
        Controls::step(1.0 / 60.0);
    }
    engine::SdlGamepads pads;
};

TEST_F(PadControlsTest, APluggedInPadWorksTheMenusThenTheRace) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(index, 0) << SDL_GetError();
    frame();
    SDL_Joystick* js = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(js, nullptr);
    const game::MenuInput& menu = Controls::menu();
    const game::DriveInput& drive = Controls::drive();

    // The menu: A presses the focused button, the stick pulled down moves the focus down, B is Back.
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
    frame();
    EXPECT_TRUE(menu.pressed(MenuMove::Confirm));
    EXPECT_FALSE(drive.gas()) << "no pedal outside a race";
    EXPECT_TRUE(Controls::gamepadLastUsed());
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // SDL's y grows downward
    frame();
    EXPECT_TRUE(menu.pressed(MenuMove::Down));
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_B, 1);
    frame();
    EXPECT_TRUE(menu.pressed(MenuMove::Back)) << "B is the Back key";
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_B, 0);
    frame();

    // The race: A is the gas pedal, the right trigger too, the stick steers, Start pauses.
    Controls::drive().setDriving(true);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    frame();
    EXPECT_TRUE(drive.gas());
    EXPECT_FALSE(menu.pressed(MenuMove::Confirm));
    EXPECT_GT(drive.steer(), 0.0f);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    frame();
    EXPECT_FALSE(drive.gas());
    EXPECT_TRUE(drive.brake()) << "the left trigger";
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_START, 1);
    frame();
    EXPECT_TRUE(game::actionPressed(Action::Pause));
    EXPECT_TRUE(menu.pressed(MenuMove::Back)) << "Start is the race's Back key";

    // Pulled out mid-race, the brake, the stick and Start held: the car is let go.
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    frame();
    frame();
    EXPECT_FALSE(drive.brake());
    EXPECT_FALSE(game::actionHeld(Action::Pause));
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FLOAT_EQ(drive.steer(), 0.0f);
}

}  // namespace
