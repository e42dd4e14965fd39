#pragma once
// MenuFocus: keyboard use of the menus. The arrow keys move a focus frame between the buttons a
// finger could reach now (a dialog's backdrop hides the screen beneath it), Return clicks the
// focused button, and Left/Right move a focused slider by a tenth. The Back key stays with
// MManager. The first arrow press focuses the first button in reach, in the order the scene made them;
// a Return with nothing focused focuses the screen's main button (the largest), which the next presses.
// The race's HUD uses one too, enabled only while one of its screens (pause, options, continue,
// game over) is open and scoped to that screen.

#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class UISprite;
}  // namespace engine

namespace game {

class MenuFocus : public engine::Component {
  public:
    std::string_view typeName() const override { return "MenuFocus"; }

    static constexpr float SLIDER_STEP = 0.1f;

    // The frame drawn around the focused button (set in the scene; hidden while nothing has focus).
    // It lies just behind the button, its ring FRAME_GAP outside the button's edge, so it frames
    // the button without covering what is written on it.
    engine::UISprite* focusFrame = nullptr;
    // Where the frame's picture has its ring, as a share of the picture's half width and height.
    glm::vec2 frameRing{1.0f, 1.0f};
    static constexpr float FRAME_GAP = 6.0f;  // UI units between a button's edge and the ring
    // When set, only buttons under this object take the focus (the race's screen that is open).
    engine::GameObject* scope = nullptr;

    void awake() override;
    void update() override;
    // Lets go of the focus and hides its frame (before the component is disabled: a disable
    // callback may run while the scene is torn down, when the frame may be gone already).
    void release();

    engine::GameObject* focused() const { return focused_; }
    // Moves the focus one step in a direction (x, y: one of them ±1); false when nothing lies there.
    virtual bool moveFocus(int dx, int dy);
    // Clicks the focused button as a finger would; false without a usable focus.
    virtual bool activateFocused();
    // Focuses the screen's main button (the largest one in reach); false when none is in reach.
    bool focusMainButton();

  private:
    // The buttons and sliders that a touch at their centre would reach now.
    void collectReachable();
    bool reachable(const engine::GameObject* obj) const;
    void placeFrame();
    // Lets go of a focus whose object has been destroyed since (it went with its screen).
    void dropFocusIfGone();

    std::vector<engine::GameObject*> candidates_;
    engine::GameObject* focused_ = nullptr;
};

}  // namespace game
