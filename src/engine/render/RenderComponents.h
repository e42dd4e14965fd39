#pragma once
// What the renderer draws, as data on objects. Headless runs keep and change this state exactly as
// the windowed game does (a blinking object toggles its renderers, a flasher its light); only the GL
// renderer reads it to draw.

#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {

// Draws the object's mesh with its material. The mesh and material are named resources.
class Renderer : public Component {
  public:
    std::string_view typeName() const override { return "Renderer"; }
    std::string mesh;
    glm::vec4 color{1.0f};
    glm::vec3 emissive{0.0f};
    std::string texture;
    glm::vec2 textureOffset{0.0f};
    glm::vec2 textureScale{1.0f};
    bool transparent = false;
    // Scenery: beyond this distance from the camera (scene units, times the graphics setting's
    // scenery reach) it is not drawn. 0: drawn wherever it is in view.
    float drawDistance = 0;
};

class Light : public Component {
  public:
    enum class Type { Directional, Point, Spot };
    std::string_view typeName() const override { return "Light"; }
    Type type = Type::Spot;
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float range = 100.0f;
    float spotAngle = 40.0f;
};

}  // namespace engine

namespace engine {

// A perspective camera; the object tagged "MainCamera" is the one the game is seen through.
class Camera : public Component {
  public:
    std::string_view typeName() const override { return "Camera"; }
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 3000.0f;
    // Whether touches over the 3D view reach scene objects through this camera; a game's camera
    // may clear it, so that only the UI takes touches.
    bool sendsPointerEvents = true;
    // Applied in front of the view built from the transform (a camera shake); identity by default.
    glm::mat4 viewShake{1.0f};
    // A small displacement of the eye in the camera's own axes (x right, y up, z forward), applied
    // after the shake: the cockpit's vibration. Too small to matter to culling.
    glm::vec3 eyeOffset{0.0f};
};

}  // namespace engine
