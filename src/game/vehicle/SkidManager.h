#pragma once
// Skid marks, tyre smoke and skid sounds of the player's car, and the speed a skid costs. Runs in
// the fixed step from the car's skid requests: braking hard or the launch marks both wheels,
// full steering lock at speed marks one side. Each side has one mark object that grows behind the
// car during a skid, stays on the road when the skid ends, and is taken back at the next one.

#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class GameObject;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace game {

class CarMover;
class SoundManager;

class SkidManager : public engine::Component {
  public:
    std::string_view typeName() const override { return "SkidManager"; }

    engine::GameObject* skidLeft = nullptr;
    engine::GameObject* skidRight = nullptr;
    engine::ParticleSystem* particleSmokeLeft = nullptr;
    engine::ParticleSystem* particleSmokeRight = nullptr;
    CarMover* carMover = nullptr;
    SoundManager* soundManager = nullptr;
    float carSpeed = 0;
    bool brakeToSkid = false, rightToSkid = false, leftToSkid = false, atLaunchToSkid = false;
    bool bothShouldSkid = false, leftShouldSkid = false, rightShouldSkid = false;
    bool skidding = false;
    bool canSkidSmoke = true, canSkidSound = true;
    bool canReset = false;
    bool hasGFX = true;
    glm::quat initRotLeft{1, 0, 0, 0}, initRotRight{1, 0, 0, 0};
    glm::vec3 initPosLeft{0.0f}, initPosRight{0.0f};
    engine::Transform* initParentLeft = nullptr;
    engine::Transform* initParentRight = nullptr;
    float markHeight = 0;  // world height of the marks at rest: the road's surface

    void start() override;
    void fixedUpdate() override;
    virtual void resetMarks();

  private:
    void growMark(engine::GameObject* mark, const glm::quat& restRotation, float dt);
    engine::Routine smokeGate();
    engine::Routine soundGate();
};

}  // namespace game
