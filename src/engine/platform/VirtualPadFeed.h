#pragma once
// A virtual game controller driven by lines appended to a file, for window tests that play with
// a gamepad where the machine has none (setting input.virtualPad=FILE). The controller is SDL's
// own virtual one with the standard mapping, so its buttons travel the whole way a real pad's do:
// SDL's controller events, SdlGamepads, Input. A line is "BUTTON down" or "BUTTON up", BUTTON one
// of a, b, x, y, back, start, leftshoulder, rightshoulder, leftstick, rightstick, up, down, left,
// right; or "AXIS VALUE", AXIS one of leftx, lefty, rightx, righty (VALUE -1..1, as SDL reads a
// stick: its y grows downward) or lefttrigger, righttrigger (VALUE 0..1). Other lines are logged
// and skipped.

#include <cstdio>
#include <string>

struct _SDL_Joystick;

namespace engine {

class VirtualPadFeed {
  public:
    // Attaches the controller; false (logged) when SDL cannot make one.
    bool open(const std::string& file);
    ~VirtualPadFeed();
    // Once a frame, before SDL's events are read: applies the lines written since the last call.
    void poll();

  private:
    void apply(const std::string& line);

    std::string path_;
    long offset_ = 0;
    std::string partial_;  // a line whose end has not been written yet
    int deviceIndex_ = -1;
    _SDL_Joystick* joystick_ = nullptr;
};

}  // namespace engine
