#pragma once
// Input state as components read it: touches with phases, device acceleration, keys and game
// controller buttons with went-down/went-up-this-frame, the controllers' sticks and triggers, and
// the Back key (Escape). Backends queue events between frames; the engine applies them at the
// start of the next frame, so a script's "touch" is seen as a touch that began in the frame that
// follows. The engine reports devices only: what a key or a stick means is the game's to decide.
// Fixed-size storage: reading input never allocates.

#include <array>
#include <cstdint>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};  // pixels, origin bottom-left
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

enum class Key : std::uint8_t {
    Unknown = 0,
    Escape,
    Space,
    Up,
    Down,
    Left,
    Right,
    Return,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Tab,
    Backspace,
    Delete,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    Comma,
    Period,
    Slash,
    Semicolon,
    Apostrophe,
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Backslash,
    Count
};

// "escape", "space", "up", "f9", "p", "0", "lshift" ... ; Key::Unknown for anything else.
Key keyFromName(std::string_view name);
std::string_view keyName(Key key);

// A game controller's buttons by their place on a standard pad, as SDL names them: A is the lowest
// of the four face buttons, B the right one, X the left one, Y the top one.
enum class PadButton : std::uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

// Sticks read -1..1 with right and up positive; triggers read 0 (at rest) .. 1 (fully pulled).
enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

// "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
// "rightshoulder", "up", "down", "left", "right"; PadButton::Count for anything else.
PadButton padButtonFromName(std::string_view name);
std::string_view padButtonName(PadButton button);

class Input {
  public:
    static constexpr int MAX_TOUCHES = 10;

    static int touchCount() { return s_touchCount; }
    static const Touch& getTouch(int i) { return s_touches[static_cast<std::size_t>(i)]; }
    // Device acceleration in g; (0, 0, -1) lying flat.
    static glm::vec3 acceleration() { return s_acceleration; }
    static bool getKey(Key k) { return s_held[idx(k)]; }
    static bool getKeyDown(Key k) { return s_down[idx(k)]; }
    static bool getKeyUp(Key k) { return s_up[idx(k)]; }
    // The Back key (Escape on the desktop) went down this frame.
    static bool backPressed() { return getKeyDown(Key::Escape); }
    // A screen that has answered this frame's press of a key takes it: readers later in the frame
    // see no press (the key stays held). For overlays above the game's own screens (the consent
    // form, the video), whose keys are their own.
    static void consumeKeyDown(Key k) { s_down[idx(k)] = false; }

    // Game controllers, every connected one merged: a button is held while any pad holds it.
    static bool getPadButton(PadButton b) { return s_padHeld[pidx(b)]; }
    static bool getPadButtonDown(PadButton b) { return s_padDown[pidx(b)]; }
    static bool getPadButtonUp(PadButton b) { return s_padUp[pidx(b)]; }
    static void consumePadButtonDown(PadButton b) { s_padDown[pidx(b)] = false; }
    static float padAxis(PadAxis a) { return s_padAxes[static_cast<std::size_t>(a)]; }
    // Controllers connected now (0 on a machine without one, and headless unless a test says so).
    static int padCount() { return s_padCount; }

    // --- for backends and the script runner: queued, applied at the start of the next frame ---
    static void queueTouch(int fingerId, float x, float y);
    static void queueRelease(int fingerId);
    static void queueKey(Key k, bool down);
    static void queuePadButton(PadButton b, bool down);
    // Set directly by the backend every frame (polled, as the acceleration is): clamped to the
    // axis's range; a reading that is not a number is taken as the axis at rest.
    static void setPadAxis(PadAxis a, float value);
    static void setPadCount(int n) { s_padCount = n; }
    static void setAcceleration(const glm::vec3& g) { s_acceleration = g; }
    static bool isTouchDown(int fingerId);
    // Where a mouse pointer hovers (pixels, origin bottom-left), pressed or not; set directly by
    // the backend. Machines without a mouse, and a pointer outside the window, report none.
    static void setPointer(bool inside, glm::vec2 px = glm::vec2(0.0f)) {
        s_pointerInside = inside;
        s_pointer = px;
    }
    static bool pointerInside() { return s_pointerInside; }
    static glm::vec2 pointerPosition() { return s_pointer; }

    // Engine: ages last frame's phases and applies the queue.
    static void beginFrame();
    static void reset();

  private:
    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    static std::size_t pidx(PadButton b) { return static_cast<std::size_t>(b); }
    struct Event {
        enum class Type : std::uint8_t { Touch, Release, KeyDown, KeyUp, PadDown, PadUp } type;
        int finger;
        float x, y;
        Key key;
        PadButton pad;
    };
    static inline std::array<Touch, MAX_TOUCHES> s_touches{};
    static inline int s_touchCount = 0;
    static inline glm::vec3 s_acceleration{0.0f, 0.0f, -1.0f};
    static inline glm::vec2 s_pointer{0.0f};
    static inline bool s_pointerInside = false;
    static inline std::array<bool, static_cast<std::size_t>(Key::Count)> s_held{}, s_down{}, s_up{};
    static inline std::array<bool, static_cast<std::size_t>(PadButton::Count)> s_padHeld{}, s_padDown{},
        s_padUp{};
    static inline std::array<float, static_cast<std::size_t>(PadAxis::Count)> s_padAxes{};
    static inline int s_padCount = 0;
    static inline std::array<Event, 128> s_queue{};
    static inline int s_queued = 0;
};

}  // namespace engine
