#pragma once
// The texts of saved numbers and flags, shared by the storage units and the scrambled pairs.
//
// Floats are written in one fixed form that no locale changes: plain decimal digits with a point,
// as few as read back to the same float ("0.75", "12345", "-3.5"; "inf", "nan" for the
// non-finite). Reading takes that form, an exponent ("1E+10"), and the decimal comma ("0,75")
// that earlier versions wrote on devices whose number format uses one, so no saved float is lost
// when a player's number format changes.

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

std::string formatInt(std::int64_t value);
std::string formatFloat(float value);
// "True" or "False".
std::string formatBool(bool value);

// Each parse accepts surrounding ASCII blanks and returns false, leaving out unchanged, for any
// text it does not take as a whole.
// A decimal 32-bit integer with an optional sign; out-of-range values are rejected.
bool parseInt32(std::string_view text, std::int32_t& out);
// A float with a decimal point or a decimal comma (not both, at most one), optional sign and
// exponent; values beyond the float range are rejected.
bool parseFloat(std::string_view text, float& out);
// "True" or "False" in any letter case.
bool parseBool(std::string_view text, bool& out);

}  // namespace game
