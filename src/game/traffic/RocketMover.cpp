/*
 * Drives a rocket forward each frame until no camera sees it or it enters a volume. The start step
 * looks up the player's car by the "body" tag, and each update reads that car's speed afresh. Both
 * endings destroy the rocket's own object.
 */
#include "game/traffic/RocketMover.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderComponents.h"
#include "game/vehicle/CarMover.h"

namespace game {

void RocketMover::start() {
    rocketSpeed = 200;
    if (engine::GameObject* body = engine::Engine::get().findWithTag("body"))
        carMover = body->getComponent<CarMover>();
}

// Without a player's car only rocketSpeed counts. With the player at 100 and the rocket at 200 it
// covers 400 units per second.
void RocketMover::update() {
    const float dt = engine::Time::deltaTime();
    rocketSpeed += ACCELERATION * dt;
    const float playerSpeed = carMover ? carMover->getSpeed() : 0;
    glm::vec3 p = transform()->position();
    p.z += (2 * playerSpeed + rocketSpeed) * dt;
    transform()->setPosition(p);
    if (!visibleToAnyCamera()) engine::Engine::get().destroy(gameObject());
}

bool RocketMover::visibleToAnyCamera() const {
    const glm::vec3 at = transform()->position();
    const float aspect = engine::Screen::height() > 0 ? static_cast<float>(engine::Screen::width()) /
                                                            static_cast<float>(engine::Screen::height())
                                                      : 1.0f;
    for (const auto& obj : engine::Engine::get().activeScene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        const auto* cam = obj->getComponent<engine::Camera>();
        if (!cam || !cam->enabled()) continue;
        // Into the camera's frame: it looks along its +z, x to its right, y up.
        const glm::vec3 local =
            glm::inverse(obj->transform()->rotation()) * (at - obj->transform()->position());
        if (local.z < cam->nearPlane || local.z > cam->farPlane) continue;
        const float tanHalfV = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
        if (std::fabs(local.y) > local.z * tanHalfV) continue;
        if (std::fabs(local.x) > local.z * tanHalfV * aspect) continue;
        return true;
    }
    return false;
}

void RocketMover::onTriggerEnter(engine::Collider* other) {
    if (hit_) return;
    hit_ = true;
    auto& eng = engine::Engine::get();
    // The collider's parent is switched off, not destroyed; a collider without a parent stays
    // active, though the rocket is still used up.
    if (engine::Transform* parent = other->transform()->parent()) parent->gameObject()->setActive(false);
    eng.destroy(gameObject());
    if (!explosion.empty() && eng.hasTemplate(explosion))
        eng.instantiate(explosion, other->transform()->position());
}

}  // namespace game
