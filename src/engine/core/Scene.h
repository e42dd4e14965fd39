#pragma once
// A scene: a named set of objects. The engine keeps the active scene and a scene of survivors
// (objects marked to outlive scene loads).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class GameObject;

class Scene {
  public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    const std::string& name() const { return name_; }

    // Creates an object; with a parent it becomes that parent's child at the given local pose.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // The first active object with that name (as engines of this kind find), or nullptr.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    // Any object with that name, active or not.
    GameObject* findIncludingInactive(std::string_view name) const;

  private:
    friend class Engine;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

}  // namespace engine
