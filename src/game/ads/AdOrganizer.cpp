#include "game/ads/AdOrganizer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/ads/LocalAdService.h"
#include "game/ads/MyAdmobManager.h"

namespace game {

void AdOrganizer::awake() {
    firstStart = true;
}

void AdOrganizer::start() {
    adTimer = 50;
    if (!gameObject()->transform()->parent()) engine::Engine::get().dontDestroyOnLoad(gameObject());
}

void AdOrganizer::update() {
    LocalAdService::instance().tick(engine::Time::realtimeSinceStartup());
    MyAdmobManager::handlePendingEvents();
}

void AdOrganizer::fixedUpdate() {
    adTimer += engine::Time::deltaTime();
}

void AdOrganizer::onApplicationPause(bool /*paused*/) {
    // Only the first report matters: it marks the end of the first start.
    firstStart = false;
}

}  // namespace game
