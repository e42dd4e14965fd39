/*
 * Blinks a lamp by a routine that flips its renderer, with signalOn as the shared flag through
 * which a later switch-off ends the loop.
 */
#include "game/traffic/SignalBlinker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderComponents.h"

namespace game {

void SignalBlinker::awake() {
    lamp_ = gameObject()->getComponent<engine::Renderer>();
    if (engine::GameObject* m = gameObject()->findDescendant("signal_mirror")) m->setActive(false);
}

void SignalBlinker::start() {
    curSignalTimer = 0;
    signalMirror = gameObject()->findDescendant("signal_mirror");
    if (signalMirror) {
        signalMirrorTransform = signalMirror->transform();
        signalMirror->setActive(false);
    }
}

void SignalBlinker::setSignalOn(bool so) {
    startRoutine(runSignal(so));
}

engine::Routine SignalBlinker::runSignal(bool so) {
    // The flag is shared: when an off call clears it, the running loop sees that on resuming and
    // leaves before it can flip the lamp again.
    curSignalTimer = 0;
    signalOn = so;
    if (lamp_) lamp_->setEnabled(so);
    if (!so) co_return;
    while (signalOn) {
        // The flip comes on the first frame after the timer has passed signalLength.
        if (curSignalTimer > signalLength) {
            if (lamp_) lamp_->setEnabled(!lamp_->enabled());
            curSignalTimer = 0;
        }
        curSignalTimer += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
}

}  // namespace game
