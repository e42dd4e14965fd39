#pragma once
// A traffic vehicle of the pool. Once the spawner has put it on the road it drives along its lane
// (speed v moves v x 3.23 scene units per second along +z), drifts its speed now and then, brakes
// behind slower vehicles, changes lane once when the player flashes it, judges the player's close
// pass (the near miss), and when it is left behind, runs too far ahead or stands still, blinks
// out and hands itself back to the spawner's park (z = -2000, disabled).
//
// Children found by name at creation: "signal_left"/"signal_right" (SignalBlinker), "tr_light_ground",
// "shadow", "left_flare", "right_flare", "left_flare_mirror", "right_flare_mirror", and for
// ambulances "siren" (an AudioSource) with the AmbulanceController on this object.

#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class AudioSource;
class GameObject;
class Renderer;
class Transform;
}  // namespace engine

namespace game {

class AmbulanceController;
class CarMover;
class RandomCarSpawner;
class SignalBlinker;
class SoundManager;
class TrafficCrashedMover;

class TrafficMover : public engine::Component {
  public:
    std::string_view typeName() const override { return "TrafficMover"; }

    // Scene units per second per unit of speed.
    static constexpr float SPEED_TO_UNITS = 3.23f;
    // Where a parked vehicle waits.
    static constexpr float PARK_Z = -2000.0f;

    // --- template ---
    float halfWidth = 5.5f;
    float frontLength = 10;
    float backLength = 10;
    // 1 car, 2 minibus, 3 truck; anything else sounds no horn.
    int hornType = 1;
    bool isSpeedy = false;
    bool isAmbulance = false;
    bool isBig = false;
    // The vehicle resets once it is more than this far behind the player (negative z offset).
    float finishPos = -140;
    float SWITCH_LANE_SPEED = 0.1f;
    float singleBlinkLength = 0.1f;  // seconds per blink when blinking out
    float intervalForTryChangeSpeed = 7;

    // --- live state ---
    float curSpeed = 0;
    float initSpeed = 0;
    int laneNo = 0;
    bool laneSwitched = false;
    bool canSwitchLane = false;
    bool isStopsOn = false;
    bool slowingDown = false;
    float FREN_GUCU = 0;      // braking power of this step
    float MAX_FREN_GUCU = 0;  // largest braking power so far; never reset, also across spawns
    TrafficMover* aheadTraffic = nullptr;
    float carPosZ = 0, myPosZ = 0, distanceToCar = 0;
    bool blinkCarOn = false;
    int curBlinkNo = 0;
    float curBlinkTimer = 0;
    float timerForChangeSpeed = 0;
    glm::quat initRot{1, 0, 0, 0};
    glm::vec3 orjShadowPos{0.0f};
    // Close-pass test (near miss).
    float carHalfWidth = 0;
    float minOvertakeSpeed = 100;
    float xFark = 0;
    bool gectiGitti = false;
    bool yakinGecti = false;
    bool wowScored = false;

    // --- partners, found at creation ---
    engine::Transform* myTransform = nullptr;
    SoundManager* soundManager = nullptr;
    engine::GameObject* hudManager = nullptr;  // optional: races without a HUD have none
    CarMover* carMover = nullptr;
    TrafficCrashedMover* trafficCrashedMover = nullptr;
    RandomCarSpawner* randomCarSpawner = nullptr;
    SignalBlinker* leftSignal = nullptr;
    SignalBlinker* rightSignal = nullptr;
    engine::Transform* shadowTransform = nullptr;
    engine::GameObject* trLightGround = nullptr;
    engine::GameObject* leftFlare = nullptr;
    engine::GameObject* rightFlare = nullptr;
    engine::GameObject* leftFlareMirror = nullptr;
    engine::GameObject* rightFlareMirror = nullptr;
    std::vector<engine::Renderer*> fullBodyComponents;
    AmbulanceController* ambulanceController = nullptr;
    engine::AudioSource* ambulanceSirenAudioSource = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

    virtual void tryToChangeSpeed();
    virtual engine::Routine slowlyIncreaseSpeed();
    virtual engine::Routine slowlyDecreaseSpeed();
    virtual bool onundekininIcindeMi(const TrafficMover* ahead) const;
    virtual int findLaneToSwitch();
    float getSpeed() const { return curSpeed; }
    void setSpeed(float newSpeed) { curSpeed = newSpeed; }
    void setInitSpeed(float speed) {
        curSpeed = speed;
        initSpeed = speed;
    }
    virtual void reset();
    virtual void increaseSwitchLaneSpeed() { SWITCH_LANE_SPEED = 0.18f; }
    float getCurPosX() const { return getPosX(); }
    // The rear-end shove of the player's light contact: one unit back.
    virtual void tinyHitFront() { setPosZ(getPosZ() - 1); }
    void setPosZ(float z);
    float getPosZ() const;
    void setPosX(float x);
    float getPosX() const;
    void setLaneNo(int lane) { laneNo = lane; }
    int getLaneNo() const { return laneNo; }
    float getFrontLength() const { return frontLength; }
    float getBackLength() const { return backLength; }
    virtual engine::Routine switchLane(int laneToSwitch);
    void setLaneSwitched(bool switched) { laneSwitched = switched; }
    bool getLaneSwitched() const { return laneSwitched; }
    // 0 allows one lane change (the player's flasher); any other value blocks it (the spawner's 5).
    virtual void setCanSwitchLane(int can) { canSwitchLane = can == 0; }
    float getHalfWidth() const { return halfWidth; }
    int getHornType() const { return hornType; }
    virtual void setShadowPosOneWay();
    virtual void setSiren(bool turnOn);
    virtual void turnOnBackFlares(bool turn);

  protected:
    virtual void closePassTest();
    virtual void followStep(float dt);
    void setBodyVisible(bool visible);
    void collectRenderers(engine::GameObject* obj);
};

}  // namespace game
