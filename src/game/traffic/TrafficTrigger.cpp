/*
 * Knocks a traffic vehicle onward when the player's car enters its trigger. The sound manager, the
 * player's mover and this object's own movers are looked up once in start, and each contact then
 * works from those stored pointers. Contacts are ignored without a CarMover, while a missing sound
 * manager only silences the hit.
 */
#include "game/traffic/TrafficTrigger.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/race/GameStateManager.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/TrafficCrashedMover.h"
#include "game/traffic/TrafficMover.h"
#include "game/vehicle/CarMover.h"

namespace game {

void TrafficTrigger::start() {
    auto& eng = engine::Engine::get();
    if (engine::GameObject* sm = eng.find("SoundManager")) soundManager = sm->getComponent<SoundManager>();
    if (engine::GameObject* body = eng.findWithTag("body")) carMover = body->getComponent<CarMover>();
    trafficMover = gameObject()->getComponent<TrafficMover>();
    trafficCrashedMover = gameObject()->getComponent<TrafficCrashedMover>();
}

void TrafficTrigger::onTriggerEnter(engine::Collider* other) {
    if (other->tag() != "body" || !carMover) return;
    if (trafficCrashedMover && trafficMover && GameStateManager::carState != CarState::CRASHED) {
        trafficCrashedMover->setEnabled(true);
        // The sign depends on which side the player is: player x 12 against vehicle x 10 gives -1,
        // and an equal x gives 1.
        trafficCrashedMover->setRotateRight(carMover->getPosX() - trafficMover->getPosX() > 0 ? -1 : 1);
        trafficMover->tinyHitFront();
        // The floor matters below 2: a player speed of 1 would otherwise hand over -1.
        trafficMover->setSpeed(std::max(0.0f, carMover->getSpeed() - 2));
        if (soundManager) soundManager->playRandomHornType(trafficMover->getHornType());
        if (soundManager) soundManager->playRandomHit();
    }
    if (engine::Transform* parent = transform()->parent()) {
        glm::vec3 p = parent->position();
        // At speed 100 this adds 2 units to the parent's z.
        p.z += carMover->getSpeed() * 0.02f;
        parent->setPosition(p);
    }
}

}  // namespace game
