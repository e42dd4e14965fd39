// The keyboard and a gamepad drive the car in every steering mode the options offer (tilt, touch
// buttons, wheel) and with either acceleration (manual, automatic): steering both ways, gas and
// brake, each through the engine's device input only (keys, pad buttons, sticks and triggers), as
// the window's backend reports them. No finger is ever faked for them.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/RenderComponents.h"
#include "game/input/Controls.h"
#include "game/race/HUDManager.h"
#include "scenario/RaceFixture.h"

namespace {

using engine::Input;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;
using GSM = game::GameStateManager;
using CM = game::ControllerMode;
using AM = game::AccelerationMode;

// One way of driving: what steering right (1), left (-1) or straight (0), and holding the pedals,
// mean for the device.
struct Device {
    const char* name;
    std::function<void(int)> steer;
    std::function<void(bool)> gas, brake;
};

const Device KEYBOARD{"keyboard",
                      [](int dir) {
                          Input::queueKey(Key::Right, dir > 0);
                          Input::queueKey(Key::Left, dir < 0);
                      },
                      [](bool on) { Input::queueKey(Key::Up, on); },
                      [](bool on) { Input::queueKey(Key::Down, on); }};

const Device GAMEPAD{"gamepad", [](int dir) { Input::setPadAxis(PadAxis::LeftX, static_cast<float>(dir)); },
                     [](bool on) { Input::setPadAxis(PadAxis::TriggerRight, on ? 1.0f : 0.0f); },
                     [](bool on) { Input::queuePadButton(PadButton::X, on); }};

class KeysAndPadDrive : public RaceFixture {
  protected:
    void TearDown() override {
        RaceFixture::TearDown();
        Input::reset();
    }
    game::HUDManager* hud() { return game->engine().find("HUDManager")->getComponent<game::HUDManager>(); }
    void untilRunning() {
        for (int i = 0; i < 600 && GSM::gameState != game::GameState::RUNNING; ++i) frames(1);
        ASSERT_EQ(GSM::gameState, game::GameState::RUNNING);
    }
    // Runs s seconds, checking that no frame of them holds a finger.
    void drive(double s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) {
            frames(1);
            ASSERT_EQ(Input::touchCount(), 0) << "a device pressed a finger";
        }
    }
};

TEST_F(KeysAndPadDrive, EverySteeringAndAccelerationModeByKeyboardAndGamepad) {
    for (const Device* device : {&KEYBOARD, &GAMEPAD}) {
        for (CM mode : {CM::ANALOG, CM::DIGITAL, CM::WHEEL}) {
            for (AM acc : {AM::MANUAL, AM::AUTO}) {
                SCOPED_TRACE(std::string(device->name) + ", " + std::string(game::toString(mode)) + ", " +
                             std::string(game::toString(acc)));
                startRace(0, "JAPAN", false, true);
                untilRunning();
                hud()->SwitchSteeringPanelTo(mode, acc);
                frames(2);
                ASSERT_EQ(GSM::controllerMode, mode);
                ASSERT_TRUE(game::Controls::drive().driving());

                // Steering: right to full lock, then left to full lock (the ramp passes the centre on
                // its way), then straight again.
                const float x0 = car()->getPosX();
                device->steer(1);
                drive(0.4);
                EXPECT_GT(car()->getHorizontal(), 0.95f);
                const float x1 = car()->getPosX();
                EXPECT_GT(x1, x0 + 2) << "steered right";
                device->steer(-1);
                drive(1.0);
                EXPECT_LT(car()->getHorizontal(), -0.95f);
                EXPECT_LT(car()->getPosX(), x1 - 2) << "steered left";
                device->steer(0);
                drive(0.5);
                EXPECT_NEAR(car()->getHorizontal(), 0.0f, 0.05f) << "straight once let go";

                // The pedals. Manual gas waits for the pedal; automatic gas goes on its own.
                const float s0 = car()->getSpeed();
                if (acc == AM::MANUAL) {
                    drive(0.5);
                    EXPECT_LE(car()->getSpeed(), s0) << "no gas, no speed";
                    device->gas(true);
                    drive(1.5);
                    EXPECT_GT(car()->getSpeed(), s0 + 10) << "the gas";
                    device->gas(false);
                } else {
                    drive(1.5);
                    EXPECT_GT(car()->getSpeed(), s0 + 10) << "automatic gas";
                }
                const float s1 = car()->getSpeed();
                const int brakes = GSM::timesBrakePressed;
                device->brake(true);
                drive(0.5);
                EXPECT_LT(car()->getSpeed(), s1 - 10) << "the brake";
                EXPECT_EQ(GSM::timesBrakePressed, brakes + 1) << "one press of the brake";
                device->brake(false);
                drive(0.2);
            }
        }
    }
}

TEST_F(KeysAndPadDrive, InTiltTheKeysAddToTheDevicesTilt) {
    startRace(0, "JAPAN", false, true);
    untilRunning();
    ASSERT_EQ(GSM::controllerMode, CM::ANALOG);
    // Tilted half way to the left, the right key held: half the lock to the right.
    Input::setAcceleration({-0.5f / car()->sensH, 0.0f, -1.0f});
    Input::queueKey(Key::Right, true);
    frames(30);
    EXPECT_NEAR(car()->getHorizontal(), 0.5f, 1e-4f);
    Input::queueKey(Key::Right, false);
    frames(30);
    EXPECT_NEAR(car()->getHorizontal(), -0.5f, 1e-4f) << "the tilt alone";
}

TEST_F(KeysAndPadDrive, TheFlashAndThePauseFromEitherDevice) {
    struct Case {
        const char* what;
        Key key;
        PadButton button;
    } cases[] = {{"Space", Key::Space, PadButton::Count}, {"pad Y", Key::Unknown, PadButton::Y}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startRace(0, "JAPAN", false, true);
        untilRunning();
        ASSERT_NE(car()->spotLight, nullptr);
        EXPECT_FALSE(car()->spotLight->enabled());
        Input::queueKey(c.key, true);
        Input::queuePadButton(c.button, true);
        frames(2);
        EXPECT_TRUE(car()->spotLight->enabled()) << "the headlights flash";
        Input::queueKey(c.key, false);
        Input::queuePadButton(c.button, false);
        frames(2);
        EXPECT_FALSE(car()->spotLight->enabled());
    }
    // Start pauses the race, as Esc does.
    Input::queuePadButton(PadButton::Start, true);
    frames(1);
    Input::queuePadButton(PadButton::Start, false);
    frames(30);
    EXPECT_EQ(hud()->curMenu, 0) << "the pause screen";
    EXPECT_FALSE(game::Controls::drive().driving());
}

}  // namespace
