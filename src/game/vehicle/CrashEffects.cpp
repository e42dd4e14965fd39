/*
 * Turns a crash into particles, a camera jolt and a fading screen flash, and a scrape into sparks
 * alone. start() looks up the pieces and each is checked for null at use, so a scene that lacks
 * some still plays the rest. The jolt and the flash each run on an age that is negative while
 * idle: an impact sets it to 0, the per-frame callback advances it, and reaching the end puts it
 * back to -1.
 */
#include "game/vehicle/CrashEffects.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Widgets.h"

namespace game {

namespace {
constexpr float kTwoPi = 6.28318530718f;
}  // namespace

// ---------------------------------------------------------------- the camera's jolt

void CameraJolt::awake() {
    camera_ = gameObject()->getComponent<engine::Camera>();
}

// A kick during a running jolt replaces it: the clock restarts and the strength left over is
// dropped, not added. A negative strength counts as 0, and a side of 0 as the right.
void CameraJolt::kick(float strength, float side) {
    strength_ = std::max(strength, 0.0f);
    side_ = side < 0 ? -1.0f : 1.0f;
    age_ = 0;
    amount_ = strength_;
}

void CameraJolt::lateUpdate() {
    if (age_ < 0) return;
    age_ += engine::Time::deltaTime();
    if (age_ >= DURATION) {
        age_ = -1;
        amount_ = 0;
        // The decay has not reached zero by now (exp(-0.5 / 0.12) is about 0.016), so without this
        // reset the last small offset would stay on the view.
        if (camera_) camera_->viewShake = glm::mat4(1.0f);
        return;
    }
    amount_ = strength_ * std::exp(-age_ / DECAY);
    if (!camera_) return;
    // Knocked away from the side that was hit and down, then ringing out: a few fast wobbles.
    const float t = age_;
    // At strength 1 and side 1 the first instant gives (-1.2, -1.4, 0). The axes swing at
    // different rates, so they drift apart after that.
    const glm::vec3 offset{-side_ * 1.2f * amount_ * std::cos(kTwoPi * 7.0f * t),
                           -1.4f * amount_ * std::cos(kTwoPi * 11.0f * t), 0.0f};
    const glm::vec3 euler = glm::radians(glm::vec3(2.0f * amount_ * std::sin(kTwoPi * 9.0f * t + 0.6f), 0.0f,
                                                   side_ * 3.0f * amount_ * std::cos(kTwoPi * 6.0f * t)));
    camera_->viewShake = glm::translate(glm::mat4(1.0f), -offset) * glm::mat4_cast(glm::quat(euler));
}

// ---------------------------------------------------------------- sparks, debris and the flash

void CrashEffects::start() {
    for (engine::Transform* child : transform()->children()) {
        engine::GameObject* o = child->gameObject();
        if (o->name() == "crash_sparks") sparks = o->getComponent<engine::ParticleSystem>();
        if (o->name() == "crash_debris") debris = o->getComponent<engine::ParticleSystem>();
    }
    auto& eng = engine::Engine::get();
    // Inactive objects are searched too, so the sprite is found even if the scene already keeps it
    // hidden.
    if (engine::GameObject* f = eng.activeScene().findIncludingInactive("Sprite_Impact_Flash")) {
        flash = f->getComponent<engine::UISprite>();
        f->setActive(false);
    }
    if (engine::GameObject* cam = eng.findWithTag("MainCamera")) jolt = cam->getComponent<CameraJolt>();
}

// Aims both emitters but emits nothing; the callers do that next. A scrape therefore moves the
// debris emitter as well, without a burst from it.
void CrashEffects::throwFrom(const glm::vec3& at, float side, const glm::vec3& carried) {
    for (engine::ParticleSystem* ps : {sparks, debris}) {
        if (!ps) continue;
        ps->transform()->setPosition(at);
        // Thrown up and out toward the side of the contact, along with what they fly off.
        ps->direction = glm::vec3(0.6f * side, 1.0f, 0.35f);
        ps->inheritVelocity = carried;
    }
}

void CrashEffects::crashAt(const glm::vec3& at, float speedDifference, float side, const glm::vec3& carried) {
    ++crashes_;
    throwFrom(at, side, carried);
    if (sparks) sparks->emitBurst(CRASH_SPARKS);
    if (debris) debris->emitBurst(CRASH_DEBRIS);
    // The speed difference sets the jolt within limits: 90 gives 1, while 45 gives 0.5 and is
    // raised to 0.6, and 180 gives 2 and is cut to 1.6.
    if (jolt) jolt->kick(std::clamp(speedDifference / 90.0f, 0.6f, 1.6f), side);
    flashAge_ = 0;
    if (flash) {
        flash->gameObject()->setActive(true);
        flash->color = glm::vec4(1.0f, 0.95f, 0.85f, FLASH_PEAK);
    }
}

void CrashEffects::scrapeAt(const glm::vec3& at, float side, const glm::vec3& carried) {
    ++scrapes_;
    throwFrom(at, side, carried);
    if (sparks) sparks->emitBurst(SCRAPE_SPARKS);
}

float CrashEffects::flashAlpha() const {
    if (flashAge_ < 0) return 0;
    // Squaring the share of time left makes the flash drop fast at first: halfway, at 0.075 s, k
    // is 0.5 and the alpha 0.2, a quarter of the peak.
    const float k = 1.0f - flashAge_ / FLASH_TIME;
    return FLASH_PEAK * k * k;
}

void CrashEffects::update() {
    if (flashAge_ < 0) return;
    flashAge_ += engine::Time::deltaTime();
    if (flashAge_ >= FLASH_TIME) {
        flashAge_ = -1;
        if (flash) flash->gameObject()->setActive(false);
        return;
    }
    if (!flash) return;
    // White at the impact, burning down through orange as it fades.
    const float u = flashAge_ / FLASH_TIME;
    flash->color = glm::vec4(1.0f, 0.95f - 0.4f * u, 0.85f - 0.75f * u, flashAlpha());
}

}  // namespace game
