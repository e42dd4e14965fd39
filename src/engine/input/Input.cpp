/*
 * Collects device events in a fixed queue and turns them into per-frame state: a touch list with
 * phases, held flags, and press and release flags that last one frame. The queue functions only
 * append; beginFrame first ages the old state, then replays the events in arrival order and
 * empties the queue. Controller axes bypass the queue and show at once. Name tables indexed by
 * enumerator value translate keys and buttons to text and back.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

namespace engine {

namespace {
// Every key's name, in the order of the enumeration (scripts and saved texts use these).
constexpr std::string_view kNames[] = {
    "unknown",  "escape",   "space",    "up",        "down",   "left",      "right",      "return", "f1",
    "f2",       "f3",       "f4",       "f5",        "f6",     "f7",        "f8",         "f9",     "f10",
    "f11",      "f12",      "a",        "b",         "c",      "d",         "e",          "f",      "g",
    "h",        "i",        "j",        "k",         "l",      "m",         "n",          "o",      "p",
    "q",        "r",        "s",        "t",         "u",      "v",         "w",          "x",      "y",
    "z",        "0",        "1",        "2",         "3",      "4",         "5",          "6",      "7",
    "8",        "9",        "tab",      "backspace", "delete", "lshift",    "rshift",     "lctrl",  "rctrl",
    "lalt",     "ralt",     "comma",    "period",    "slash",  "semicolon", "apostrophe", "minus",  "equals",
    "lbracket", "rbracket", "backslash"};
// Checks the count only: a name in the wrong place still compiles and maps to the wrong key, so a
// new name goes at its enumerator's own position.
static_assert(std::size(kNames) == static_cast<std::size_t>(Key::Count), "a name for every key");

constexpr std::string_view kPadNames[] = {"a",
                                          "b",
                                          "x",
                                          "y",
                                          "back",
                                          "guide",
                                          "start",
                                          "leftstick",
                                          "rightstick",
                                          "leftshoulder",
                                          "rightshoulder",
                                          "up",
                                          "down",
                                          "left",
                                          "right"};
static_assert(std::size(kPadNames) == static_cast<std::size_t>(PadButton::Count), "a name for every button");
}  // namespace

// Exact, case-sensitive search. It starts at 1 because the text "unknown" ends in the same result
// as a miss.
Key keyFromName(std::string_view name) {
    for (std::size_t i = 1; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    return Key::Unknown;
}

// A value past the table, Key::Count included, reads as "unknown" instead of indexing out of
// bounds.
std::string_view keyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    return i < std::size(kNames) ? kNames[i] : kNames[0];
}

// Starts at 0, unlike the keys, since the first button is a real one; Count stands for a miss, and
// queuePadButton ignores it.
PadButton padButtonFromName(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kPadNames); ++i)
        if (kPadNames[i] == name) return static_cast<PadButton>(i);
    return PadButton::Count;
}

std::string_view padButtonName(PadButton button) {
    const auto i = static_cast<std::size_t>(button);
    return i < std::size(kPadNames) ? kPadNames[i] : "unknown";
}

void Input::queueTouch(int fingerId, float x, float y) {
    // A full queue keeps its earlier events and drops the new one, as the other queue functions
    // do.
    if (s_queued >= static_cast<int>(s_queue.size())) {
        spdlog::warn("input: event queue full; touch dropped");
        return;
    }
    s_queue[static_cast<std::size_t>(s_queued++)] = {Event::Type::Touch, fingerId,        x, y,
                                                     Key::Unknown,       PadButton::Count};
}

void Input::queueRelease(int fingerId) {
    if (s_queued >= static_cast<int>(s_queue.size())) {
        spdlog::warn("input: event queue full; release dropped");
        return;
    }
    s_queue[static_cast<std::size_t>(s_queued++)] = {Event::Type::Release, fingerId,        0, 0,
                                                     Key::Unknown,         PadButton::Count};
}

void Input::queueKey(Key k, bool down) {
    if (k == Key::Unknown) return;
    if (s_queued >= static_cast<int>(s_queue.size())) {
        spdlog::warn("input: event queue full; key dropped");
        return;
    }
    s_queue[static_cast<std::size_t>(s_queued++)] = {
        down ? Event::Type::KeyDown : Event::Type::KeyUp, 0, 0, 0, k, PadButton::Count};
}

void Input::queuePadButton(PadButton b, bool down) {
    // Count is not a button: its index would lie one past the end of the button arrays when
    // beginFrame applies the event.
    if (b >= PadButton::Count) return;
    if (s_queued >= static_cast<int>(s_queue.size())) {
        spdlog::warn("input: event queue full; controller button dropped");
        return;
    }
    s_queue[static_cast<std::size_t>(s_queued++)] = {
        down ? Event::Type::PadDown : Event::Type::PadUp, 0, 0, 0, Key::Unknown, b};
}

void Input::setPadAxis(PadAxis a, float value) {
    if (a >= PadAxis::Count) return;
    const bool trigger = a == PadAxis::TriggerLeft || a == PadAxis::TriggerRight;
    // Has to come before the clamp, which does not turn a NaN into a number. Infinities also
    // become 0, not full deflection.
    if (!std::isfinite(value)) value = 0;
    // A reading of -0.3 stays as it is on a stick but becomes 0 on a trigger.
    s_padAxes[static_cast<std::size_t>(a)] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

// Looks at applied touches, not at the queue, so a finger queued now counts as down only after the
// next beginFrame. A lifted finger still in the list counts as up.
bool Input::isTouchDown(int fingerId) {
    for (int i = 0; i < s_touchCount; ++i) {
        const Touch& t = s_touches[static_cast<std::size_t>(i)];
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            return true;
    }
    return false;
}

void Input::beginFrame() {
    // Age: lifted fingers leave, the rest stand still until an event moves them.
    int w = 0;
    // Compacts the list in place; w never passes r, so no unread touch is overwritten. With finger
    // 1 ended and finger 2 moving, finger 2 slides into slot 0 and the count becomes 1. A touch's
    // index can therefore change between frames, while its fingerId does not.
    for (int r = 0; r < s_touchCount; ++r) {
        Touch t = s_touches[static_cast<std::size_t>(r)];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
        s_touches[static_cast<std::size_t>(w++)] = t;
    }
    s_touchCount = w;
    // Press and release flags live for one frame; the held flags carry over, and the events below
    // are judged against them.
    s_down.fill(false);
    s_up.fill(false);
    s_padDown.fill(false);
    s_padUp.fill(false);

    for (int q = 0; q < s_queued; ++q) {
        const Event& e = s_queue[static_cast<std::size_t>(q)];
        switch (e.type) {
            case Event::Type::Touch: {
                Touch* found = nullptr;
                for (int i = 0; i < s_touchCount; ++i)
                    if (s_touches[static_cast<std::size_t>(i)].fingerId == e.finger)
                        found = &s_touches[static_cast<std::size_t>(i)];
                if (found) {
                    const glm::vec2 p(e.x, e.y);
                    // Adds up, so several events in one frame give the whole movement: from x = 10
                    // through 13 to 17 leaves a delta of 7.
                    found->deltaPosition += p - found->position;
                    found->position = p;
                    // A touch that began in this frame keeps Began even if it has moved since, so
                    // readers do not miss its start.
                    if (found->phase != TouchPhase::Began) found->phase = TouchPhase::Moved;
                } else if (s_touchCount < MAX_TOUCHES) {
                    s_touches[static_cast<std::size_t>(s_touchCount++)] = {
                        e.finger, {e.x, e.y}, {0, 0}, TouchPhase::Began};
                } else {
                    spdlog::warn("input: more than {} fingers; touch {} ignored", MAX_TOUCHES, e.finger);
                }
                break;
            }
            case Event::Type::Release:
                // The touch stays listed as Ended for this frame, and the ageing loop removes it
                // on the next call. A finger not in the list changes nothing.
                for (int i = 0; i < s_touchCount; ++i)
                    if (s_touches[static_cast<std::size_t>(i)].fingerId == e.finger)
                        s_touches[static_cast<std::size_t>(i)].phase = TouchPhase::Ended;
                break;
            case Event::Type::KeyDown:
                // Tested before the held flag is set, so repeated downs of a held key make no new
                // press. A down and an up in the same frame set both flags and leave the key not
                // held.
                if (!s_held[idx(e.key)]) s_down[idx(e.key)] = true;
                s_held[idx(e.key)] = true;
                break;
            case Event::Type::KeyUp:
                // An up for a key that is not held, as after a reset, reports no release.
                if (s_held[idx(e.key)]) s_up[idx(e.key)] = true;
                s_held[idx(e.key)] = false;
                break;
            case Event::Type::PadDown:
                if (!s_padHeld[pidx(e.pad)]) s_padDown[pidx(e.pad)] = true;
                s_padHeld[pidx(e.pad)] = true;
                break;
            case Event::Type::PadUp:
                if (s_padHeld[pidx(e.pad)]) s_padUp[pidx(e.pad)] = true;
                s_padHeld[pidx(e.pad)] = false;
                break;
        }
    }
    s_queued = 0;
}

// Queued events are discarded unapplied, and held keys and buttons are let go without a release
// flag. Old entries remain in the touch array, but the zero count hides them.
void Input::reset() {
    s_touchCount = 0;
    s_queued = 0;
    s_acceleration = {0.0f, 0.0f, -1.0f};
    s_pointer = glm::vec2(0.0f);
    s_pointerInside = false;
    s_held.fill(false);
    s_down.fill(false);
    s_up.fill(false);
    s_padHeld.fill(false);
    s_padDown.fill(false);
    s_padUp.fill(false);
    s_padAxes.fill(0.0f);
    s_padCount = 0;
}

}  // namespace engine
