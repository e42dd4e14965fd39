#pragma once
// A scene's sky, fog and ambient light, as data on any object of the scene. The GL renderer uses
// the first enabled one it finds in the active scene; without one it draws a neutral day.

#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class Environment : public Component {
  public:
    std::string_view typeName() const override { return "Environment"; }
    // The sky: a vertical gradient from the horizon to the zenith. Linear RGB.
    glm::vec3 skyTop{0.30f, 0.50f, 0.85f};
    glm::vec3 skyHorizon{0.75f, 0.85f, 0.95f};
    // Fog blends distant surfaces into fogColor between fogStart and fogEnd (scene units from
    // the camera). fogEnd <= fogStart turns fog off.
    glm::vec3 fogColor{0.75f, 0.85f, 0.95f};
    float fogStart = 400.0f;
    float fogEnd = 2500.0f;
    // Light that reaches every surface whatever its facing.
    glm::vec3 ambient{0.35f, 0.37f, 0.40f};
    // A brief whole-sky brightening (thunder), 0..1; the weather sets and fades it.
    float flash = 0.0f;
};

}  // namespace engine
