/*
 * Moves the listed objects beside the car one after another, in a routine that start launches once
 * it has found the CarMover the routine reads.
 */
#include "game/world/WarmUpGraphics.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/vehicle/CarMover.h"

namespace game {

void WarmUpGraphics::start() {
    engine::GameObject* body = engine::Engine::get().findWithTag("body");
    if (!body || !(carMover = body->getComponent<CarMover>()))
        throw engine::FatalError("WarmUpGraphics: no car body with a CarMover");
    startRoutine(warmUpGraphics());
}

engine::Routine WarmUpGraphics::warmUpGraphics() {
    for (engine::Transform* t : objects) {
        if (!t) continue;
        // Kept across the wait, so the object can return to exactly where it stood.
        const glm::vec3 rest = t->position();
        t->setPosition({SHOW_X, rest.y, carMover->getPosZ()});
        co_await engine::waitSeconds(SHOW_SECONDS);
        t->setPosition(rest);
    }
}

}  // namespace game
