// Game controllers through SDL itself, with virtual joysticks standing in for the hardware: one
// plugged in is opened and its buttons, sticks and triggers reach Input as they are (what they
// mean is the game's: tests/game/input), one without a mapping is ignored with a log line, and one
// pulled out lets go of all.

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "engine/input/Input.h"
#include "engine/platform/SdlGamepads.h"
#include "engine/platform/VirtualPadFeed.h"
#include "support/TempDir.h"

namespace {

using engine::Input;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;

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
    // One frame as the SDL backend runs it: events, the polled state, the engine's input.
    void frame() {
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.handle(e);
        pads.poll();
        Input::beginFrame();
    }
    static bool nothingHeld() {
        for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
            if (Input::getPadButton(static_cast<PadButton>(b))) return false;
        for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a)
            if (Input::padAxis(static_cast<PadAxis>(a)) != 0.0f) return false;
        return true;
    }
    bool logged(const std::string& text) const {
        for (const std::string& line : log->last_formatted())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    engine::SdlGamepads pads;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> log;
};

TEST_F(SdlGamepadsTest, APluggedInPadReportsItsButtonsSticksAndTriggers) {
    const int index = attach(true, "test pad");
    ASSERT_GE(index, 0) << SDL_GetError();
    frame();
    ASSERT_EQ(pads.connected(), 1);
    EXPECT_EQ(Input::padCount(), 1);
    EXPECT_TRUE(logged("controller 'test pad' connected"));
    SDL_Joystick* js = joystick(index);
    ASSERT_NE(js, nullptr);

    // Buttons go down and up as pressed; no key is pressed for them.
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
    frame();
    EXPECT_TRUE(Input::getPadButtonDown(PadButton::A));
    EXPECT_FALSE(Input::getKeyDown(Key::Return));
    frame();
    EXPECT_TRUE(Input::getPadButton(PadButton::A));
    EXPECT_FALSE(Input::getPadButtonDown(PadButton::A)) << "held, not pressed again";
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    frame();
    EXPECT_TRUE(Input::getPadButtonUp(PadButton::A));
    EXPECT_TRUE(Input::getPadButtonDown(PadButton::RightShoulder));

    // The stick with up and right positive (SDL's y grows downward), the triggers 0..1.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, -16384);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    frame();
    EXPECT_FLOAT_EQ(Input::padAxis(PadAxis::LeftY), -1.0f);
    EXPECT_NEAR(Input::padAxis(PadAxis::LeftX), -0.5f, 1e-3);
    EXPECT_NEAR(Input::padAxis(PadAxis::TriggerRight), 1.0f, 1e-3);
    EXPECT_FLOAT_EQ(Input::padAxis(PadAxis::TriggerLeft), 0.0f);
    // A stick resting a little off centre reads as at rest.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 3000);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, 0);
    frame();
    EXPECT_FLOAT_EQ(Input::padAxis(PadAxis::LeftY), 0.0f);

    // Pulled out with buttons and a trigger held: everything is let go.
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_START, 1);
    frame();
    ASSERT_TRUE(Input::getPadButton(PadButton::Start));
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    frame();
    frame();
    EXPECT_EQ(pads.connected(), 0);
    EXPECT_EQ(Input::padCount(), 0);
    EXPECT_TRUE(logged("controller disconnected"));
    EXPECT_TRUE(nothingHeld());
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
    EXPECT_TRUE(nothingHeld());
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
    EXPECT_FALSE(Input::getPadButton(PadButton::B));
    out << "wn\njump now\nleftx 2\n" << std::flush;
    feed.poll();
    frame();
    EXPECT_TRUE(Input::getPadButtonDown(PadButton::B));
    EXPECT_TRUE(logged("'jump now' is not BUTTON down|up"));
    EXPECT_TRUE(logged("'leftx 2' is not BUTTON down|up")) << "an axis beyond its range";
    out << "b up\na down\nleftx -1\nlefttrigger 1\n" << std::flush;
    feed.poll();
    frame();
    EXPECT_TRUE(Input::getPadButtonUp(PadButton::B));
    EXPECT_TRUE(Input::getPadButtonDown(PadButton::A));
    EXPECT_FLOAT_EQ(Input::padAxis(PadAxis::LeftX), -1.0f);
    EXPECT_NEAR(Input::padAxis(PadAxis::TriggerLeft), 1.0f, 1e-3);
    out << "lefttrigger 0\n" << std::flush;
    feed.poll();
    frame();
    EXPECT_FLOAT_EQ(Input::padAxis(PadAxis::TriggerLeft), 0.0f) << "a trigger at rest reads 0";
}

}  // namespace
