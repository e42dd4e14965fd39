#include "game/menu/MirrorSwitch.h"

#include "engine/render/Graphics.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/save/SaveGameManager.h"

namespace game {

void MirrorSwitch::awake() {
    registerHandler("mirrorPressed", [this] { mirrorPressed(); });
}

void MirrorSwitch::onEnable() {
    refreshLabel();
}

void MirrorSwitch::mirrorPressed() {
    engine::GraphicsSettings::setMirror(!engine::GraphicsSettings::mirror());
    SaveGameManager::saveMirror(engine::GraphicsSettings::mirror());
    refreshLabel();
}

void MirrorSwitch::refreshLabel() {
    if (!stateLabel) return;
    // Keyed, so that a change of language rewrites it with the rest of the screen.
    stateLabel->key = engine::GraphicsSettings::mirror() ? "label_on" : "label_off";
    stateLabel->setText(engine::Localization::get(stateLabel->key));
}

}  // namespace game
