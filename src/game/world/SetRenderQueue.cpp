#include "game/world/SetRenderQueue.h"

#include "engine/core/GameObject.h"
#include "engine/render/MaterialOverride.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"

namespace game {

void SetRenderQueue::start() {
    engine::GameObject* obj = gameObject();
    // With neither a renderer nor a particle system there is nothing to draw, hence nothing to order.
    if (!obj->getComponent<engine::Renderer>() && !obj->getComponent<engine::ParticleSystem>()) return;
    mMat = obj->addComponent<engine::MaterialOverride>();
    mMat->renderQueue = renderQueue;
}

void SetRenderQueue::onDestroy() {
    mMat = nullptr;  // owned by the object, which destroys it too
}

}  // namespace game
