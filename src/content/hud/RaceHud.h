#pragma once
// The in-race HUD of every level scene: the UI root, every widget of the HUD controller (handed to
// it as it is made; each object keeps its name, by which scripts click it and dumps report it), the
// touch buttons wired to it, and the object "HUDManager" that carries the controller.
//
// Layout (UI units, origin at the screen's centre, 768 high): the controls sit in the lower corners
// inside x = +-512, so they stay on screen from 4:3 to wide screens; the pause screens wait
// MENU_DIFF to the side (buttons left, options right) and the continue and game-over panels below
// the screen, from where the controller slides them in.
//
// Depths: HUD 10-40, the black fader 50 (MODAL_LEVEL_1), the pause, continue and game-over screens
// 60-120 above it, the countdown 150, the reward dialog 300 above the fader's MODAL_LEVEL_2 (255).

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace content {

// Builds the HUD into the scene; returns the "HUDManager" object.
engine::GameObject* buildRaceHud(engine::Scene& scene);

}  // namespace content
