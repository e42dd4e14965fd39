#pragma once
// What a contact with traffic looks like, on top of what it does (CarCollisionDetector decides
// that): at a crash a short white-to-orange flash over the whole screen, a jolt of the camera,
// sparks and debris thrown from the contact point; at a light contact a small spray of sparks.
// Lives on the scene object "CrashEffects", whose children "crash_sparks" and "crash_debris" carry
// the particle emitters: their pools are made when the scene is, so a crash creates nothing.
// The flash is the HUD's sprite "Sprite_Impact_Flash" and the jolt the main camera's CameraJolt;
// both are optional (a scene without a HUD has no flash).
//
// All of it runs in game time and is over long before the continue offer freezes the game.

#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {
class Camera;
class ParticleSystem;
class UISprite;
}  // namespace engine

namespace game {

// A jolt of the main camera's view: a sharp knock that rings down in about half a second.
// Writes the camera's viewShake while it runs and puts it back to identity when it ends.
class CameraJolt : public engine::Component {
  public:
    std::string_view typeName() const override { return "CameraJolt"; }

    static constexpr float DECAY = 0.12f;    // seconds for the knock to fall to 1/e
    static constexpr float DURATION = 0.5f;  // then it is over

    // strength 1 is a crash at a moderate speed difference; side -1 knocks to the left, +1 right.
    virtual void kick(float strength, float side);
    // How hard the view is knocked now (0 when still).
    float amount() const { return amount_; }
    bool active() const { return age_ >= 0; }

    void awake() override;
    void lateUpdate() override;

  private:
    engine::Camera* camera_ = nullptr;
    float strength_ = 0, side_ = 1, age_ = -1, amount_ = 0;
};

class CrashEffects : public engine::Component {
  public:
    std::string_view typeName() const override { return "CrashEffects"; }

    static constexpr float FLASH_TIME = 0.15f;  // seconds from full to nothing
    static constexpr float FLASH_PEAK = 0.8f;   // alpha at the impact
    static constexpr int CRASH_SPARKS = 90, CRASH_DEBRIS = 30, SCRAPE_SPARKS = 16;

    engine::ParticleSystem* sparks = nullptr;
    engine::ParticleSystem* debris = nullptr;
    engine::UISprite* flash = nullptr;
    CameraJolt* jolt = nullptr;

    void start() override;
    void update() override;

    // A crash at `at` (world), speedDifference faster than the vehicle, the vehicle on `side`
    // (-1 left of the car, +1 right); `carried` is the world velocity of what the sparks fly off.
    virtual void crashAt(const glm::vec3& at, float speedDifference, float side, const glm::vec3& carried);
    // A light contact: a small spray of sparks on that side.
    virtual void scrapeAt(const glm::vec3& at, float side, const glm::vec3& carried);

    // The flash's alpha now (0 when none shows).
    float flashAlpha() const;
    int crashes() const { return crashes_; }
    int scrapes() const { return scrapes_; }

  private:
    void throwFrom(const glm::vec3& at, float side, const glm::vec3& carried);
    float flashAge_ = -1;
    int crashes_ = 0, scrapes_ = 0;
};

}  // namespace game
