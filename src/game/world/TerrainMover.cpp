/*
 * Rewrites the object's world z from the car body's on each update; start throws when no body is
 * tagged, so update can use carMoverTransform without a check.
 */
#include "game/world/TerrainMover.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace game {

void TerrainMover::start() {
    engine::GameObject* body = engine::Engine::get().findWithTag("body");
    if (!body) throw engine::FatalError("TerrainMover: no object tagged \"body\"");
    carMoverTransform = body->transform();
}

void TerrainMover::update() {
    glm::vec3 p = transform()->position();
    p.z = carMoverTransform->position().z + DISTANCE_AHEAD;
    transform()->setPosition(p);
}

}  // namespace game
