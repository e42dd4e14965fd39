/*
 * Switches a vehicle's lamps in pairs and, while enabled, lowers the speed held by the
 * TrafficMover on the same object. That mover does the actual moving, so coasting works only
 * through its speed value.
 */
#include "game/traffic/TrafficCrashedMover.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/traffic/SignalBlinker.h"
#include "game/traffic/TrafficMover.h"

namespace game {

namespace {
SignalBlinker* findSignal(engine::GameObject* root, std::string_view name) {
    engine::GameObject* g = root->findDescendant(name);
    return g ? g->getComponent<SignalBlinker>() : nullptr;
}
}  // namespace

void TrafficCrashedMover::awake() {
    engine::GameObject* me = gameObject();
    myTransform = transform();
    trafficMover = me->getComponent<TrafficMover>();
    leftSignal = findSignal(me, "signal_left");
    rightSignal = findSignal(me, "signal_right");
    leftStop = me->findDescendant("stop_left");
    rightStop = me->findDescendant("stop_right");
    // The mirrors are searched for beneath their own stop lamp, so a missing lamp means a missing
    // mirror as well.
    leftStopMirror = leftStop ? leftStop->findDescendant("left_flare_mirror") : nullptr;
    rightStopMirror = rightStop ? rightStop->findDescendant("right_flare_mirror") : nullptr;
    turnFlareMirrorsOff();
    stopsOn = false;
}

void TrafficCrashedMover::update() {
    if (!trafficMover) return;
    const float s = trafficMover->getSpeed();
    // The clamp stops the speed at exactly zero: from 60 the vehicle halts in 3 seconds.
    if (s > 0) trafficMover->setSpeed(std::max(0.0f, s - COAST_DECELERATION * engine::Time::deltaTime()));
}

void TrafficCrashedMover::turnStopsOn(bool so) {
    // The lamps work only as a pair. With either one missing, neither changes and stopsOn keeps
    // its value.
    if (!leftStop || !rightStop) return;
    leftStop->setActive(so);
    rightStop->setActive(so);
    stopsOn = so;
}

void TrafficCrashedMover::turnSignalsOn(bool so) {
    if (!leftSignal || !rightSignal) return;
    leftSignal->setSignalOn(so);
    rightSignal->setSignalOn(so);
}

void TrafficCrashedMover::turnFlareMirrorsOff() {
    if (leftStopMirror) leftStopMirror->setActive(false);
    if (rightStopMirror) rightStopMirror->setActive(false);
}

}  // namespace game
