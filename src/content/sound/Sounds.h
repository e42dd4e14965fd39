#pragma once
// The game's sounds: every clip synthesized by the game itself (no recorded files), registered
// under its path, and the "SoundManager" object of a scene with its channels.
//
// Paths:
//   sounds/engine0..6       engine loops, one character per car index (assets/cars/carN.json)
//   sounds/horn0..6         the player's horns (loops), per car index
//   sounds/carhorn0..2, sounds/minibushorn0..1, sounds/truckhorn0..1   traffic horns
//   sounds/crash0..2, sounds/hit0..2, sounds/skid0..2, sounds/pass0..3,
//   sounds/backfire0..2, sounds/blowoff0..2, sounds/thunder0..2         one-shots
//   sounds/rain, sounds/siren (loops), sounds/gui_purchase, sounds/gui_fuuyt, sounds/gui_coin (loop)
//   music/menu1, music/1..7 stereo music over three minutes before it loops, made on first use,
//                           part by part on a thread of its own while it plays

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace content {

// Registers every clip (effects made now, in a few tens of milliseconds; music on first use).
// Deterministic; calling it again keeps what is registered.
void registerSounds();
// The same in steps of a few milliseconds each (a family of clips a step), in order.
std::vector<std::function<void()>> soundSteps();
// The menu's music made ready (its first part and its drum kit), so the menu does not wait for it.
void prepareMenuMusic();

// Every path registerSounds registers, sorted.
std::vector<std::string> soundPaths();

// Creates the object "SoundManager" with its SoundManager component and the channels, each an
// AudioSource on a child object named after it, with clips and clip lists assigned. A menu scene
// gets the interface channels (its music is made by the component, on "MenuMusic"); a race scene
// gets every channel, the rain loop only when the level has rain.
engine::GameObject* buildSoundManager(engine::Scene& scene, bool menuScene, bool withRain = false);

}  // namespace content
