#pragma once
// Parts of the race HUD that show how the driving goes: the near-miss callout (beside the score
// pop-ups) and the impact flash of a crash (over the whole screen, under the fader).

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace game {
class HUDManager;
}

namespace content {

// root: the "UI Root"; panelHud: "PanelHUD". The callout's widgets are handed to hud.
void buildRaceHudEffects(engine::Scene& scene, engine::GameObject* root, engine::GameObject* panelHud,
                         game::HUDManager& hud);

}  // namespace content
