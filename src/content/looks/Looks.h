#pragma once
// The game's looks, all made by code: the cockpits and outsides of the seven player cars, the
// traffic vehicles and their lamps, the road pieces, roadside scenery and horizon strips of the
// four levels, weather sprites, and each level's sky and light. Only the windowed game registers
// them; headless runs draw nothing and never build a mesh.

#include "engine/render/Meshes.h"
#include "game/race/Enums.h"
#include "game/vehicle/CarRecord.h"  // SteeringWheelStyle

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

// A car's steering wheel mesh, from the "steeringWheel" entry of its tuning file (its record's
// steeringWheel; content/CarRecords.h reads it).
using SteeringWheelStyle = game::SteeringWheelStyle;
engine::MeshData steeringWheelMesh(const SteeringWheelStyle& style);

// Parts of registerLooks, one per file.
void registerCockpitLooks();
void registerTrafficLooks();
void registerWorldLooks();

}  // namespace content
