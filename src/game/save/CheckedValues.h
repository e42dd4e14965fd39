#pragma once
// Saved numbers read back within their ranges. A stored value outside its range (a hand edit, a
// file from a faulty version) reads as the nearest value inside it, and one that is not a finite
// number at all as the key's default; the log says so once per key and stored value, so a dump
// or a menu that reads the value again does not repeat it.

#include <string_view>

namespace game {

// value within min..max; a NaN or an infinity gives fallback.
float checkedFloat(std::string_view key, float value, float min, float max, float fallback);
// value, or min when it is below min.
int checkedAtLeast(std::string_view key, int value, int min);

}  // namespace game
