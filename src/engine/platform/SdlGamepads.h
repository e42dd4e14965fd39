#pragma once
// The SDL backend's game controllers: opened as they are plugged in (a joystick that SDL has no
// controller mapping for is logged and ignored), their buttons and left stick given their keys
// (GamepadInput: the menus' arrows, Return and Back; a race's pause and lights), and every frame
// their sticks, triggers and pedal buttons read into the driving aids (DesktopControls). Needs
// only SDL's game controller subsystem, not a window, so tests drive it with virtual joysticks.

#include <vector>

#include "engine/platform/GamepadInput.h"

union SDL_Event;

namespace engine {

class DesktopControls;

class SdlGamepads {
  public:
    explicit SdlGamepads(DesktopControls& controls) : controls_(controls) {}
    ~SdlGamepads() { closeAll(); }
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Takes a controller or joystick event (plugged, unplugged, a button); false for any other.
    bool handle(const SDL_Event& e);
    // Once a frame: the held sticks, triggers and buttons into the driving aids and the menus.
    void poll();
    // A race is on (or not): the pad's buttons change their meaning.
    void setDriving(bool on) { pad_.setDriving(on); }
    // The window lost the focus: whatever the pads held is let go.
    void releaseAll();
    // Closes every controller; before SDL shuts down.
    void closeAll();

    int connected() const { return static_cast<int>(controllers_.size()); }

  private:
    void open(int deviceIndex);
    void close(int instanceId);

    struct Controller {
        void* handle = nullptr;  // SDL_GameController*
        int instanceId = -1;
    };
    std::vector<Controller> controllers_;
    DesktopControls& controls_;
    GamepadInput pad_;
};

}  // namespace engine
