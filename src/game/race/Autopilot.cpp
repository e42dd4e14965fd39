#include "game/race/Autopilot.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "game/race/GameStateManager.h"
#include "game/traffic/RandomCarSpawner.h"
#include "game/vehicle/CarMover.h"

namespace game {

void Autopilot::start() {
    auto& eng = engine::Engine::get();
    engine::GameObject* body = eng.findWithTag("body");
    if (!body || !(car_ = body->getComponent<CarMover>())) throw engine::FatalError("Autopilot: no car");
    if (engine::GameObject* s = eng.find("RandomCarSpawner")) spawner_ = s->getComponent<RandomCarSpawner>();
}

void Autopilot::update() {
    using engine::Input;
    // Gas: a finger resting in the lower right of the screen, as a player holds it.
    if (!holding_) {
        Input::queueTouch(FINGER, static_cast<float>(engine::Screen::width()) * 0.8f,
                          static_cast<float>(engine::Screen::height()) * 0.15f);
        holding_ = true;
    }
    // Steering: tilt toward the lane centre; the car turns tilt x into steering by its sensitivity.
    const float laneX =
        spawner_ ? spawner_->getLanes()[static_cast<std::size_t>(std::clamp(targetLane, 0, 3))] : 0.0f;
    const float want = std::clamp((laneX - car_->getPosX()) * steerGain, -1.0f, 1.0f);
    Input::setAcceleration({want / car_->sensH + GameStateManager::accOffset, 0.0f, -1.0f});

    topSpeed = std::max(topSpeed, car_->getSpeed());
    distance += static_cast<double>(car_->getSpeed()) * engine::Time::deltaTime() * car_->speedFactor;
}

void Autopilot::onDisable() {
    if (holding_) engine::Input::queueRelease(FINGER);
    holding_ = false;
}

}  // namespace game
