/*
 * Merges all open SDL controllers into one pad for Input. Button events pass through handle to
 * press, which counts the holders of each button, while poll reads sticks and triggers directly
 * from the open controllers. The controller list and the counts are shared state: open and close
 * change the list, and losing a controller also clears the counts.
 */
#include "engine/platform/SdlGamepads.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

namespace engine {

namespace {

// Count doubles as "no button" here; press drops it before using the value as an index.
PadButton padButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return PadButton::Count;  // the extra buttons of some pads (paddles, touchpad, misc)
    }
}

// SDL axes run from -32768 to 32767, so full right gives exactly 1 and full left falls a hair
// below -1. Triggers start at 0 and give 0 to 1.
float axis(SDL_GameController* gc, SDL_GameControllerAxis a) {
    return static_cast<float>(SDL_GameControllerGetAxis(gc, a)) / 32767.0f;
}

}  // namespace

// True means the event was a controller matter, even if it changed nothing. Axis motion events
// return false, as poll reads the positions itself.
bool SdlGamepads::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // In an added event "which" is a device index; in a removed event it is an instance
            // id. The two must not be swapped.
            open(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(e.cdevice.which);
            return true;
        case SDL_JOYDEVICEADDED:
            // Controllers with a mapping arrive again as CONTROLLERDEVICEADDED; only log the rest.
            if (!SDL_IsGameController(e.jdevice.which)) open(e.jdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            press(padButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        default:
            return false;
    }
}

void SdlGamepads::press(PadButton b, bool down) {
    if (b == PadButton::Count) return;
    // Counts how many pads hold the button. With two pads on A the count goes 1, 2, 1, 0, and
    // Input hears only the first press and the last release.
    int& n = holders_[static_cast<std::size_t>(b)];
    if (down) {
        // The n > 0 test in the branch below ignores a release that comes after releaseAll has
        // already zeroed the count.
        if (n++ == 0) Input::queuePadButton(b, true);
    } else if (n > 0 && --n == 0) {
        Input::queuePadButton(b, false);
    }
}

void SdlGamepads::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) {
        const char* name = SDL_JoystickNameForIndex(deviceIndex);
        spdlog::info(
            "sdl: joystick '{}' has no controller mapping; ignored (add one through "
            "SDL_GAMECONTROLLERCONFIG_FILE)",
            name ? name : "?");
        return;
    }
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        spdlog::warn("sdl: cannot open controller {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    // The device index can shift as devices come and go, so the controller is remembered by its
    // instance id, which stays the same while it is connected.
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    for (const Controller& c : controllers_)
        if (c.instanceId == id) {  // already open (an added event for a controller seen at start)
            // SDL counts opens of the same controller, so this gives back only the extra reference
            // and the first one stays valid.
            SDL_GameControllerClose(gc);
            return;
        }
    controllers_.push_back({gc, id});
    Input::setPadCount(connected());
    const char* name = SDL_GameControllerName(gc);
    spdlog::info("sdl: controller '{}' connected", name ? name : "?");
}

void SdlGamepads::close(int instanceId) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(),
                           [&](const Controller& c) { return c.instanceId == instanceId; });
    // An id that is not in the list changes nothing, so no buttons are released for it.
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->handle));
    controllers_.erase(it);
    Input::setPadCount(connected());
    spdlog::info("sdl: controller disconnected");
    // Whatever the lost pad held is let go: a button held on it would stay down for good.
    releaseAll();
}

// The counts don't record which pad holds a button, so this lets go of buttons on every pad,
// including those still connected.
void SdlGamepads::releaseAll() {
    for (std::size_t b = 0; b < holders_.size(); ++b)
        if (holders_[b] > 0) {
            // One release is enough for any count: two pads on A gave Input a single press.
            // Zeroing also makes the next press count as a first one.
            holders_[b] = 0;
            Input::queuePadButton(static_cast<PadButton>(b), false);
        }
    // Axes rest at 0 only until the next poll, which writes the real positions again.
    for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a) Input::setPadAxis(static_cast<PadAxis>(a), 0);
}

void SdlGamepads::closeAll() {
    for (Controller& c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c.handle));
    controllers_.clear();
    Input::setPadCount(0);
}

// Writes all six axes on each call, so with no controller open, or all at rest, Input gets zeros.
void SdlGamepads::poll() {
    float lx = 0, ly = 0, rx = 0, ry = 0, lt = 0, rt = 0;
    bool leftChosen = false, rightChosen = false;
    for (const Controller& c : controllers_) {
        auto* gc = static_cast<SDL_GameController*>(c.handle);
        // SDL's y grows downward; Input's up is positive.
        const float x = axis(gc, SDL_CONTROLLER_AXIS_LEFTX), y = -axis(gc, SDL_CONTROLLER_AXIS_LEFTY);
        // The first controller in the list whose stick is out of its rest zone supplies both x and
        // y, so two pads never mix into one direction. Drift inside the zone reads as exactly 0;
        // beyond it the value passes unscaled.
        if (!leftChosen && (std::abs(x) > STICK_REST || std::abs(y) > STICK_REST)) {
            lx = x;
            ly = y;
            leftChosen = true;
        }
        const float x2 = axis(gc, SDL_CONTROLLER_AXIS_RIGHTX), y2 = -axis(gc, SDL_CONTROLLER_AXIS_RIGHTY);
        // Chosen apart from the left stick, so the two sticks may come from different pads.
        if (!rightChosen && (std::abs(x2) > STICK_REST || std::abs(y2) > STICK_REST)) {
            rx = x2;
            ry = y2;
            rightChosen = true;
        }
        // The trigger pulled furthest wins: 0.2 on one pad and 0.7 on another give 0.7.
        lt = std::max(lt, axis(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        rt = std::max(rt, axis(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    }
    Input::setPadAxis(PadAxis::LeftX, lx);
    Input::setPadAxis(PadAxis::LeftY, ly);
    Input::setPadAxis(PadAxis::RightX, rx);
    Input::setPadAxis(PadAxis::RightY, ry);
    Input::setPadAxis(PadAxis::TriggerLeft, lt);
    Input::setPadAxis(PadAxis::TriggerRight, rt);
}

}  // namespace engine
