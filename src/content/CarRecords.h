#pragma once
// The one reader of the player cars' tuning files, assets/cars/car0.json .. car6.json (each file
// documents its fields): every car is read once per boot into its game::CarRecord, which the car
// templates, the cockpit's looks, the garage and a quick race then read. Unknown keys are
// ignored, numbers out of range warn and clamp, bad exhaust and steering-wheel entries warn and
// fall back; a file that is missing or no JSON object is a broken build (throws).

#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "game/vehicle/CarRecord.h"

namespace content {

// Body length behind a car's origin (scene units); the front is the tuning's frontLength.
inline constexpr float CAR_BACK_LENGTH = 8;

// Reads every car's file under assetDir/cars into the records.
void loadCarRecords(const std::filesystem::path& assetDir);
// The record of car i, loading every car from assetDir() first where no boot has (the looks
// registered on their own, as tests do).
const game::CarRecord& loadedCarRecord(int car);

// One car's record from its file; the catalogue entry is left for storeCarRecord to fill.
game::CarRecord readCarRecord(const std::filesystem::path& file, int car);

// An exhaust tip in the car's body space (x to the driver's right, y up, z forward).
using ExhaustTip = glm::vec3;
// The tips of a car's "exhaust" entry: "first" (its flame also plays the backfire sound) and an
// optional "second". Bad or missing entries warn; tips outside the car are moved onto it; with no
// usable tip the car gets one at its right rear, so every car backfires. carWidth is the car's
// half width. file names the car in the warnings.
std::vector<ExhaustTip> exhaustTipsOf(const nlohmann::json& car, float carWidth, const std::string& file);
// The car's "steeringWheel" entry; missing, it is the plain wheel; bad values warn and fall back
// or clamp.
game::SteeringWheelStyle steeringWheelOf(const nlohmann::json& car, const std::string& file);

// The same two entries of a file on its own: a file that cannot be read warns and gives the
// fallback (for checking a file's entries apart from the rest of its car).
std::vector<ExhaustTip> readExhaustTips(const std::filesystem::path& file, float carWidth);
game::SteeringWheelStyle readSteeringWheelStyle(const std::filesystem::path& file);

}  // namespace content
