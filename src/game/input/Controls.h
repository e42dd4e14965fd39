#pragma once
// The player's controls as the rest of the game asks for them: the race's actions (the player's
// keys, KeyBindings, and the gamepad's fixed buttons), the car's driver (DriveInput), the menus'
// driver (MenuInput), and whether a gamepad was the device used last (on-screen hints then show
// its buttons instead of the keys). ControlsSystem steps them once a frame, once the engine has
// applied the frame's input and before any component runs, so every reader of a frame sees the
// same. Nothing here allocates in a frame.
//
// The gamepad's buttons for the actions: steer with the left stick (proportional) or the d-pad;
// gas: right trigger or A; brake: left trigger or X; flash: Y; pause: Start; camera: RB (the right
// shoulder button).

#include <array>

#include "engine/core/Engine.h"  // EngineSystem
#include "engine/input/Input.h"
#include "game/input/DriveInput.h"
#include "game/input/KeyBindings.h"
#include "game/input/MenuInput.h"

namespace game {

// Held now, went down this frame, went up this frame: by any key, button, stick or trigger of the
// action. Not gated by driving: the readers decide when an action means something.
bool actionHeld(Action a);
bool actionPressed(Action a);
bool actionReleased(Action a);

class Controls {
  public:
    static KeyBindings& keys() { return keys_; }
    static DriveInput& drive() { return drive_; }
    static MenuInput& menu() { return menu_; }

    // The gamepad's button for an action (the stick and the triggers come on top, as above).
    static engine::PadButton padButton(Action a);
    // A gamepad was used last (its buttons, its stick or its triggers), not the keyboard, the
    // mouse or a finger. False until a pad is touched.
    static bool gamepadLastUsed() { return padLast_; }

    // The player's keys from the saved options (a damaged text: logged, the defaults kept), and
    // the keys saved as they are now (the defaults save as "").
    static void loadKeys();
    static void saveKeys();

    // What a key or a pad button is called on screen, the same in every language ("W", "Space",
    // "←", "L Shift"; "A", "Start", "RB"); "" for Key::Unknown.
    static std::string_view keyLabel(engine::Key k);
    static std::string_view padLabel(engine::PadButton b);

    // Once a frame, at its start (ControlsSystem).
    static void step(double frameSeconds);
    // Nothing held, nothing driven, the default keys: a new run of the game.
    static void reset();

    // What the stick and the triggers hold of the actions; step keeps them (used by actionHeld &c.).
    static bool axisHeld(Action a) { return axisHeld_[static_cast<std::size_t>(a)]; }
    static bool axisWasHeld(Action a) { return axisWas_[static_cast<std::size_t>(a)]; }

  private:
    static inline KeyBindings keys_;
    static inline DriveInput drive_;
    static inline MenuInput menu_;
    static inline bool padLast_ = false;
    static inline std::array<bool, ACTION_COUNT> axisHeld_{}, axisWas_{};
};

// Steps the controls at the start of every frame; the app adds one to its engine.
class ControlsSystem final : public engine::EngineSystem {
  public:
    void frameStart(double frameSeconds) override { Controls::step(frameSeconds); }
};

}  // namespace game
