#pragma once
// The player's actions in a race and the keys that stand for them: two keys an action, the
// second one optional, the defaults being the keys the game has always had (camera: C). The
// options' CONTROLS screen rebinds them (saved as one text with the other options, toText and
// fromText); the gamepad's buttons for the same actions are fixed (Controls.h).
//
// What a binding may not take: Return (it presses the focused button on every screen), F9 and F11
// (screenshot, fullscreen), Esc for any action but pause (it is the Back key everywhere, and
// pauses a race whatever pause is bound to), and a key that another action holds. An action keeps
// at least one key.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/Input.h"

namespace game {

enum class Action : std::uint8_t { SteerLeft, SteerRight, Gas, Brake, Flash, Pause, Camera, Count };

constexpr int ACTION_COUNT = static_cast<int>(Action::Count);

// The action's name in saved texts and logs: "steerLeft", "steerRight", "gas", "brake", "flash",
// "pause", "camera".
std::string_view actionName(Action a);

class KeyBindings {
  public:
    static constexpr int SLOTS = 2;

    // Why a binding was refused (None: it was made).
    enum class Refusal : std::uint8_t {
        None,
        Reserved,      // a key with a fixed meaning (reservedFor tells which)
        TakenByOther,  // another action holds it (the action is in `holder`)
        LastKey,       // clearing it would leave the action without a key
    };
    struct Result {
        Refusal refusal = Refusal::None;
        Action holder = Action::Count;
        bool ok() const { return refusal == Refusal::None; }
    };

    KeyBindings() { reset(); }

    // Back to the default keys.
    void reset();
    bool isDefault() const { return keys_ == defaults(); }

    // The key in an action's slot (0 or 1); Key::Unknown for an empty slot.
    engine::Key key(Action a, int slot) const;
    // The action a key is bound to, Action::Count for none.
    Action actionOf(engine::Key k) const;
    bool bound(engine::Key k) const { return actionOf(k) != Action::Count; }

    // Binds k to the slot. Binding the key the action's other slot holds moves it here.
    Result bind(Action a, int slot, engine::Key k);
    // Empties the slot, unless it is the action's last key.
    Result clear(Action a, int slot);
    // Why a key can never be bound to this action: "" when it can. A short text for logs; the
    // screen says it in the player's language.
    static std::string_view reservedFor(Action a, engine::Key k);

    // Held, went down this frame, went up this frame: through either key (engine::Input).
    bool held(Action a) const;
    bool pressed(Action a) const;
    bool released(Action a) const;

    // "steerLeft=left,a;steerRight=right,d;...;camera=c," (key names as engine::keyName has them).
    std::string toText() const;
    // Reads a saved text over the defaults; actions it does not name keep their default keys.
    // A text that names an unknown key, binds a key twice or takes a reserved one is refused as a
    // whole: false, the keys left as they were, and the reason in `problem`.
    bool fromText(std::string_view text, std::string& problem);

  private:
    using Table = std::array<std::array<engine::Key, SLOTS>, ACTION_COUNT>;
    static Table defaults();
    // "" when every key is bound once and none is reserved.
    static std::string check(const Table& t);

    Table keys_{};
};

}  // namespace game
