#include "content/hud/RaceHudEffects.h"

#include "content/ui/WidgetBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "game/race/HUDManager.h"

namespace content {

void buildRaceHudEffects(engine::Scene& scene, engine::GameObject* root, engine::GameObject* panelHud,
                         game::HUDManager& hud) {
    WidgetBuilder b(scene);
    // The callout, which HUDManager places on the side of each near miss. Its boxes hold the
    // longest translation at the largest size the streak grows it to.
    engine::GameObject* callout = b.node("Panel_Near_Miss", panelHud, {270, 110});
    callout->addComponent<engine::UIPanel>();
    hud.nearMissCallout = callout;
    // Drawn straight over the view: a dark rim, as the HUD's other texts there have.
    hud.nearMissLabel =
        b.makeLabel("Label_Near_Miss", callout, {0, 0}, 42, "label_near_miss", 40, {1, 0.78f, 0, 1}, 9);
    hud.nearMissLabel->outlineWidth = 2.0f;
    hud.nearMissStreakLabel =
        b.makeLabel("Label_Near_Miss_Streak", callout, {0, -52}, 42, "", 46, {1, 0.6f, 0.2f, 1}, 4);
    hud.nearMissStreakLabel->outlineWidth = 2.0f;
    callout->setActive(false);

    // The impact flash: above the HUD (which a crash may hide at once), below the fader.
    engine::UISprite* flash = b.sprite("Sprite_Impact_Flash", root, {0, 0}, {4000, 1000}, 45, "white");
    flash->gameObject()->setActive(false);
}

}  // namespace content
