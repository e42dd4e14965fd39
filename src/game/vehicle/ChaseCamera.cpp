#include "game/vehicle/ChaseCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderComponents.h"
#include "game/input/Controls.h"
#include "game/race/Globals.h"
#include "game/race/RaceReplay.h"
#include "game/save/SaveGameManager.h"
#include "game/vehicle/CarMover.h"

namespace game {

namespace {

// A rotation whose forward (+z) points along dir, up kept up.
glm::quat lookAlong(const glm::vec3& dir) {
    return glm::quatLookAtLH(glm::normalize(dir), glm::vec3(0, 1, 0));
}

}  // namespace

void ChaseCamera::start() {
    auto& eng = engine::Engine::get();
    camera_ = gameObject()->getComponent<engine::Camera>();
    main_ = eng.findWithTag("MainCamera");
    mainCamera_ = main_ ? main_->getComponent<engine::Camera>() : nullptr;
    engine::GameObject* body = eng.findWithTag("body");
    car_ = body ? body->getComponent<CarMover>() : nullptr;
    if (camera_) camera_->sendsPointerEvents = false;
}

void ChaseCamera::lateUpdate() {
    place(engine::Time::deltaTime());
}

void ChaseCamera::place(float dt) {
    if (!main_ || !car_) return;
    const glm::vec3 body = car_->transform()->position();
    // Across the road it follows the car with a short lag, so a lane change is seen as one.
    x_ = placed_ ? x_ + (body.x - x_) * std::min(1.0f, dt * sideFollow) : body.x;
    placed_ = true;
    // Along the road it rides with the main camera (the wreck's view after a crash included).
    const float z = main_->transform()->position().z;
    const glm::vec3 eye{x_, height, z - distanceBehind};
    const glm::vec3 target{(x_ + body.x) * 0.5f, lookHeight, body.z + lookAhead};
    transform()->setPosition(eye);
    transform()->setRotation(lookAlong(target - eye));
    if (camera_ && mainCamera_) {
        camera_->fieldOfView = mainCamera_->fieldOfView + extraFieldOfView;
        camera_->viewShake = mainCamera_->viewShake;
    }
}

void CameraSwitch::awake() {
    registerHandler("cameraPressed", [this] { cameraPressed(); });
}

void CameraSwitch::start() {
    auto& eng = engine::Engine::get();
    if (engine::GameObject* m = eng.findWithTag("MainCamera")) cockpit_ = m->getComponent<engine::Camera>();
    if (engine::GameObject* c = eng.find("Chase Camera")) chase_ = c->getComponent<engine::Camera>();
    apply();
}

void CameraSwitch::update() {
    if (cameraKeyPressed()) cameraPressed();
}

bool CameraSwitch::cameraKeyPressed() {
    // While the player drives (under the pause screen or a dialog the keys work the screen), and
    // all through a replay being watched: the view is the watcher's choice, not the race's.
    return (Controls::drive().driving() || RaceReplay::playing()) && actionPressed(Action::Camera);
}

void CameraSwitch::cameraPressed() {
    Globals::cameraView = Globals::cameraView == Globals::CameraView::CHASE ? Globals::CameraView::COCKPIT
                                                                            : Globals::CameraView::CHASE;
    SaveGameManager::saveCameraView(Globals::cameraView == Globals::CameraView::CHASE ? "CHASE" : "COCKPIT");
    apply();
}

void CameraSwitch::apply() {
    const bool chase = Globals::cameraView == Globals::CameraView::CHASE && chase_;
    if (cockpit_) cockpit_->setEnabled(!chase);
    if (chase_) chase_->setEnabled(chase);
}

}  // namespace game
