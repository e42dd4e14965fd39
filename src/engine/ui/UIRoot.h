#pragma once
// The root of a scene's UI and its event system. The UI is laid out for a screen 768 units high,
// with the origin at the screen's centre; widths follow the screen's aspect. Every frame, before
// the game reads its inputs, the root turns the engine's touches (pixels, origin bottom-left) into
// notifications sent by name to the object under the finger (the topmost touchable one):
//
//   "OnPress" (Bool true)  a finger went down on it;
//   "OnDrag"  (none)       the finger that pressed it moved; UIRoot::currentTouch() tells where and
//                          which object is under it now;
//   "OnPress" (Bool false) that finger lifted (or was cancelled);
//   "OnClick" (none)       it lifted over the object it pressed.
//
// Notifications reach every component of the object that has the handler; a missing receiver is
// no error. A disabled UIImageButton takes touches but is sent nothing. Mouse input arrives as a
// touch from the platform backend.

#include <array>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace engine {

class GameObject;

struct UITouch {
    int fingerId = -1;
    glm::vec2 position{0.0f};       // UI units
    glm::vec2 delta{0.0f};          // UI units since the last frame
    GameObject* pressed = nullptr;  // the object the finger went down on
    GameObject* current = nullptr;  // the object under the finger now
};

class UIRoot : public Component {
  public:
    static constexpr float UI_HEIGHT = 768.0f;

    std::string_view typeName() const override { return "UIRoot"; }

    void awake() override;
    void onDestroy() override;
    void update() override;

    static UIRoot* instance() { return s_instance; }

    // Whether screens that other code opens over whatever scene is up (a consent form, a video)
    // may go under this root: a title card that shows for a moment holds only its own widgets, so
    // such a screen waits for the next scene instead of appearing twice.
    bool hostsScreens = true;

    // Pixels (origin bottom-left) to UI units and back, for the current screen.
    static glm::vec2 pixelsToUi(glm::vec2 px);
    static glm::vec2 uiToPixels(glm::vec2 ui);
    // The topmost touchable object at a point in UI units, or nullptr.
    static GameObject* hitTest(glm::vec2 uiPoint);
    // The touch being reported, during a notification; nullptr otherwise.
    static const UITouch* currentTouch() { return s_current; }

    // As a player would, without a finger (scripts): press and release, release, click. False with
    // a reason when the object is not a shown widget; a disabled button takes it and does nothing.
    static bool press(GameObject* obj, bool down, std::string& error);
    static bool click(GameObject* obj, std::string& error);
    // Drops every reference to an object that is going away (called by its collider).
    void forget(const GameObject* obj);

  private:
    static constexpr int MAX_FINGERS = 10;
    void deliverPress(UITouch& t, GameObject* obj, bool down);
    static bool receives(GameObject* obj);
    UITouch* slotFor(int fingerId, bool create);

    std::array<UITouch, MAX_FINGERS> touches_{};
    static inline UIRoot* s_instance = nullptr;
    static inline const UITouch* s_current = nullptr;
};

}  // namespace engine
