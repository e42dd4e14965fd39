/*
 * Turns text into a JSON document after a flat scan has bounded its nesting, and reads single
 * members with a fallback. A file passes through readOwnFile, the scan and the parser in turn, and
 * a failure at any of these steps comes back as a discarded value with a reason. The two member
 * readers work on a parsed document and warn instead of failing.
 */
#include "engine/core/Json.h"

#include <spdlog/spdlog.h>

namespace engine {

bool jsonNestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Counted before the comparison, so exactly maxDepth levels pass: with a limit of 2,
            // "[[" is accepted and a third bracket is refused.
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

nlohmann::json parseOutsideJson(std::string_view text, std::string& error, int maxDepth) {
    if (!jsonNestingWithin(text, maxDepth)) {
        error = "nests deeper than " + std::to_string(maxDepth) + " levels";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    // The false turns exceptions off; a syntax error gives a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) error = "is not valid JSON";
    return doc;
}

nlohmann::json readJsonFile(const std::filesystem::path& path, std::string& error, LinkPolicy links,
                            std::size_t maxBytes) {
    std::string text;
    if (!readOwnFile(path, maxBytes, text, error, links))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    nlohmann::json doc = parseOutsideJson(text, error);
    // Only the parser's reasons need the path put in front; those of readOwnFile name it already.
    if (doc.is_discarded()) error = path.string() + " " + error;
    return doc;
}

float readClampedNumber(const nlohmann::json& object, std::string_view key, float fallback, float lo,
                        float hi, std::string_view where) {
    // find also gives end() when object is not a JSON object, so that case takes the fallback
    // without a warning, like a missing key.
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number()) {
        spdlog::warn("{}{} is not a number; using {}", where, key, fallback);
        return fallback;
    }
    const float v = it->get<float>();
    // Both bounds belong to the range: with [0, 1], 1 passes as it is, 1.5 becomes 1 and -0.2
    // becomes 0.
    if (v < lo || v > hi) {
        const float c = v < lo ? lo : hi;
        spdlog::warn("{}{}={} outside [{}, {}]; clamped to {}", where, key, v, lo, hi, c);
        return c;
    }
    return v;
}

bool readFlag(const nlohmann::json& object, std::string_view key, bool fallback, std::string_view where) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    // No conversion is tried: 1 and "true" in quotes both give the fallback.
    if (!it->is_boolean()) {
        spdlog::warn("{}{} is not true or false; using {}", where, key, fallback);
        return fallback;
    }
    return it->get<bool>();
}

}  // namespace engine
