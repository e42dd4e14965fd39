/*
 * Fills the object's LightmapData once, in start, from the first source available: the override,
 * the connected renderer, then the stored index and scale.
 */
#include "game/world/LightmapConnection.h"

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/render/Lightmap.h"
#include "engine/render/RenderComponents.h"

namespace game {

namespace {

// A renderer without light-map data is lit by the scene's lights: index -1.
void copyFrom(const engine::Renderer* from, engine::LightmapData& to) {
    const auto* src = from->gameObject()->getComponent<engine::LightmapData>();
    to.lightmapIndex = src ? src->lightmapIndex : -1;
    to.lightmapScaleOffset = src ? src->lightmapScaleOffset : glm::vec4(1, 1, 0, 0);
}

}  // namespace

void LightmapConnection::start() {
    engine::GameObject* obj = gameObject();
    if (!obj->getComponent<engine::Renderer>()) {
        spdlog::warn("LightmapConnection on '{}': the object has no renderer", obj->name());
        return;
    }
    auto* own = obj->getComponent<engine::LightmapData>();
    // A component already on the object is reused, and its old values are overwritten below.
    if (!own) own = obj->addComponent<engine::LightmapData>();
    // This only warns: the chain below then falls through to the connected renderer or the stored
    // values.
    if (useoverrideObject && !overrideObject)
        spdlog::warn("LightmapConnection on '{}': override asked for but none set", obj->name());
    if (useoverrideObject && overrideObject) {
        copyFrom(overrideObject, *own);
    } else if (connectedRenderer) {
        copyFrom(connectedRenderer, *own);
    } else {
        own->lightmapIndex = lightmapIndex;
        own->lightmapScaleOffset = lightmapScaleOffset;
    }
}

// Like AddRendererConnection, this only stores its argument for start to apply, so a call after
// start leaves the object's LightmapData unchanged.
void LightmapConnection::AddData(int index, glm::vec4 scaleOffset) {
    lightmapIndex = index;
    lightmapScaleOffset = scaleOffset;
}

void LightmapConnection::AddRendererConnection(engine::Renderer* r) {
    connectedRenderer = r;
}

}  // namespace game
