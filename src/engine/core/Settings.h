#pragma once
// Settings: identifiers of outside services, addresses, keys and switches.
// Defaults come from assets/settings.json, a user file may override them, and the command line
// (--set KEY=VALUE) overrides both. Keys are flat dotted names ("ads.video").

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/OwnFile.h"  // LinkPolicy

namespace engine {

class Settings {
  public:
    static Settings& instance();

    // Reads a JSON object of key -> value and merges it over what is loaded. A missing file changes
    // nothing; a malformed, oversized, too deeply nested or unsafe one (readOwnFile) is logged and
    // changes nothing either. The return value says whether the file was applied.
    bool mergeFile(const std::filesystem::path& path, LinkPolicy links = LinkPolicy::Follow);
    // Merges the members of a JSON object text; same rules as mergeFile.
    bool mergeText(const std::string& jsonText, const std::string& origin);
    void set(const std::string& key, const std::string& value);
    void clear();

    bool has(const std::string& key) const;
    // A string value as it stands; any other value as its JSON text.
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    bool getBool(const std::string& key, bool fallback) const;
    long long getInt(const std::string& key, long long fallback) const;
    double getDouble(const std::string& key, double fallback) const;

    static constexpr std::size_t MAX_FILE_BYTES = 4u << 20;

  private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace engine
