#pragma once
// OPTIONS → CONTROLS: the table of what each key and gamepad button does, where the player
// rebinds the keys of the race's actions (two keys an action). A key's button starts listening
// ("bindPressed" with the slot's number, action × 2 + slot); the next key pressed is bound, Esc
// (or the pad's B) cancels, Backspace or Delete empties the slot. A key that another action holds,
// or one with a fixed meaning (Return, F9, F11, Esc but for pause), is refused and the line at the
// bottom says why; every change is saved at once. "resetKeysPressed" brings the default keys back.
//
// The line at the bottom otherwise shows how to work the screen with the device used last: the
// keys, or the gamepad's buttons.
//
// Before the menu's focus and Back key (src/game/FrameOrder.cpp): while listening it takes every menu move
// of the frame, so the arrows and Esc it binds or cancels with move nothing else.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "game/input/KeyBindings.h"

namespace engine {
class UILabel;
}

namespace game {

class KeyBindingScreen : public engine::Component {
  public:
    std::string_view typeName() const override { return "KeyBindingScreen"; }

    static constexpr int SLOT_COUNT = ACTION_COUNT * KeyBindings::SLOTS;
    // The localisation keys of the actions' names, in Action's order.
    static constexpr std::array<std::string_view, ACTION_COUNT> ACTION_KEYS = {
        "label_ctl_steer_left", "label_ctl_steer_right", "label_ctl_gas",   "label_ctl_brake",
        "label_ctl_lights",     "label_ctl_pause",       "label_ctl_camera"};

    // Set by the scene builder: the key buttons' captions (slot order), the gamepad column's
    // labels (action order) and the line at the bottom.
    std::array<engine::UILabel*, SLOT_COUNT> slotLabels{};
    std::array<engine::UILabel*, ACTION_COUNT> padLabels{};
    engine::UILabel* prompt = nullptr;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Listens for the key of a slot (action × 2 + slot); a slot out of range is ignored.
    virtual void bindPressed(int slot);
    virtual void resetKeysPressed();
    // The slot listening now, -1 for none.
    int listening() const { return listening_; }

    // Every text the bottom line may show in the current language, with the longest key and
    // action names where a message names them (for the text-fit test).
    static std::vector<std::string> promptTexts();

  private:
    void refresh();
    void say(const std::string& text);
    void showHint();
    void answer(engine::Key k);
    std::string refusal(const KeyBindings::Result& r, Action a, engine::Key k) const;

    int listening_ = -1;
    long long listenFrom_ = 0;  // the first frame whose key presses count
    int hintFor_ = -1;          // the device the hint shows (0 keys, 1 pad), -1 while a message stands
    std::string scratch_;
};

}  // namespace game
