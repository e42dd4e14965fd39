/*
 * Turns raw touches into named messages to scene objects. Each finger holds a slot from its press
 * to its lift, and the slot remembers the object it went down on, so drags and the release go
 * there even after the finger has wandered off. Targets come from a hit test over the live
 * colliders, and a separate filter decides before a message whether the target may still hear it.
 * Scripts enter through press and click, which skip slots and hit testing but share the filter and
 * the messages.
 */
#include "engine/ui/UIRoot.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Widgets.h"

namespace engine {

void UIRoot::awake() {
    s_instance = this;
}

void UIRoot::onDestroy() {
    // If another root has awoken since, it is the instance now and must not be cleared by this
    // one.
    if (s_instance == this) s_instance = nullptr;
}

// On a 2048x1536 screen k is 0.5, so the top-right pixel (2048, 1536) becomes (512, 384). A height
// of zero falls back to a factor of 1 instead of dividing by it.
glm::vec2 UIRoot::pixelsToUi(glm::vec2 px) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float k = h > 0 ? UI_HEIGHT / h : 1.0f;
    return {(px.x - w * 0.5f) * k, (px.y - h * 0.5f) * k};
}

glm::vec2 UIRoot::uiToPixels(glm::vec2 ui) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float k = h / UI_HEIGHT;
    return {ui.x * k + w * 0.5f, ui.y * k + h * 0.5f};
}

GameObject* UIRoot::hitTest(glm::vec2 uiPoint) {
    const UICollider* best = nullptr;
    int bestDepth = 0;
    // Later colliders draw later, so on equal depth the later one is on top.
    for (const UICollider* c : UICollider::all()) {
        if (!c->hitTestable() || !c->contains(uiPoint)) continue;
        const int d = c->hitDepth();
        // The null check lets the first hit in whatever its depth; against the initial 0 alone, a
        // negative depth would lose.
        if (!best || d >= bestDepth) {
            best = c;
            bestDepth = d;
        }
    }
    return best ? best->gameObject() : nullptr;
}

bool UIRoot::receives(GameObject* obj) {
    if (!obj || obj->pendingDestroy() || !obj->activeInHierarchy()) return false;
    const auto* button = obj->getComponent<UIImageButton>();
    return !button || button->isEnabled;
}

// Slots are found by finger id; a negative id marks a free one. With all ten taken a new finger
// gets nullptr, and its press is dropped.
UITouch* UIRoot::slotFor(int fingerId, bool create) {
    for (UITouch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    if (!create) return nullptr;
    for (UITouch& t : touches_)
        if (t.fingerId < 0) {
            t = UITouch{};
            t.fingerId = fingerId;
            return &t;
        }
    return nullptr;
}

void UIRoot::deliverPress(UITouch& t, GameObject* obj, bool down) {
    if (!receives(obj)) return;
    if (auto* button = obj->getComponent<UIImageButton>()) button->pressed = down;
    // Set only around the slider change and the message, so handlers can ask which touch they are
    // being told about.
    s_current = &t;
    if (down)
        if (auto* slider = obj->getComponent<UISlider>()) slider->setValueAt(t.position);
    Engine::get().sendMessage(obj, "OnPress", HandlerArg::ofBool(down));
    s_current = nullptr;
}

void UIRoot::update() {
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch& in = Input::getTouch(i);
        const glm::vec2 ui = pixelsToUi(in.position);
        switch (in.phase) {
            case TouchPhase::Began: {
                UITouch* t = slotFor(in.fingerId, true);
                if (!t) break;
                t->position = ui;
                t->delta = glm::vec2(0.0f);
                t->pressed = t->current = hitTest(ui);
                deliverPress(*t, t->pressed, true);
                break;
            }
            case TouchPhase::Moved: {
                UITouch* t = slotFor(in.fingerId, false);
                if (!t) break;
                // The delta needs the old position, so it is taken before the position is
                // overwritten.
                t->delta = ui - t->position;
                t->position = ui;
                t->current = hitTest(ui);
                if (!receives(t->pressed)) break;
                s_current = t;
                if (auto* slider = t->pressed->getComponent<UISlider>()) slider->setValueAt(ui);
                Engine::get().sendMessage(t->pressed, "OnDrag", HandlerArg::none());
                s_current = nullptr;
                break;
            }
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled: {
                UITouch* t = slotFor(in.fingerId, false);
                UITouch quick;  // went down and up between two frames
                if (!t) {
                    quick.fingerId = in.fingerId;
                    quick.position = ui;
                    quick.pressed = hitTest(ui);
                    deliverPress(quick, quick.pressed, true);
                    t = &quick;
                }
                // For a quick touch the position is already this point, so its delta is zero.
                t->delta = ui - t->position;
                t->position = ui;
                t->current = hitTest(ui);
                GameObject* pressed = t->pressed;
                deliverPress(*t, pressed, false);
                // A cancelled touch gets its release but no click. The filter is asked again
                // because the release handler may have hidden or disabled the object.
                if (in.phase == TouchPhase::Ended && pressed && t->current == pressed && receives(pressed)) {
                    s_current = t;
                    Engine::get().sendMessage(pressed, "OnClick", HandlerArg::none());
                    s_current = nullptr;
                }
                *t = UITouch{};
                break;
            }
        }
    }
}

// The finger keeps its slot with no target, so its later moves and lift send nothing and are not
// taken for a new touch.
void UIRoot::forget(const GameObject* obj) {
    for (UITouch& t : touches_) {
        if (t.pressed == obj) t.pressed = nullptr;
        if (t.current == obj) t.current = nullptr;
    }
}

namespace {

bool shownWidget(GameObject* obj, std::string& error) {
    if (!obj) {
        error = "no UI widget with that name in this scene";
        return false;
    }
    if (!obj->getComponent<UIWidget>() && !obj->getComponent<UICollider>()) {
        error = "'" + obj->name() + "' is not a UI widget";
        return false;
    }
    if (!obj->activeInHierarchy()) {
        error = "the UI widget '" + obj->name() + "' is not shown";
        return false;
    }
    return true;
}

}  // namespace

// No touch is set here, so currentTouch() stays as it was, and a slider does not move because
// there is no point to set it from.
bool UIRoot::press(GameObject* obj, bool down, std::string& error) {
    if (!shownWidget(obj, error)) return false;
    if (!receives(obj)) return true;
    if (auto* button = obj->getComponent<UIImageButton>()) button->pressed = down;
    Engine::get().sendMessage(obj, "OnPress", HandlerArg::ofBool(down));
    return true;
}

bool UIRoot::click(GameObject* obj, std::string& error) {
    if (!press(obj, true, error)) return false;
    // The press may have hidden or disabled it; then, as under a finger, nothing more reaches it.
    if (!receives(obj)) return true;
    press(obj, false, error);
    if (receives(obj)) Engine::get().sendMessage(obj, "OnClick", HandlerArg::none());
    return true;
}

}  // namespace engine
