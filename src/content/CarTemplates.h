#pragma once
// The seven player cars, "cars/car0" .. "cars/car6": a root object and, under it, the body tagged
// "body" carrying CarMover, with the headlight "Spotlight", its ground glow, the cockpit's
// steering wheel and needles, and the backfire anchors "muzzle_flash_dummy" (and
// "muzzle_flash_dummy_second") at the exhaust tips; the live door mirror ("MirrorCamera" and
// "door_mirror_glass", switched by RearViewMirror); and the outside seen in the chase view: the
// shell "car_shell" under "full_body", and beside the body the free wheels ("front_left" ..
// with their meshes "wheel_FL" ..), their body-mounted points ("front_left_dummy" ..) and the
// shadow "shadow_car" after "shadow_dummy", moved by the root's WheelMover. All from the car's
// record (content/CarRecords.h).
// Also the backfire flame "sprites/muzzle_flash": a flip-book of MUZZLE_FLASH_COLUMNS x
// MUZZLE_FLASH_ROWS frames on the sheet "fx/muzzle_flash", drawn on the mesh "muzzle_flash" along
// its object's +z.

#include <filesystem>
#include <string_view>

namespace content {

inline constexpr std::string_view MUZZLE_FLASH = "sprites/muzzle_flash";
// Renderer layers of the player's car: the cockpit (drawn from the driver's seat only) and its
// outside with the free wheels and the shadow (drawn from the chase view only). The main camera
// draws everything but the outside, the chase camera everything but the cockpit, the mirror
// neither.
inline constexpr int CAR_COCKPIT_LAYER = 1;
inline constexpr int CAR_OUTSIDE_LAYER = 2;
// The texture the door mirror's camera draws into and its glass shows.
inline constexpr std::string_view MIRROR_TEXTURE = "mirror_view";
inline constexpr int MUZZLE_FLASH_COLUMNS = 4;
inline constexpr int MUZZLE_FLASH_ROWS = 2;

// Registers every car template and the backfire flame, from the car records (read from
// assetDir's tuning files where no boot has loaded them yet). A missing or unreadable tuning
// file, or one whose engine or horn names no registered clip, is a broken build (throws).
void registerCarTemplates(const std::filesystem::path& assetDir);

}  // namespace content
