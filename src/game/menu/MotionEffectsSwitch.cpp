/*
 * Backs the shared on/off button with one global flag, read to name the state and written, then
 * saved, when a press flips it.
 */
#include "game/menu/MotionEffectsSwitch.h"

#include "game/race/Globals.h"
#include "game/save/SaveGameManager.h"

namespace game {

void MotionEffectsSwitch::awake() {
    registerHandler("motionEffectsPressed", [this] { motionEffectsPressed(); });
}

bool MotionEffectsSwitch::isOn() const {
    return Globals::motionEffects;
}

void MotionEffectsSwitch::set(bool on) {
    Globals::motionEffects = on;
    SaveGameManager::saveMotionEffects(on);
}

}  // namespace game
