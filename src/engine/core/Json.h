#pragma once
// JSON text from outside the program (settings, remote configuration, the promotion list, asset
// files). The parser and the code that later walks or prints a document recurse once per level,
// so text nested a hundred thousand levels deep would exhaust the stack: such text is refused
// before anything is built.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/OwnFile.h"

namespace engine {

// Far deeper than any document of ours, far shallower than what hurts the stack.
inline constexpr int JSON_MAX_DEPTH = 64;

// True when no array or object in text nests deeper than maxDepth (brackets inside strings do not
// count). Malformed text may pass; the parser rejects it afterwards.
bool jsonNestingWithin(std::string_view text, int maxDepth = JSON_MAX_DEPTH);

// Parses text; a discarded value (is_discarded()) with the reason in error when it nests too deep
// or is not JSON.
nlohmann::json parseOutsideJson(std::string_view text, std::string& error, int maxDepth = JSON_MAX_DEPTH);

// Reads a file of at most maxBytes (readOwnFile's rules) and parses it so.
nlohmann::json readJsonFile(const std::filesystem::path& path, std::string& error,
                            LinkPolicy links = LinkPolicy::Refuse, std::size_t maxBytes = 16u << 20);

// A tuning number of a JSON object (the game's asset files). A missing key gives fallback; a
// value that is no number warns and gives fallback; one outside [lo, hi] warns and is clamped.
// where prefixes the key in the warning ("car3.json: ", "traffic.json: vehicles.bus.").
float readClampedNumber(const nlohmann::json& object, std::string_view key, float fallback, float lo,
                        float hi, std::string_view where);
// The same for true or false: anything else warns and gives fallback.
bool readFlag(const nlohmann::json& object, std::string_view key, bool fallback, std::string_view where);

}  // namespace engine
