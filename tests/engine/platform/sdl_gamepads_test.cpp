// Game controllers through SDL itself, with virtual joysticks standing in for the hardware: one
// plugged in is opened, its buttons and stick move the menus' focus or drive the car by the
// scene, one without a mapping is ignored with a log line, and one pulled out lets go of all.

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "engine/input/Input.h"
#include "engine/platform/DesktopControls.h"
#include "engine/platform/SdlGamepads.h"
#include "engine/platform/VirtualPadFeed.h"
#include "support/TempDir.h"

namespace {

using engine::DesktopControls;
using engine::Input;
using engine::Key;

class SdlGamepadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::reset();
        if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no SDL controllers: " << SDL_GetError();
        log = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(32);
        spdlog::default_logger()->sinks().push_back(log);
    }
    void TearDown() override {
        pads.closeAll();
        if (log) {
            auto& sinks = spdlog::default_logger()->sinks();
            sinks.erase(std::remove(sinks.begin(), sinks.end(), log), sinks.end());
        }
        SDL_Quit();
        Input::reset();
    }

    // A virtual controller (with SDL's standard mapping) or a bare joystick (with none).
    int attach(bool mapped, const char* name) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = mapped ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        d.naxes = mapped ? SDL_CONTROLLER_AXIS_MAX : 2;
        d.nbuttons = mapped ? SDL_CONTROLLER_BUTTON_MAX : 3;
        d.name = name;
        return SDL_JoystickAttachVirtualEx(&d);
    }
    SDL_Joystick* joystick(int deviceIndex) {
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
    }
    // One frame as the SDL backend runs it: events, the polled state, the aids, the engine's input.
    void frame() {
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.handle(e);
        pads.poll();
        controls.step(1.0f / 60.0f, 1280, 720);
        Input::beginFrame();
    }
    bool logged(const std::string& text) const {
        for (const std::string& line : log->last_formatted())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    bool gasFinger() const { return Input::isTouchDown(DesktopControls::GAS_FINGER); }

    DesktopControls controls;
    engine::SdlGamepads pads{controls};
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> log;
};

TEST_F(SdlGamepadsTest, APluggedInPadWorksTheMenusThenTheRace) {
    const int index = attach(true, "test pad");
    ASSERT_GE(index, 0) << SDL_GetError();
    frame();
    ASSERT_EQ(pads.connected(), 1);
    EXPECT_TRUE(logged("controller 'test pad' connected"));
    SDL_Joystick* js = joystick(index);
    ASSERT_NE(js, nullptr);

    // The menu: A presses the focused button, the stick pulled down moves the focus down.
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::Return));
    EXPECT_FALSE(gasFinger()) << "no pedal outside a race";
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // SDL's y grows downward
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Return));
    EXPECT_TRUE(Input::getKeyDown(Key::Down));
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_B, 1);
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Down));
    EXPECT_TRUE(Input::backPressed()) << "B is the Back key";
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_B, 0);
    frame();

    // The race: A is the gas pedal, Start pauses.
    controls.setDriving(true);
    pads.setDriving(true);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
    frame();
    EXPECT_TRUE(gasFinger());
    EXPECT_FALSE(Input::getKeyDown(Key::Return));
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_START, 1);
    frame();
    EXPECT_TRUE(Input::backPressed());

    // Pulled out mid-race, gas and Start held: the pedal lifts and the key is let go.
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    frame();
    frame();
    EXPECT_EQ(pads.connected(), 0);
    EXPECT_TRUE(logged("controller disconnected"));
    EXPECT_FALSE(gasFinger());
    EXPECT_FALSE(Input::getKey(Key::Escape));
}

TEST_F(SdlGamepadsTest, AJoystickWithoutAMappingIsIgnoredWithALogLine) {
    const int index = attach(false, "odd stick");
    ASSERT_GE(index, 0) << SDL_GetError();
    frame();
    EXPECT_EQ(pads.connected(), 0);
    EXPECT_TRUE(logged("joystick 'odd stick' has no controller mapping; ignored"));
    SDL_Joystick* js = SDL_JoystickOpen(index);  // pressed anyway: nothing reaches the game
    ASSERT_NE(js, nullptr);
    SDL_JoystickSetVirtualButton(js, 0, 1);
    SDL_JoystickSetVirtualAxis(js, 1, 32767);
    frame();
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) EXPECT_FALSE(Input::getKey(static_cast<Key>(k)));
    SDL_JoystickClose(js);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(SdlGamepadsTest, AVirtualPadFedFromAFilePressesButtonsAsAPluggedInOneDoes) {
    nmtest::TempDir dir;
    const std::string file = (dir.path() / "pad.txt").string();
    engine::VirtualPadFeed feed;
    ASSERT_TRUE(feed.open(file));
    feed.poll();  // nothing written yet: nothing happens
    frame();
    ASSERT_EQ(pads.connected(), 1) << "SDL reports it as a controller";

    std::ofstream out(file);
    // A line is taken only once it is whole; a bad one is logged and skipped.
    out << "b do" << std::flush;
    feed.poll();
    frame();
    EXPECT_FALSE(Input::backPressed());
    out << "wn\njump now\n" << std::flush;
    feed.poll();
    frame();
    EXPECT_TRUE(Input::backPressed()) << "B is the Back key";
    EXPECT_TRUE(logged("'jump now' is not BUTTON down|up"));
    out << "b up\na down\n" << std::flush;
    feed.poll();
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));
    EXPECT_TRUE(Input::getKeyDown(Key::Return)) << "A in the menus";
}

}  // namespace
