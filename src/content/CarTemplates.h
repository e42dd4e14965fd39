#pragma once
// The seven player cars, "cars/car0" .. "cars/car6": a root object and, under it, the body tagged
// "body" carrying CarMover, with the headlight "Spotlight", its ground glow, the cockpit's
// steering wheel and needles, and the backfire anchors "muzzle_flash_dummy" (and
// "muzzle_flash_dummy_second") at the exhaust tips, all from the car's record (content/CarRecords.h).
// Also the backfire flame "sprites/muzzle_flash": a flip-book of MUZZLE_FLASH_COLUMNS x
// MUZZLE_FLASH_ROWS frames on the sheet "fx/muzzle_flash", drawn on the mesh "muzzle_flash" along
// its object's +z.

#include <filesystem>
#include <string_view>

namespace content {

inline constexpr std::string_view MUZZLE_FLASH = "sprites/muzzle_flash";
inline constexpr int MUZZLE_FLASH_COLUMNS = 4;
inline constexpr int MUZZLE_FLASH_ROWS = 2;

// Registers every car template and the backfire flame, from the car records (read from
// assetDir's tuning files where no boot has loaded them yet). A missing or unreadable tuning
// file, or one whose engine or horn names no registered clip, is a broken build (throws).
void registerCarTemplates(const std::filesystem::path& assetDir);

}  // namespace content
