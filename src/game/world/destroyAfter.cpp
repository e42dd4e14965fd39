#include "game/world/destroyAfter.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace game {

void destroyAfter::update() {
    timer += engine::Time::deltaTime();
    // Destruction is deferred and asked for once; later frames of the same step change nothing.
    if (timer >= destroyTime) engine::Engine::get().destroy(gameObject());
}

}  // namespace game
