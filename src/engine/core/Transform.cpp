/*
 * Turns local poses into world ones and back by walking up the parent chain. Reads recurse until a
 * root, whose local values are its world values, and the setters undo the parent's pose to store a
 * local one. Nothing is cached, so moving an ancestor shows in the next read.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    // Read before the links change, because both calls walk up the old parent chain.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // The scale is not restored: localScale stays, so the world scale follows the new parent.
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    owner_->onParentChanged();
}

Transform* Transform::find(std::string_view name) const {
    for (Transform* c : children_)
        if (c->owner_->name() == name) return c;
    return nullptr;
}

glm::vec3 Transform::position() const {
    if (!parent_) return localPosition;
    return parent_->transformPoint(localPosition);
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    glm::vec3 p = rotation() * (lossyScale() * local);
    return position() + p;
}

glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale : localScale;
}

void Transform::setPosition(const glm::vec3& world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    // Undoes transformPoint in reverse order. Under an unrotated parent at x = 10 with scale 2,
    // world x = 14 is stored as 2.
    const glm::vec3 rel = glm::inverse(parent_->rotation()) * (world - parent_->position());
    const glm::vec3 s = parent_->lossyScale();
    localPosition =
        glm::vec3(s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0);
}

glm::quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void Transform::setRotation(const glm::quat& world) {
    localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

}  // namespace engine
