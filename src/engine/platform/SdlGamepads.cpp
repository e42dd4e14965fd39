#include "engine/platform/SdlGamepads.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include "engine/platform/DesktopControls.h"

namespace engine {

namespace {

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
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return PadButton::Other;
    }
}

}  // namespace

bool SdlGamepads::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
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
            pad_.button(padButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        default:
            return false;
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
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    for (const Controller& c : controllers_)
        if (c.instanceId == id) {  // already open (an added event for a controller seen at start)
            SDL_GameControllerClose(gc);
            return;
        }
    controllers_.push_back({gc, id});
    const char* name = SDL_GameControllerName(gc);
    spdlog::info("sdl: controller '{}' connected", name ? name : "?");
}

void SdlGamepads::close(int instanceId) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(),
                           [&](const Controller& c) { return c.instanceId == instanceId; });
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->handle));
    controllers_.erase(it);
    spdlog::info("sdl: controller disconnected");
    // Whatever the lost pad held is let go, or the car would brake forever.
    releaseAll();
}

void SdlGamepads::releaseAll() {
    controls_.setStickX(0);
    controls_.setTriggers(0, 0);
    controls_.setGasButton(false);
    controls_.setBrakeButton(false);
    controls_.setPadLeft(false);
    controls_.setPadRight(false);
    pad_.releaseAll();
}

void SdlGamepads::closeAll() {
    for (Controller& c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c.handle));
    controllers_.clear();
}

void SdlGamepads::poll() {
    // The first controller with its stick off centre steers (and moves the menus' focus);
    // triggers and buttons of any count.
    float stick = 0, stickY = 0, lt = 0, rt = 0;
    bool gas = false, brake = false, left = false, right = false;
    for (const Controller& c : controllers_) {
        auto* gc = static_cast<SDL_GameController*>(c.handle);
        const float x = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
        const float y = -SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;  // up +
        if (stick == 0 && stickY == 0 &&
            (std::abs(x) > DesktopControls::STICK_DEADZONE ||
             std::abs(y) > DesktopControls::STICK_DEADZONE)) {
            stick = x;
            stickY = y;
        }
        lt = std::max(lt, SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT) / 32767.0f);
        rt = std::max(rt, SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) / 32767.0f);
        gas |= SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_A) != 0;
        brake |= SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_X) != 0;
        left |= SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
        right |= SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
    }
    controls_.setStickX(stick);
    pad_.stick(stick, stickY);
    controls_.setTriggers(lt, rt);
    controls_.setGasButton(gas);
    controls_.setBrakeButton(brake);
    controls_.setPadLeft(left);
    controls_.setPadRight(right);
}

}  // namespace engine
