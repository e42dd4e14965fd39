#pragma once
// A private copy of an object's material with its own settings, as data. Renderers share their
// material by name; an object that must draw differently from its siblings (a different draw order,
// most often) gets one of these, and the GL renderer then uses it instead of the shared one for
// the object's Renderer and ParticleSystem. Destroying the component restores the shared material.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {

class MaterialOverride : public Component {
  public:
    std::string_view typeName() const override { return "MaterialOverride"; }
    // Draw order: lower first. 2000 is the opaque world, 3000 blended effects (the usual queues).
    int renderQueue = 2000;
};

}  // namespace engine
