/*
 * Registers new components with the engine and keeps each object's cached activity current. An
 * object is active when its own flag and its parent's cached activity both hold. setActive and a
 * change of parent both end in refreshHierarchy, which carries the result down the subtree.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

void GameObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    // The raw pointer is taken before the move, which leaves c null; the owner is set before the
    // engine hears of the component.
    Component* raw = c.get();
    components_.push_back(std::move(c));
    Engine::get().componentAttached(raw);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* p = transform_.parent();
    refreshHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::onParentChanged() {
    const Transform* p = transform_.parent();
    refreshHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::refreshHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        // Stored before the engine is told, so that it sees the new state. A child whose own flag
        // is off stays inactive when its parent toggles, and is not reported.
        activeInHierarchy_ = now;
        if (Engine* e = Engine::tryGet()) e->objectActivityChanged(this);
    }
    for (Transform* child : transform_.children()) child->gameObject()->refreshHierarchy(activeInHierarchy_);
}

GameObject* GameObject::findDescendant(std::string_view name) const {
    for (Transform* child : transform_.children()) {
        if (child->gameObject()->name() == name) return child->gameObject();
        if (GameObject* g = child->gameObject()->findDescendant(name)) return g;
    }
    return nullptr;
}

}  // namespace engine
