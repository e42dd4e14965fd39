/*
 * Plays a text file into SDL as though it were a controller, so its input takes the same path as a
 * real one's. open() attaches a virtual joystick; each poll() reads what was appended since the
 * last and passes every finished line to apply(), which sets one button or axis. The read position
 * and the unfinished line are carried between polls, so the writer may append in pieces of any
 * size.
 */
#include "engine/platform/VirtualPadFeed.h"

#include <SDL2/SDL.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <spdlog/spdlog.h>

namespace engine {

namespace {

constexpr std::array<std::pair<std::string_view, SDL_GameControllerButton>, 14> BUTTONS{{
    {"a", SDL_CONTROLLER_BUTTON_A},
    {"b", SDL_CONTROLLER_BUTTON_B},
    {"x", SDL_CONTROLLER_BUTTON_X},
    {"y", SDL_CONTROLLER_BUTTON_Y},
    {"back", SDL_CONTROLLER_BUTTON_BACK},
    {"start", SDL_CONTROLLER_BUTTON_START},
    {"leftshoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"rightshoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"leftstick", SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {"rightstick", SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
}};

constexpr std::array<std::pair<std::string_view, SDL_GameControllerAxis>, 6> AXES{{
    {"leftx", SDL_CONTROLLER_AXIS_LEFTX},
    {"lefty", SDL_CONTROLLER_AXIS_LEFTY},
    {"rightx", SDL_CONTROLLER_AXIS_RIGHTX},
    {"righty", SDL_CONTROLLER_AXIS_RIGHTY},
    {"lefttrigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {"righttrigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
}};

}  // namespace

bool VirtualPadFeed::open(const std::string& file) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // One raw axis and button per SDL controller value, so apply() can pass the enum values as raw
    // indices.
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "Nearmiss virtual pad";
    deviceIndex_ = SDL_JoystickAttachVirtualEx(&d);
    if (deviceIndex_ < 0) {
        spdlog::warn("input.virtualPad: no virtual controller: {}", SDL_GetError());
        return false;
    }
    joystick_ = SDL_JoystickOpen(deviceIndex_);
    if (!joystick_) {
        spdlog::warn("input.virtualPad: cannot open the virtual controller: {}", SDL_GetError());
        // The device is already attached; deviceIndex_ lets the destructor detach it.
        return false;
    }
    path_ = file;
    partial_.reserve(64);
    spdlog::info("input.virtualPad: a virtual controller reads {}", file);
    return true;
}

VirtualPadFeed::~VirtualPadFeed() {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (deviceIndex_ >= 0) SDL_JoystickDetachVirtual(deviceIndex_);
}

void VirtualPadFeed::poll() {
    if (!joystick_) return;
    // Reopened at each poll, so the file may appear late. It is append-only: offset_ never goes
    // back. Binary mode keeps it a plain byte count.
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) return;  // nothing written yet
    if (std::fseek(f, offset_, SEEK_SET) == 0) {
        char chunk[256];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            offset_ += static_cast<long>(n);
            for (std::size_t i = 0; i < n; ++i) {
                // If one poll ends in "a do", that waits in partial_ until a later one brings "wn"
                // and the newline, and "a down" is applied.
                if (chunk[i] != '\n') {
                    partial_.push_back(chunk[i]);
                    continue;
                }
                apply(partial_);
                partial_.clear();
            }
        }
    }
    std::fclose(f);
}

void VirtualPadFeed::apply(const std::string& line) {
    const auto space = line.find(' ');
    const std::string_view name = std::string_view(line).substr(0, space);
    const std::string_view state = space == std::string::npos ? "" : std::string_view(line).substr(space + 1);
    // A button name with any other state falls through both tables to the warning.
    for (const auto& [n, button] : BUTTONS)
        if (n == name && (state == "down" || state == "up")) {
            SDL_JoystickSetVirtualButton(joystick_, button, state == "down" ? SDL_PRESSED : SDL_RELEASED);
            return;
        }
    for (const auto& [n, axis] : AXES) {
        if (n != name || state.empty()) continue;
        const std::string text(state);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        const bool trigger =
            axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        // The whole text must be a number. The range test is negated so that "nan", which strtod()
        // accepts, fails too.
        if (end != text.c_str() + text.size() || !(v >= (trigger ? 0.0 : -1.0) && v <= 1.0)) break;
        // The virtual controller's raw axes run -32768..32767; SDL reads a trigger's whole range
        // as 0..1 (its rest is the raw minimum) and a stick's as -1..1 (y growing downward).
        const double raw = trigger ? v * 65535.0 - 32768.0 : v * 32767.0;
        // A trigger at 0 gives -32768, at 1 gives 32767 and at 0.5 gives -0.5, rounded to -1; a
        // stick at -1 gives -32767. All fit a Sint16.
        SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(std::lround(raw)));
        return;
    }
    spdlog::warn("input.virtualPad: '{}' is not BUTTON down|up nor AXIS VALUE; skipped", line);
}

}  // namespace engine
