/*
 * Reads the car's skid requests in the fixed step and turns them into marks, smoke, sound and lost
 * speed. A skid runs in a cycle: its marks grow while attached to the car, are detached when it
 * ends, and return to their first parents when the next one begins. That return relies on the
 * parents and local poses start() records before anything has moved. Two timed routines open and
 * close the flags that limit smoke and sound.
 */
#include "game/vehicle/SkidManager.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "game/race/GameStateManager.h"
#include "game/sound/SoundManager.h"
#include "game/vehicle/CarMover.h"

namespace game {

void SkidManager::start() {
    auto& eng = engine::Engine::get();
    engine::GameObject* body = eng.findWithTag("body");
    if (!body || !(carMover = body->getComponent<CarMover>()))
        throw engine::FatalError("SkidManager: no car body with a CarMover");
    engine::GameObject* sm = eng.find("SoundManager");
    if (!sm || !(soundManager = sm->getComponent<SoundManager>()))
        throw engine::FatalError("SkidManager: no \"SoundManager\"");
    engine::GameObject* root = gameObject();
    skidLeft = root->findDescendant("skid_left");
    skidRight = root->findDescendant("skid_right");
    if (!skidLeft || !skidRight)
        throw engine::FatalError("SkidManager: the car lacks \"skid_left\"/\"skid_right\"");
    // Unlike the objects above, the smoke emitters may be missing, so each use checks them.
    if (auto* g = root->findDescendant("particle_skid_smoke_left"))
        particleSmokeLeft = g->getComponent<engine::ParticleSystem>();
    if (auto* g = root->findDescendant("particle_skid_smoke_right"))
        particleSmokeRight = g->getComponent<engine::ParticleSystem>();
    initRotLeft = skidLeft->transform()->localRotation;
    initRotRight = skidRight->transform()->localRotation;
    initPosLeft = skidLeft->transform()->localPosition;
    initPosRight = skidRight->transform()->localPosition;
    initParentLeft = skidLeft->transform()->parent();
    initParentRight = skidRight->transform()->parent();
    // The left mark's height serves both sides, and growMark holds them to it.
    markHeight = skidLeft->transform()->position().y;
    skidLeft->setActive(false);
    skidRight->setActive(false);
}

void SkidManager::fixedUpdate() {
    const float dt = engine::Time::deltaTime();
    carSpeed = carMover->getSpeed();
    // Outside RUNNING a skid under way is neither grown nor ended; it is picked up again once the
    // state returns.
    if (GameStateManager::gameState != GameState::RUNNING) return;
    brakeToSkid = carMover->getBrakeToSkid();
    rightToSkid = carMover->getRightToSkid();
    leftToSkid = carMover->getLeftToSkid();
    atLaunchToSkid = carMover->getAtLaunchToSkid();
    // A launch skids at any speed, braking only above 80 and steering only above 100. The steering
    // skids also need canSkidSmoke, so one held on its own ends when smokeGate clears that flag,
    // leaving its mark behind, and a new one can begin when the flag is set again.
    bothShouldSkid = atLaunchToSkid || (brakeToSkid && carSpeed > 80);
    leftShouldSkid = canSkidSmoke && leftToSkid && carSpeed > 100;
    rightShouldSkid = canSkidSmoke && rightToSkid && carSpeed > 100;

    if (bothShouldSkid || leftShouldSkid || rightShouldSkid) {
        // False for the first skid, whose marks are still as start() left them; the end of a skid
        // sets it.
        if (canReset) {
            resetMarks();
            canReset = false;
        }
        skidding = true;
        if (bothShouldSkid || leftShouldSkid) growMark(skidLeft, initRotLeft, dt);
        if (bothShouldSkid || rightShouldSkid) growMark(skidRight, initRotRight, dt);
        // Above 120 a skid costs 12 units of speed per second, and above 200 it costs 20: half a
        // second at about 150 takes off 6. At 120 or less it costs nothing.
        if (carSpeed > 120) carMover->setSpeed(carSpeed - dt * (carSpeed > 200 ? 20.0f : 12.0f));
        if (canSkidSmoke) {
            startRoutine(smokeGate());
            // soundGate clears this flag for half a second, so a held skid does not restart the
            // smoke and the clip on each fixed step.
            if (canSkidSound) {
                if (bothShouldSkid || leftShouldSkid) {
                    if (particleSmokeLeft) particleSmokeLeft->play();
                    if ((bothShouldSkid || rightShouldSkid) && particleSmokeRight) particleSmokeRight->play();
                } else if (rightShouldSkid && particleSmokeRight) {
                    particleSmokeRight->play();
                }
                if (atLaunchToSkid)
                    soundManager->playLaunchSkidAudio();
                else
                    soundManager->playSkidAudio();
                startRoutine(soundGate());
            }
        }
    } else if (skidding) {
        if (particleSmokeLeft) particleSmokeLeft->stop();
        if (particleSmokeRight) particleSmokeRight->stop();
        skidding = false;
        // The marks stay where they lie on the road.
        skidLeft->transform()->setParent(nullptr, true);
        skidRight->transform()->setParent(nullptr, true);
        canReset = true;
    }
}

void SkidManager::growMark(engine::GameObject* mark, const glm::quat& restRotation, float dt) {
    if (!mark->activeSelf()) mark->setActive(true);
    engine::Transform* t = mark->transform();
    // Growth follows the distance covered: at speed 100 a step of 0.02 s adds 16.2 to the scale.
    t->localScale.x += carSpeed * dt * 8.1f;
    // The mark follows the car's heading but not the body's lean: a long mark tilted by the dive
    // of a hard stop or the roll of full lock would lift its far end off the road.
    const glm::vec3 ahead = carMover->transform()->forward();
    // Taking only x and z of the forward vector leaves the heading alone; a car pointing straight
    // along +z gives angle 0, so the mark keeps its rest rotation.
    t->setRotation(glm::angleAxis(std::atan2(ahead.x, ahead.z), glm::vec3(0, 1, 0)) * restRotation);
    glm::vec3 p = t->position();
    p.y = markHeight;
    t->setPosition(p);
}

void SkidManager::resetMarks() {
    struct Mark {
        engine::GameObject* obj;
        engine::Transform* parent;
        glm::vec3 pos;
        glm::quat rot;
    };
    for (const Mark m : {Mark{skidLeft, initParentLeft, initPosLeft, initRotLeft},
                         Mark{skidRight, initParentRight, initPosRight, initRotRight}}) {
        engine::Transform* t = m.obj->transform();
        // The parent comes first, because the saved position and rotation are local to it.
        t->setParent(m.parent, false);
        t->localScale.x = 1;
        t->localPosition = m.pos;
        t->localRotation = m.rot;
        // Hidden again so that a side not taking part in the new skid shows nothing; growMark
        // switches on the ones that do.
        m.obj->setActive(false);
    }
}

// Smoke stays allowed for half a second after the start, then is held back for another half.
engine::Routine SkidManager::smokeGate() {
    co_await engine::waitSeconds(0.5);
    canSkidSmoke = false;
    co_await engine::waitSeconds(0.5);
    canSkidSmoke = true;
}

engine::Routine SkidManager::soundGate() {
    canSkidSound = false;
    co_await engine::waitSeconds(0.5);
    canSkidSound = true;
}

}  // namespace game
