#pragma once
// The SDL backend's game controllers: opened as they are plugged in (a joystick that SDL has no
// controller mapping for is logged and ignored), their buttons reported to Input as they go down
// and up, and every frame their sticks and triggers read into Input's axes. Several controllers
// are merged into one: a button is held while any holds it, the sticks are those of the first
// controller whose stick is off centre, a trigger reads the furthest pulled. Needs only SDL's game
// controller subsystem, not a window, so tests drive it with virtual joysticks.

#include <array>
#include <vector>

#include "engine/input/Input.h"

union SDL_Event;

namespace engine {

class SdlGamepads {
  public:
    // Stick travel within which a stick counts as at rest when choosing whose sticks are read.
    static constexpr float STICK_REST = 0.15f;

    SdlGamepads() = default;
    ~SdlGamepads() { closeAll(); }
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Takes a controller or joystick event (plugged, unplugged, a button); false for any other.
    bool handle(const SDL_Event& e);
    // Once a frame: the sticks and triggers into Input's axes.
    void poll();
    // Everything held is let go (the window lost the focus, a controller was unplugged).
    void releaseAll();
    // Closes every controller; before SDL shuts down.
    void closeAll();

    int connected() const { return static_cast<int>(controllers_.size()); }

  private:
    void open(int deviceIndex);
    void close(int instanceId);
    void press(PadButton b, bool down);

    struct Controller {
        void* handle = nullptr;  // SDL_GameController*
        int instanceId = -1;
    };
    std::vector<Controller> controllers_;
    // Per button, how many controllers hold it: a button goes up once the last one lets go.
    std::array<int, static_cast<std::size_t>(PadButton::Count)> holders_{};
};

}  // namespace engine
