#pragma once
// Forces the draw order of one object. Our renderers share their material by name, so the object
// gets a private MaterialOverride with the queue set, which the GL renderer uses for the object's
// Renderer (or, lacking one, its ParticleSystem). Being a component of the same object, the
// override is destroyed with it.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class MaterialOverride;
}

namespace game {

class SetRenderQueue : public engine::Component {
  public:
    std::string_view typeName() const override { return "SetRenderQueue"; }

    int renderQueue = 3000;                    // blended effects draw at 3000
    engine::MaterialOverride* mMat = nullptr;  // the private copy this component made, or none

    void start() override;
    void onDestroy() override;
};

}  // namespace game
