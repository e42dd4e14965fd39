/*
 * Creates and owns the objects of a scene in one flat list, children included, and finds them by
 * scanning it from the front, so the earliest match wins.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace engine {

Scene::~Scene() = default;

GameObject* Scene::createObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
    // Points at the object itself, not into the vector, so it stays valid when the list grows.
    GameObject* obj = objects_.back().get();
    if (parent) obj->transform()->setParent(parent->transform(), false);
    return obj;
}

GameObject* Scene::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy() && !o->pendingDestroy() && o->name() == name) return o.get();
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy() && !o->pendingDestroy() && o->tag() == tag) return o.get();
    return nullptr;
}

// Objects waiting to be destroyed are skipped here too; only the activity test is dropped.
GameObject* Scene::findIncludingInactive(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->pendingDestroy() && o->name() == name) return o.get();
    return nullptr;
}

}  // namespace engine
