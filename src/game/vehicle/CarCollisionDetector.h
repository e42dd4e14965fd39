#pragma once
// What happens when the player's car touches traffic: a crash (entering any volume of a vehicle
// 35 or more slower than the car), or a light contact that costs speed and knocks the vehicle
// aside; the revival after a crash with a blinking, unhittable car; and the stall rescue.
// Lives on the car body (tag "body") next to its box Collider, CarMover and CarCrashedMover.
//
// The volumes touched are children of a traffic vehicle, tagged "left_trigger", "right_trigger"
// or "back_trigger"; the vehicle (the volume's parent) carries TrafficMover and
// TrafficCrashedMover. Other volumes are no traffic and are ignored.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class Collider;
class GameObject;
class Renderer;
class Transform;
}  // namespace engine

namespace game {

class AmbulanceController;
class CarCrashedMover;
class CarMover;
class CrashEffects;
class SoundManager;
class TrafficMover;

class CarCollisionDetector : public engine::Component {
  public:
    std::string_view typeName() const override { return "CarCollisionDetector"; }

    // A contact this much faster than the vehicle (speed units) or more is a crash.
    static constexpr float CRASH_SPEED_DIFFERENCE = 35;
    static constexpr int BLINK_TOGGLES = 20;
    static constexpr double REVIVAL_WAIT = 1.05;  // seconds of game time
    // Below this speed the car is rescued back onto the road.
    static constexpr float STALL_SPEED = 10;

    // Near misses reported in this race (the HUD scores them; dumps and tests read this).
    static inline int nearMisses = 0;
    // The race's longest streak: near misses each within STREAK_WINDOW seconds of game time of
    // the one before. A lone near miss is a streak of 1.
    static inline int bestStreak = 0;
    static constexpr double STREAK_WINDOW = 3.0;
    // Counts one near miss of the race, and the streak it belongs to, at the current game time.
    static void countNearMiss();

    CarMover* carMover = nullptr;
    engine::Transform* carTransform = nullptr;
    AmbulanceController* ambulanceController = nullptr;  // optional light controller of the body
    CarCrashedMover* carCrashedMover = nullptr;
    SoundManager* soundManager = nullptr;
    CrashEffects* crashEffects = nullptr;  // optional: the scene object "CrashEffects"
    // The crash effect: a template path, instantiated once at start and shown at every crash.
    std::string explosion = "effects/explosion";
    float singleBlinkLength = 0.1f;
    int curBlinkNo = 0;
    float curBlinkTimer = 0;
    bool blinkCarOn = false;
    std::vector<engine::Renderer*> fullBodyComponents;
    engine::Collider* carBoxCollider = nullptr;

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(engine::Collider* other) override;
    void onTriggerStay(engine::Collider* other) override;
    void onTriggerExit(engine::Collider* other) override;

    // The revival sequence started after a crash.
    virtual engine::Routine resetGame();

  protected:
    virtual void crash(TrafficMover* vehicle, float speedDifference);
    virtual void sideContact(TrafficMover* vehicle, int r);
    virtual void startBlinking();
    // Sparks and the scrape sound of a light contact with the vehicle.
    virtual void lightContactEffects(TrafficMover* vehicle);
    // The traffic vehicle owning a volume, or nullptr when the volume is not traffic.
    static TrafficMover* vehicleOf(engine::Collider* volume);

    engine::GameObject* explosionObject_ = nullptr;

  private:
    static inline int streak_ = 0;
    static inline double lastNearMissTime_ = 0;
};

}  // namespace game
