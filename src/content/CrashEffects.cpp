/*
 * Builds a scene's crash effects: a jolt component on the main camera, and a root object carrying
 * game::CrashEffects with two child particle emitters, one for sparks and one for debris. The
 * emitters share a silent base set-up and then get their own look. mainCamera is used at once, so
 * it must not be null; the root is returned.
 */
#include "content/CrashEffects.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle/CrashEffects.h"

namespace content {

engine::GameObject* buildCrashEffects(engine::Scene& scene, engine::GameObject* mainCamera) {
    mainCamera->addComponent<game::CameraJolt>();
    engine::GameObject* root = scene.createObject("CrashEffects");
    root->addComponent<game::CrashEffects>();
    // Emitters only burst: they never play, and their pools hold a crash and a few scrapes.
    auto emitter = [&](const char* name) {
        engine::GameObject* o = scene.createObject(name, root);
        auto* ps = o->addComponent<engine::ParticleSystem>();
        ps->playOnAwake = false;
        ps->emissionRate = 0;
        ps->killBelowY = 0.2f;
        return ps;
    };
    engine::ParticleSystem* sparks = emitter("crash_sparks");
    sparks->maxParticles = 256;
    sparks->boxHalfExtents = {2.0f, 1.0f, 1.0f};
    sparks->startSpeed = 70;
    sparks->speedJitter = 0.6f;
    sparks->spread = 1.4f;
    sparks->gravity = 260;
    sparks->lifetime = 0.45f;
    sparks->color = {1.0f, 0.78f, 0.35f, 1.0f};
    sparks->size = 0.6f;
    sparks->stretch = 3.0f;  // streaks along their flight
    sparks->fadeWithAge = true;

    // Debris starts slower than the sparks but lives twice as long, so it flies further: 45 x 0.9
    // is about 40 units against 70 x 0.45, about 31, before jitter and gravity.
    engine::ParticleSystem* debris = emitter("crash_debris");
    debris->maxParticles = 96;
    debris->boxHalfExtents = {3.0f, 1.5f, 1.5f};
    debris->startSpeed = 45;
    debris->speedJitter = 0.5f;
    debris->spread = 1.1f;
    debris->gravity = 180;
    debris->lifetime = 0.9f;
    debris->color = {0.16f, 0.16f, 0.18f, 1.0f};
    debris->size = 1.3f;
    debris->fadeWithAge = true;
    return root;
}

}  // namespace content
