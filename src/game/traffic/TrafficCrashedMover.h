#pragma once
// A traffic vehicle's stop lamps and hazard lights, and its coasting to a halt once the player
// has hit it. Disabled while the vehicle drives normally; the contact handlers enable it.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class SignalBlinker;
class TrafficMover;

class TrafficCrashedMover : public engine::Component {
  public:
    std::string_view typeName() const override { return "TrafficCrashedMover"; }

    // Speed lost per second while coasting (speed units).
    static constexpr float COAST_DECELERATION = 20;

    TrafficMover* trafficMover = nullptr;
    SignalBlinker* leftSignal = nullptr;
    SignalBlinker* rightSignal = nullptr;
    engine::GameObject* leftStop = nullptr;
    engine::GameObject* rightStop = nullptr;
    engine::GameObject* leftStopMirror = nullptr;
    engine::GameObject* rightStopMirror = nullptr;
    // The side the vehicle was hit from: -1, 0 or 1.
    int rotateRight = 0;
    engine::Transform* myTransform = nullptr;
    bool stopsOn = false;

    void awake() override;
    void update() override;

    virtual void turnStopsOn(bool so);
    // Hazard lights: both signals blink together (or stop).
    virtual void turnSignalsOn(bool so);
    virtual void setRotateRight(int right) { rotateRight = right; }
    virtual void turnFlareMirrorsOff();
};

}  // namespace game
