#pragma once
// Hooks an object's renderer up to baked lighting. Our renderer keeps light-map data in a
// LightmapData component beside the Renderer; at start this copies it from another renderer (the
// override, else the connected one) or applies the values stored in the scene.

#include <string_view>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {
class Renderer;
}

namespace game {

class LightmapConnection : public engine::Component {
  public:
    std::string_view typeName() const override { return "LightmapConnection"; }

    bool useoverrideObject = false;
    engine::Renderer* overrideObject = nullptr;
    engine::Renderer* connectedRenderer = nullptr;
    int lightmapIndex = -1;
    glm::vec4 lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};

    void start() override;
    // Stores the values applied when no renderer is connected.
    virtual void AddData(int index, glm::vec4 scaleOffset);
    virtual void AddRendererConnection(engine::Renderer* r);
};

}  // namespace game
