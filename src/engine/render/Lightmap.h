#pragma once
// Baked lighting of an object, as data: which light-map atlas the object samples and where its
// patch lies in that atlas. The GL renderer multiplies the object's colour by the atlas texel; with
// no atlas loaded (index < 0, or headless) the object is lit by the scene's lights alone.

#include <string_view>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {

class LightmapData : public Component {
  public:
    std::string_view typeName() const override { return "LightmapData"; }
    int lightmapIndex = -1;  // atlas number; -1: none
    // Scale (x, y) and offset (z, w) from the mesh's second UV set into the atlas.
    glm::vec4 lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
};

}  // namespace engine
