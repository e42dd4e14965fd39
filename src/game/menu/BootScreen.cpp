#include "game/menu/BootScreen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/StartupWork.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Textures.h"
#include "engine/ui/Widgets.h"

namespace game {

void BootScreen::update() {
    if (bar) {
        const float width = barWidth * std::clamp(engine::StartupWork::progress(), 0.0f, 1.0f);
        bar->size.x = width;
        bar->transform()->localPosition.x = barLeft + width * 0.5f;
    }
    if (!background) return;
    if (shownFor_ < 0) {
        // Shown once it is painted and uploaded: a name looked up too early would stay blank, and
        // the first upload of a picture costs a software renderer more than a frame's time.
        if (!engine::Textures::instance().find(background->spriteName) ||
            !engine::StartupWork::finished(BACKGROUND_PIECE))
            return;
        background->gameObject()->setActive(true);
        shownFor_ = 0;
    } else {
        shownFor_ += engine::Time::unscaledDeltaTime();
    }
    background->setAlpha(std::clamp(shownFor_ / BACKGROUND_FADE, 0.0f, 1.0f));
}

}  // namespace game
