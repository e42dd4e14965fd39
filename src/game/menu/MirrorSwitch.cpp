/*
 * Binds the cockpit mirror option to the shared on/off button: the state is read from the graphics
 * settings, and a press writes it there and then to the save.
 */
#include "game/menu/MirrorSwitch.h"

#include "engine/render/Graphics.h"
#include "game/save/SaveGameManager.h"

namespace game {

void MirrorSwitch::awake() {
    registerHandler("mirrorPressed", [this] { mirrorPressed(); });
}

bool MirrorSwitch::isOn() const {
    return engine::GraphicsSettings::mirror();
}

void MirrorSwitch::set(bool on) {
    engine::GraphicsSettings::setMirror(on);
    SaveGameManager::saveMirror(on);
}

}  // namespace game
