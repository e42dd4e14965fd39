#pragma once
// The game's looks, all made by code: the cockpits and outsides of the seven player cars, the
// traffic vehicles and their lamps, the road pieces, roadside scenery and horizon strips of the
// four levels, weather sprites, and each level's sky and light. Only the windowed game registers
// them; headless runs draw nothing and never build a mesh.

#include <filesystem>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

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

// Where a player car's outside ("car_shell<N>", the garage's whole car without its wheels) has
// its wheels ("car_wheel<N>", one wheel centred on its hub, its axle along x) and how long it is:
// the car templates hang the free wheels and the shadow of the chase view there. Body space.
struct CarOutsideGeometry {
    float wheelX;  // the wheels' centres, +- across
    float wheelY;  // the tyre's radius: the hub's height
    float frontAxleZ, rearAxleZ;
    float front, back;  // the nose and the tail, z
    float halfWidth;
};
CarOutsideGeometry carOutsideGeometry(int car);

// The door mirror's glass in front of the driver's left (the one in view), as a quad of 1 x 1
// centred on its object and facing the driver, textured with the mirror's view turned left for
// right ("mirror_glass"); and where it sits in body space.
struct MirrorPlace {
    glm::vec3 glass;  // centre of the glass
    glm::vec2 size;   // width and height of the glass
};
MirrorPlace doorMirrorPlace(int car);

// Parts of registerLooks, one per file.
void registerCockpitLooks();
void registerTrafficLooks();
void registerWorldLooks();

}  // namespace content
