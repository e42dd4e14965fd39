/*
 * Builds an endless road from a limited stock of pieces by reusing those the camera has passed.
 * awake checks the sets, lays out the first one and places weather and night cars; fixedUpdate
 * then compares the camera's z with the next piece to pass and with the current weather emitter.
 * activeYol is that next piece, sonYol the farthest one of the active set, and curYolRepeat counts
 * passes over the set. After its last repetition the following set takes over, and the last set
 * leads back to the first.
 */
#include "game/world/YolManager2.h"

#include "engine/render/Environment.h"  // the sky flash of a thunder clap

#include <algorithm>
#include <cstddef>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/sound/SoundManager.h"
#include "game/world/YolSet.h"

namespace game {

namespace {

int sizeOf(std::span<engine::Transform* const> s) {
    return static_cast<int>(s.size());
}

}  // namespace

int YolManager2::repeatsOf(int setNo) const {
    // Checked in awake: one entry per set, each at least 1.
    return yolRepeats[static_cast<std::size_t>(setNo)];
}

int YolManager2::followingSet(int setNo) const {
    return setNo + 1 < static_cast<int>(yolSetleri.size()) ? setNo + 1 : 0;
}

void YolManager2::awake() {
    // A scene without these is a broken build; the level's road data is checked when it is read,
    // so reaching here with bad sets is a programming error in a scene builder.
    if (yolSetleri.size() < 2)
        throw engine::FatalError("YolManager2: a road needs at least two road sets, the scene has " +
                                 std::to_string(yolSetleri.size()));
    for (std::size_t i = 0; i < yolSetleri.size(); ++i) {
        if (!yolSetleri[i] || yolSetleri[i]->getYolParcalari().empty())
            throw engine::FatalError("YolManager2: road set " + std::to_string(i) + " has no pieces");
        for (engine::Transform* t : yolSetleri[i]->getYolParcalari())
            if (!t)
                throw engine::FatalError("YolManager2: road set " + std::to_string(i) + " has a null piece");
    }
    // Content errors: a missing or non-positive repeat count lays the set once.
    if (yolRepeats.size() != yolSetleri.size())
        spdlog::warn("YolManager2: {} repeat counts for {} road sets; missing ones lay their set once",
                     yolRepeats.size(), yolSetleri.size());
    // Growing fills in 1 and surplus entries are cut off, so repeatsOf can index by set number.
    yolRepeats.resize(yolSetleri.size(), 1);
    for (int& r : yolRepeats) {
        if (r < 1) {
            spdlog::warn("YolManager2: repeat count {} clamped to 1", r);
            r = 1;
        }
    }
    // With a length of zero the pieces would all lie at one z, and a negative one would lay the
    // road backwards.
    if (yollarArasiFark <= 0) {
        spdlog::warn("YolManager2: piece length {} clamped to 1", yollarArasiFark);
        yollarArasiFark = 1;
    }

    engine::GameObject* cam = engine::Engine::get().findWithTag("MainCamera");
    if (!cam) throw engine::FatalError("YolManager2: no object tagged \"MainCamera\"");
    cameraTransform = cam->transform();
    activeYolSetNo = 0;
    activeYol = 0;
    curYolRepeat = 1;
    activefxNo = 0;

    activeYolSet = yolSetleri[0]->getYolParcalari();
    sonYol = sizeOf(activeYolSet) - 1;
    initalizeYolParcalari();

    if ((snowOn || rainOn) && activeYolSet.size() < 2)
        throw engine::FatalError("YolManager2: weather needs at least two pieces in the first road set");
    if (snowOn) initSnow();
    if (rainOn) initRain();
    if (isNight) initNightCars();
}

void YolManager2::start() {
    engine::GameObject* sm = engine::Engine::get().find("SoundManager");
    if (!sm || !(soundManager = sm->getComponent<SoundManager>()))
        throw engine::FatalError("YolManager2: no object \"SoundManager\" with a SoundManager");
}

void YolManager2::initalizeYolParcalari() {
    initYol(activeYolSet);
}

// The first piece is the anchor and keeps its place; each later one is set from the one before. An
// anchor at z 100 and a length of 50 give 150, 200 and so on.
void YolManager2::initYol(std::span<engine::Transform* const> yollar) {
    for (std::size_t i = 1; i < yollar.size(); ++i) {
        glm::vec3 p = yollar[i]->position();
        p.z = yollar[i - 1]->position().z + yollarArasiFark;
        p.x = 0;
        yollar[i]->setPosition(p);
    }
}

void YolManager2::setActive(std::span<engine::Transform* const> yollar) {
    glm::vec3 p = yollar[0]->position();
    p.x = 0;
    // The end of the outgoing set has to be read before activeYolSet and sonYol are replaced
    // below. When stepRoad has already laid this set out, the same positions result, since sonYol
    // does not move in the last repetition.
    p.z = activeYolSet[static_cast<std::size_t>(sonYol)]->position().z + yollarArasiFark;
    yollar[0]->setPosition(p);
    activeYolSet = yollar;
    activeYol = 0;
    sonYol = sizeOf(yollar) - 1;
    initYol(yollar);
}

void YolManager2::fixedUpdate() {
    const float camZ = cameraTransform->position().z;
    stepRoad(camZ);
    if (snowOn || rainOn) stepWeather(camZ);
    if (rainOn) stepThunder(engine::Time::deltaTime());
}

void YolManager2::stepRoad(float camZ) {
    engine::Transform* piece = activeYolSet[static_cast<std::size_t>(activeYol)];
    // A piece counts as passed once the camera is yolFarkToPass beyond its position, and at most
    // one is handled per step.
    if (camZ < piece->position().z + yolFarkToPass) return;

    // With three pieces and two repetitions, the first three passes move pieces ahead and the next
    // three leave them behind.
    if (curYolRepeat == repeatsOf(activeYolSetNo)) {
        // Last repetition: the pieces stay behind; the next set is laid out ahead in one go as
        // soon as the first piece is passed, and the night cars are reshuffled behind the camera.
        if (activeYol == 0) {
            nextActiveYolSetNo = followingSet(activeYolSetNo);
            nextActiveYolSet = yolSetleri[static_cast<std::size_t>(nextActiveYolSetNo)]->getYolParcalari();
            glm::vec3 p = nextActiveYolSet[0]->position();
            p.x = 0;
            p.z = activeYolSet[static_cast<std::size_t>(sonYol)]->position().z + yollarArasiFark;
            nextActiveYolSet[0]->setPosition(p);
            initYol(nextActiveYolSet);
        } else if (isNight && activeYol == 1) {
            initNightCars();
        }
    } else {
        // The passed piece jumps beyond the farthest and becomes the farthest itself: pieces at 0,
        // 50 and 100 with a length of 50 turn into 150, 50 and 100, and sonYol wraps from 2 to 0.
        glm::vec3 p = piece->position();
        p.z = activeYolSet[static_cast<std::size_t>(sonYol)]->position().z + yollarArasiFark;
        piece->setPosition(p);
        sonYol = sonYol + 1 < sizeOf(activeYolSet) ? sonYol + 1 : 0;
    }

    if (++activeYol == sizeOf(activeYolSet)) {
        activeYol = 0;
        if (++curYolRepeat > repeatsOf(activeYolSetNo)) {
            curYolRepeat = 1;
            activeYolSetNo = followingSet(activeYolSetNo);
            setActive(yolSetleri[static_cast<std::size_t>(activeYolSetNo)]->getYolParcalari());
        }
    }
}

void YolManager2::stepWeather(float camZ) {
    engine::Transform* e = fxParticles[static_cast<std::size_t>(activefxNo)]->transform();
    if (camZ < e->position().z + yolFarkToPass) return;
    // The two emitters leapfrog: the passed one goes one piece length beyond the other, which then
    // becomes the one to watch. From 0 and 50 with a length of 50, the first lands at 100.
    const engine::Transform* other = fxParticles[static_cast<std::size_t>(1 - activefxNo)]->transform();
    glm::vec3 p = e->position();
    p.z = other->position().z + yollarArasiFark;
    e->setPosition(p);
    activefxNo = 1 - activefxNo;
}

void YolManager2::stepThunder(float dt) {
    thunderTimer += dt;
    if (thunderTimer > thunderInterval) {
        startRoutine(waitAndPlayThunderSound());
        // The interval counts from here, not from the sound, so THUNDER_DELAY does not stretch it.
        thunderTimer = 0;
        // The integer range excludes its upper bound, as the car indices in initNightCars rely on,
        // so the + 1 lets MAX_THUNDER_INTERVAL itself be drawn.
        thunderInterval =
            static_cast<float>(engine::Random::range(MIN_THUNDER_INTERVAL, MAX_THUNDER_INTERVAL + 1));
    }
}

engine::Routine YolManager2::waitAndPlayThunderSound() {
    co_await engine::waitSeconds(THUNDER_DELAY);
    ++thundersPlayed;
    soundManager->playRandomThunder();
    debugLog("thunder {} at {:.2f} s", thundersPlayed, engine::Time::time());
    // The sky lights up with the clap and fades over a fraction of a second (windowed scenes have
    // an Environment; headless ones do not).
    if (engine::GameObject* envObj = engine::Engine::get().find("Environment"))
        if (auto* env = envObj->getComponent<engine::Environment>()) {
            env->flash = 1.0f;
            while (env->flash > 0.0f) {
                co_await engine::nextFrame();
                // Scaling by the frame time keeps the fade's length independent of the frame rate,
                // and the max brings the flash to exactly 0, which ends the loop.
                env->flash = std::max(0.0f, env->flash - THUNDER_FLASH_FADE * engine::Time::deltaTime());
            }
        }
}

void YolManager2::createEmitters(const char* resource, const glm::quat& rotation) {
    auto& eng = engine::Engine::get();
    for (engine::GameObject*& fx : fxParticles) fx = eng.instantiate(resource, {0, FX_HEIGHT, 0}, rotation);
    // The emitters are created at x and z 0 and moved over the first pieces here, so activeYolSet
    // has to be set and laid out already.
    initParticlePositions();
}

void YolManager2::initSnow() {
    // glm::quat takes w first, so this is the identity: no rotation.
    createEmitters(SNOW_RESOURCE, glm::quat(1, 0, 0, 0));
}

void YolManager2::initRain() {
    createEmitters(RAIN_RESOURCE, rainRotation);
}

void YolManager2::initParticlePositions() {
    for (std::size_t i = 0; i < fxParticles.size(); ++i) {
        const glm::vec3 piece = activeYolSet[i]->position();
        fxParticles[i]->transform()->setPosition({piece.x, FX_HEIGHT, piece.z});
    }
}

void YolManager2::initNightCars() {
    // Parking all the cars first takes away those placed before, so each call puts out at most one
    // per side.
    resetNightCarPositions();
    if (!leftCars.empty())
        leftCars[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(leftCars.size())))]
            ->localPosition = leftCarPosition;
    if (!rightCars.empty())
        rightCars[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(rightCars.size())))]
            ->localPosition = rightCarPosition;
}

void YolManager2::resetNightCarPositions() {
    for (auto* group : {&leftCars, &rightCars})
        for (engine::Transform* t : *group) t->localPosition = {0, 0, NIGHT_CAR_PARK_Z};
}

}  // namespace game
