/*
 * Keeps one process-wide map of text values, filled by merging JSON objects, and converts a value
 * only when it is read. A later merge or set replaces earlier values key by key and leaves the
 * other keys alone, so the order of calls decides which source wins. The typed getters give the
 * fallback silently for a missing key and with a warning for text they cannot convert.
 */
#include "engine/core/Settings.h"

#include <charconv>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/JsonText.h"  // values that are not strings keep their JSON text

namespace engine {

Settings& Settings::instance() {
    // Built on the first call; the language guarantees that this happens once even if threads race
    // for it.
    static Settings settings;
    return settings;
}

bool Settings::mergeText(const std::string& jsonText, const std::string& origin) {
    std::string why;
    nlohmann::json doc = parseOutsideJson(jsonText, why);
    if (doc.is_discarded() || !doc.is_object()) {
        // why is still empty when the text parsed but is, say, an array, which picks the other
        // message.
        spdlog::warn("settings: {} {}; ignored", origin, why.empty() ? "is not a JSON object" : why);
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key().rfind("//", 0) == 0) continue;  // comment entries document the file
        // Strings are stored without their quotes and other values as JSON text, so 30 and "30"
        // both become the text 30 and the getters need not tell them apart.
        values_[it.key()] =
            it.value().is_string() ? it.value().get<std::string>() : engine::jsonText(it.value());
    }
    return true;
}

bool Settings::mergeFile(const std::filesystem::path& path, LinkPolicy links) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link goes on to readOwnFile and is
    // logged, while a file that is simply absent returns quietly. With ec passed, a failed lookup
    // does not throw.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
    std::string text, error;
    if (!readOwnFile(path, MAX_FILE_BYTES, text, error, links)) {
        spdlog::warn("settings: {}; ignored", error);
        return false;
    }
    return mergeText(text, path.string());
}

void Settings::set(const std::string& key, const std::string& value) {
    values_[key] = value;
}

void Settings::clear() {
    values_.clear();
}

bool Settings::has(const std::string& key) const {
    return values_.find(key) != values_.end();
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // Only these lower-case spellings count; "on" or "True" warns and gives the fallback.
    if (it->second == "true" || it->second == "1" || it->second == "yes") return true;
    if (it->second == "false" || it->second == "0" || it->second == "no") return false;
    spdlog::warn("settings: {}={} is not a boolean; using {}", key, it->second, fallback);
    return fallback;
}

long long Settings::getInt(const std::string& key, long long fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    long long v = 0;
    const std::string& s = it->second;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be an integer: "12.0" stops at the point and gives the fallback
    // instead of 12.
    if (ec != std::errc() || end != s.data() + s.size()) {
        spdlog::warn("settings: {}={} is not an integer; using {}", key, s, fallback);
        return fallback;
    }
    return v;
}

double Settings::getDouble(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    double v = 0;
    const std::string& s = it->second;
    // Whole numbers are accepted as well, so "30" reads as 30.0; a trailing unit as in "30s" fails
    // the end test.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) {
        spdlog::warn("settings: {}={} is not a number; using {}", key, s, fallback);
        return fallback;
    }
    return v;
}

}  // namespace engine
