#pragma once
// Position, rotation and scale of an object, local to its parent. World values are composed on
// demand: hierarchies here are shallow (a body under its root, a lamp under a body).

#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    // Re-parents, keeping the world pose when keepWorld is true (as engines of this kind do).
    void setParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by object name (inactive ones included), or nullptr.
    Transform* find(std::string_view name) const;

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    // Moves by a world-space offset.
    void translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 lossyScale() const;

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
