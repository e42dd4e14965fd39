#pragma once
// What the renderer draws, as data on objects. Headless runs keep and change this state exactly as
// the windowed game does (a blinking object toggles its renderers, a flasher its light); only the GL
// renderer reads it to draw.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // 0..31: which cameras draw it (Camera::cullingMask), so that a view can leave out what only
    // another view should show.
    int layer = 0;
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

// A perspective camera. The screen shows the one on the object tagged "MainCamera"; while that
// camera is disabled, the first other enabled screen camera (a chase view) stands in for it. A
// camera with a target texture draws into that texture instead, before the screen's view.
class Camera : public Component {
  public:
    Camera();
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;
    std::string_view typeName() const override { return "Camera"; }
    // Every camera that exists, in the order made (main thread only; few, so the renderer looks
    // through them every frame rather than through the scene).
    static const std::vector<Camera*>& all();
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
    // The layers drawn (bit n for Renderer::layer n).
    std::uint32_t cullingMask = ~0u;
    // Not empty: drawn while enabled, every frame, into a texture of this name and size, which a
    // Renderer shows by naming it as its texture (a mirror). Such a view draws objects and the sky
    // only: no particles, no UI.
    std::string targetTexture;
    int targetWidth = 256, targetHeight = 64;
};

}  // namespace engine
