#include "game/vehicle/RearViewMirror.h"

#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderComponents.h"
#include "game/race/Globals.h"

namespace game {

bool RearViewMirror::wanted() {
    return engine::GraphicsSettings::mirror() && Globals::cameraView == Globals::CameraView::COCKPIT;
}

void RearViewMirror::start() {
    apply();
}

// Every frame: the switch and the view change from the options and the camera key, and this
// is two flags.
void RearViewMirror::update() {
    apply();
}

void RearViewMirror::apply() {
    const bool on = wanted();
    if (mirrorCamera && mirrorCamera->enabled() != on) mirrorCamera->setEnabled(on);
    if (glass && glass->activeSelf() != on) glass->setActive(on);
}

}  // namespace game
