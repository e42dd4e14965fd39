#include "engine/core/Json.h"

namespace engine {

bool jsonNestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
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
    if (doc.is_discarded()) error = path.string() + " " + error;
    return doc;
}

}  // namespace engine
