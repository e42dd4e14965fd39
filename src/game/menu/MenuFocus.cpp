#include "game/menu/MenuFocus.h"

#include <cmath>
#include <limits>
#include <string>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/input/Controls.h"
#include "game/input/GUIButton.h"
#include "game/menu/MenuButton.h"

namespace game {

namespace {

// Whether an object is still in one of the engine's scenes: a focused button may go with its
// screen (a consent form answered, a video closed) between two frames.
bool stillThere(const engine::GameObject* o) {
    if (!o) return false;
    engine::Engine& eng = engine::Engine::get();
    for (engine::Scene* scene : {&eng.activeScene(), &eng.survivorScene()})
        for (const auto& p : scene->objects())
            if (p.get() == o) return true;
    return false;
}

}  // namespace

void MenuFocus::dropFocusIfGone() {
    if (focused_ && !stillThere(focused_)) {
        focused_ = nullptr;
        placeFrame();
    }
}

namespace {

glm::vec2 centreOf(const engine::GameObject* o) {
    const glm::vec3 p = o->transform()->position();
    return {p.x, p.y};
}

bool actionable(const engine::GameObject* o) {
    return o->getComponent<MenuButton>() || o->getComponent<GUIButton>() ||
           o->getComponent<engine::UISlider>();
}

bool under(const engine::GameObject* o, const engine::GameObject* root) {
    for (const engine::Transform* t = o->transform(); t; t = t->parent())
        if (t == root->transform()) return true;
    return false;
}

}  // namespace

void MenuFocus::awake() {
    candidates_.reserve(64);
    registerHandler("activateFocused", [this] { activateFocused(); });
    if (focusFrame) focusFrame->gameObject()->setActive(false);
}

void MenuFocus::collectReachable() {
    candidates_.clear();
    for (const engine::UICollider* c : engine::UICollider::all()) {
        engine::GameObject* o = c->gameObject();
        if (!c->hitTestable() || !actionable(o) || (scope && !under(o, scope))) continue;
        if (engine::UIRoot::hitTest(centreOf(o)) == o) candidates_.push_back(o);
    }
}

bool MenuFocus::reachable(const engine::GameObject* obj) const {
    if (!obj || obj->pendingDestroy() || !obj->activeInHierarchy()) return false;
    return engine::UIRoot::hitTest(centreOf(obj)) == obj;
}

bool MenuFocus::moveFocus(int dx, int dy) {
    dropFocusIfGone();
    collectReachable();
    if (candidates_.empty()) return false;
    engine::GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    if (!reachable(focused_)) {
        // Nothing usable has the focus: start from the first button of the screen in reach (scenes
        // create their buttons in reading order).
        best = candidates_.front();
    } else {
        const glm::vec2 dir(static_cast<float>(dx), static_cast<float>(dy));
        const glm::vec2 from = centreOf(focused_);
        for (engine::GameObject* o : candidates_) {
            if (o == focused_) continue;
            const glm::vec2 d = centreOf(o) - from;
            const float along = glm::dot(d, dir);
            if (along <= 1.0f) continue;  // not in that direction
            const float across = std::abs(dir.x * d.y - dir.y * d.x);
            const float score = along + 2.0f * across;  // prefer what lies straight ahead
            if (score < bestScore) {
                bestScore = score;
                best = o;
            }
        }
    }
    if (!best) return false;
    focused_ = best;
    placeFrame();
    return true;
}

bool MenuFocus::activateFocused() {
    dropFocusIfGone();
    if (!reachable(focused_)) return false;
    std::string error;
    return engine::UIRoot::click(focused_, error);
}

void MenuFocus::placeFrame() {
    if (!focusFrame) return;
    engine::GameObject* frame = focusFrame->gameObject();
    if (!focused_) {
        frame->setActive(false);
        return;
    }
    frame->setActive(true);
    const glm::vec2 at = centreOf(focused_);
    frame->transform()->localPosition = {at.x, at.y, 0.0f};
    glm::vec2 size{100.0f, 60.0f};
    int depth = 0;
    if (const auto* w = focused_->getComponent<engine::UIWidget>()) {
        size = w->drawnSize();
        depth = w->depth;
    }
    const glm::vec2 ring = glm::max(frameRing, glm::vec2(0.1f));
    focusFrame->size = (size + glm::vec2(2.0f * FRAME_GAP)) / ring;
    focusFrame->depth = depth - 1;
}

void MenuFocus::release() {
    focused_ = nullptr;
    placeFrame();
}

void MenuFocus::update() {
    using engine::Input;
    using engine::Key;
    dropFocusIfGone();
    // A focus that a dialog now covers, or that was hidden, lets go of its frame; one that stays
    // keeps its frame on it as its screen slides.
    if (focused_ && (!reachable(focused_) || (scope && !under(focused_, scope)))) {
        focused_ = nullptr;
        placeFrame();
    } else if (focused_) {
        placeFrame();
    }
    auto* slider = focused_ ? focused_->getComponent<engine::UISlider>() : nullptr;
    const MenuInput& in = Controls::menu();
    if (in.pressed(MenuMove::Up)) moveFocus(0, 1);
    if (in.pressed(MenuMove::Down)) moveFocus(0, -1);
    if (in.pressed(MenuMove::Left)) {
        if (slider)
            slider->setValue(slider->value - SLIDER_STEP);
        else
            moveFocus(-1, 0);
    }
    if (in.pressed(MenuMove::Right)) {
        if (slider)
            slider->setValue(slider->value + SLIDER_STEP);
        else
            moveFocus(1, 0);
    }
    if (in.pressed(MenuMove::Confirm)) {
        // Return with nothing focused shows where it would press instead of doing nothing: the
        // screen's main button, the largest in reach (PLAY, ACCEPT AND START). The next Return
        // presses it.
        if (reachable(focused_))
            activateFocused();
        else
            focusMainButton();
    }
}

bool MenuFocus::focusMainButton() {
    collectReachable();
    engine::GameObject* best = nullptr;
    float bestArea = -1.0f;
    for (engine::GameObject* o : candidates_) {
        const auto* w = o->getComponent<engine::UIWidget>();
        if (!w || o->getComponent<engine::UISlider>()) continue;
        const glm::vec2 size = w->drawnSize();
        if (size.x * size.y > bestArea) {
            bestArea = size.x * size.y;
            best = o;
        }
    }
    if (!best) return false;
    focused_ = best;
    placeFrame();
    return true;
}

}  // namespace game
