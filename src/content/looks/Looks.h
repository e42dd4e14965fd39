#pragma once
// The game's looks, all made by code: the cockpits and outsides of the seven player cars, the
// traffic vehicles and their lamps, the road pieces, roadside scenery and horizon strips of the
// four levels, weather sprites, and each level's sky and light. Only the windowed game registers
// them; headless runs draw nothing and never build a mesh.

#include "game/race/Enums.h"

namespace engine {
class Scene;
}

namespace content {

// Registers every mesh and texture by the names the templates use. At boot, before a scene loads.
void registerLooks();
// Forgets them again (tests that race headless after a windowed one).
void unregisterLooks();

// Sky, fog, sun and roadside scenery of a level scene; call after its road is built.
void addLevelLooks(engine::Scene& scene, game::Level level);

// Parts of registerLooks, one per file.
void registerCockpitLooks();
void registerTrafficLooks();
void registerWorldLooks();

}  // namespace content
