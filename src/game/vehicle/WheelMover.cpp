/*
 * Copies the motion of body-mounted reference points onto the free wheels and the shadow in world
 * space. WheelMover::start resolves the transforms and records the rest heights and the shadow's
 * pitch before update changes them; update then derives each wheel from its own dummy. WheelSpin
 * works apart from this, turning its object by the distance the car covers, while ShadowMover
 * shares followFlat with the car's shadow.
 */
#include "game/vehicle/WheelMover.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/vehicle/CarMover.h"

namespace game {

namespace {

// The car's own parts first; the free wheels and the shadow may stand apart in the scene.
engine::Transform* need(engine::GameObject* root, std::string_view name) {
    engine::GameObject* g = root->findDescendant(name);
    if (!g) g = engine::Engine::get().activeScene().findIncludingInactive(name);
    // Failing here lets WheelMover::update use the pointers without null checks.
    if (!g) throw engine::FatalError("WheelMover: the car lacks \"" + std::string(name) + "\"");
    return g->transform();
}

// Follows a reference point in x and z (keeping its own y) and takes the Euler angles
// (rest pitch, the point's yaw, the point's roll).
void followFlat(engine::Transform* t, const engine::Transform* dummy, float restPitchDeg) {
    glm::vec3 p = t->position();
    const glm::vec3 d = dummy->position();
    t->setPosition({d.x, p.y, d.z});
    const glm::vec3 e = glm::eulerAngles(dummy->rotation());
    // Only the rest pitch is in degrees; glm::eulerAngles returns radians, so e.y and e.z go in as
    // they are.
    t->setRotation(glm::quat(glm::vec3(glm::radians(restPitchDeg), e.y, e.z)));
}

// Writes the given components into the wheel's current world rotation quaternion.
void setTurn(engine::Transform* wheel, float y, float z) {
    glm::quat q = wheel->rotation();
    q.y = y;
    q.z = z;
    wheel->setRotation(q);
}

void setLocalY(engine::Transform* t, float y) {
    t->localPosition.y = y;
}

}  // namespace

void WheelMover::start() {
    engine::GameObject* root = gameObject();
    dummyToFollowFL = need(root, "front_left_dummy");
    dummyToFollowFR = need(root, "front_right_dummy");
    dummyToFollowRL = need(root, "rear_left_dummy");
    dummyToFollowRR = need(root, "rear_right_dummy");
    dummyToFollowShadow = need(root, "shadow_dummy");
    wheelTransformFL = need(root, "front_left");
    wheelTransformFR = need(root, "front_right");
    wheelTransformRL = need(root, "rear_left");
    wheelTransformRR = need(root, "rear_right");
    shadowTransform = need(root, "shadow_car");
    wheelFL = need(root, "wheel_FL");
    wheelFR = need(root, "wheel_FR");
    wheelRL = need(root, "wheel_RL");
    wheelRR = need(root, "wheel_RR");
    wheelFirstPosY_FL = wheelFL->localPosition.y;
    wheelFirstPosY_FR = wheelFR->localPosition.y;
    wheelFirstPosY_RL = wheelRL->localPosition.y;
    wheelFirstPosY_RR = wheelRR->localPosition.y;
    // followFlat rewrites the whole rotation on every update, so the rest pitch is read once,
    // here.
    shadowFirstRotX = glm::degrees(glm::eulerAngles(shadowTransform->rotation()).x);
}

void WheelMover::update() {
    struct Wheel {
        engine::Transform* wheel;
        engine::Transform* dummy;
        int kind;  // 0 front left, 1 front right, 2 rear left, 3 rear right
    };
    for (const Wheel w :
         {Wheel{wheelTransformFL, dummyToFollowFL, 0}, Wheel{wheelTransformFR, dummyToFollowFR, 1},
          Wheel{wheelTransformRL, dummyToFollowRL, 2}, Wheel{wheelTransformRR, dummyToFollowRR, 3}}) {
        const glm::quat r = w.dummy->rotation();
        const float qz = r.z, qy = r.y;
        glm::vec3 d = w.dummy->position();
        const glm::vec3 p = w.wheel->position();
        // qz is a quaternion component, not an angle. The left wheel shifts only for positive
        // values and the right one only for the others: 0.05 moves the left wheel by 0.1 along x.
        if ((w.kind == 0 && qz > 0) || (w.kind == 1 && qz <= 0)) d.x += 2 * qz;
        w.wheel->setPosition({d.x, p.y, d.z});
        switch (w.kind) {
            case 0:
                // The front wheels exaggerate the yaw component by 2.1 and lean against the roll
                // for one sign only: qz = 0.04 gives the left wheel -0.03 and the right one 0.
                setTurn(w.wheel, 2.1f * qy, qz > 0 ? -0.75f * qz : 0.0f);
                break;
            case 1:
                setTurn(w.wheel, 2.1f * qy, qz <= 0 ? -0.75f * qz : 0.0f);
                break;
            case 2:
                // The rear wheels take the yaw component as it is and a third of the roll,
                // reversed: 0.06 becomes -0.02.
                setTurn(w.wheel, qy, std::max(qz, 0.0f) / -3.0f);
                break;
            default:
                setTurn(w.wheel, qy, std::min(qz, 0.0f) / -3.0f);
                break;
        }
    }
    // The meshes rise and fall with the body's roll.
    const float flZ = dummyToFollowFL->rotation().z;
    // Each branch moves one side's meshes, and the other pair keeps the height it last had. With
    // flZ = -0.04, wheelFR sits 0.2 below the front left rest height; in the else branch the minus
    // sign makes a positive roll a drop too.
    if (flZ < 0) {
        setLocalY(wheelFR, wheelFirstPosY_FL + 5 * flZ);
        setLocalY(wheelRR, wheelFirstPosY_RL + 5 * dummyToFollowRL->rotation().z);
    } else {
        setLocalY(wheelFL, wheelFirstPosY_FR - 5 * dummyToFollowFR->rotation().z);
        setLocalY(wheelRL, wheelFirstPosY_RR - 5 * dummyToFollowRR->rotation().z);
    }
    followFlat(shadowTransform, dummyToFollowShadow, shadowFirstRotX);
}

void WheelSpin::start() {
    if (engine::GameObject* body = engine::Engine::get().findWithTag("body"))
        car_ = body->getComponent<CarMover>();
}

void WheelSpin::update() {
    if (!car_ || radius <= 0) return;
    constexpr float kTwoPi = 6.28318531f;
    // Distance over radius is the turn in radians: 0.54 units on a radius of 2.7 is 0.2, while 2.7
    // units would be 1 and is held to 0.55.
    const float roll = car_->getSpeed() * car_->speedFactor * engine::Time::deltaTime() / radius;
    // fmod drops full turns, so the angle stays small and keeps its float precision on a long
    // drive.
    angle = std::fmod(angle + std::clamp(roll, -MAX_TURN_PER_FRAME, MAX_TURN_PER_FRAME), kTwoPi);
    transform()->localRotation = glm::angleAxis(angle, glm::vec3(1, 0, 0));
}

void ShadowMover::start() {
    firstRotX = glm::degrees(glm::eulerAngles(transform()->rotation()).x);
}

void ShadowMover::update() {
    if (dummyToFollow) followFlat(transform(), dummyToFollow, firstRotX);
}

}  // namespace game
