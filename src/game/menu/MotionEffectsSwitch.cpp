#include "game/menu/MotionEffectsSwitch.h"

#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/race/Globals.h"
#include "game/save/SaveGameManager.h"

namespace game {

void MotionEffectsSwitch::awake() {
    registerHandler("motionEffectsPressed", [this] { motionEffectsPressed(); });
}

void MotionEffectsSwitch::onEnable() {
    refreshLabel();
}

void MotionEffectsSwitch::motionEffectsPressed() {
    Globals::motionEffects = !Globals::motionEffects;
    // Saved at once: unlike the volumes, nothing here is tried out before it is kept.
    SaveGameManager::saveMotionEffects(Globals::motionEffects);
    refreshLabel();
}

void MotionEffectsSwitch::refreshLabel() {
    if (!stateLabel) return;
    // Keyed, so that a change of language rewrites it with the rest of the screen.
    stateLabel->key = Globals::motionEffects ? "label_on" : "label_off";
    stateLabel->setText(engine::Localization::get(stateLabel->key));
}

}  // namespace game
