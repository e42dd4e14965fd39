#pragma once
// The seven player cars, "cars/car0" .. "cars/car6": a root object and, under it, the body tagged
// "body" carrying CarMover, with the headlight "Spotlight", its ground glow, and the cockpit's
// steering wheel and needles. Tuning comes from assets/cars/carN.json.

#include <filesystem>

namespace game {
class CarMover;
}

namespace content {

// Registers every car template. A missing or unreadable tuning file is a broken build (throws).
void registerCarTemplates(const std::filesystem::path& assetDir);
// Applies one car's tuning file to a CarMover; unknown keys warn, out-of-range values clamp.
void applyCarTuning(const std::filesystem::path& file, game::CarMover& car);

}  // namespace content
