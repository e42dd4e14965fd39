/*
 * Keeps texts per language in one process-wide table and looks them up by key. load() and set()
 * fill the table, setLanguage() picks the language, and get() reads through currentTexts, a
 * pointer into the languages map. Only refresh() recomputes that pointer, so each function that
 * changes the map or the current name calls it afterwards.
 */
#include "engine/ui/Localization.h"

#include <map>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/Json.h"

namespace engine {

namespace {

using Texts = std::map<std::string, std::string, std::less<>>;

struct Table {
    std::map<std::string, Texts, std::less<>> languages;
    std::string current = "English";
    // The current language's texts; the fallback language's while the current one is unknown;
    // null when neither is loaded.
    const Texts* currentTexts = nullptr;

    // Without an entry for current the fallback is tried: with only English loaded and "Deutsch"
    // set, currentTexts points to the English texts.
    void refresh() {
        auto it = languages.find(current);
        if (it == languages.end()) it = languages.find(Localization::FALLBACK_LANGUAGE);
        currentTexts = it == languages.end() ? nullptr : &it->second;
    }
};

Table& table() {
    static Table t;
    return t;
}

const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

int Localization::load(const std::filesystem::path& folder) {
    Table& t = table();
    t.languages.clear();
    std::error_code ec;
    // If the folder cannot be opened, ec is set and the loop has no entries, which leaves the
    // table empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::string why;
        nlohmann::json j = readJsonFile(entry.path(), why, LinkPolicy::Follow);
        // Checked before the language entry is made, so a bad file adds no language to the count;
        // a valid but empty object does.
        if (j.is_discarded() || !j.is_object()) {
            spdlog::warn("localisation: {}; skipped",
                         why.empty() ? entry.path().string() + " is not a JSON object" : why);
            continue;
        }
        Texts& texts = t.languages[entry.path().stem().string()];
        for (const auto& [key, value] : j.items()) {
            if (value.is_string())
                texts[key] = value.get<std::string>();
            else
                spdlog::warn("localisation: {}: \"{}\" is not a text; skipped", entry.path().string(), key);
        }
    }
    if (ec) spdlog::warn("localisation: cannot read {}: {}", folder.string(), ec.message());
    t.refresh();
    return static_cast<int>(t.languages.size());
}

void Localization::set(std::string_view language, std::string_view key, std::string_view text) {
    Table& t = table();
    auto it = t.languages.find(language);
    if (it == t.languages.end()) it = t.languages.emplace(std::string(language), Texts{}).first;
    auto k = it->second.find(key);
    if (k == it->second.end())
        it->second.emplace(std::string(key), std::string(text));
    else
        k->second.assign(text);
    // Needed when the language just added is the current one or the fallback.
    t.refresh();
}

void Localization::clear() {
    table().languages.clear();
    table().current = "English";
    table().refresh();
}

// The name is kept even when unknown, so a later load() or set() that brings the language makes
// its texts current.
void Localization::setLanguage(std::string_view name) {
    table().current.assign(name);
    table().refresh();
}

const std::string& Localization::language() {
    return table().current;
}

bool Localization::knowsLanguage(std::string_view name) {
    return table().languages.contains(name);
}

// Sorted by name, the order of the map.
std::vector<std::string> Localization::languages() {
    std::vector<std::string> out;
    for (const auto& [name, texts] : table().languages) out.push_back(name);
    return out;
}

const std::string& Localization::get(std::string_view key) {
    const Texts* texts = table().currentTexts;
    if (!texts) return emptyText();
    auto it = texts->find(key);
    if (it != texts->end()) return it->second;
    // The key itself, kept so the reference stays valid: missing keys are few and fixed.
    static std::map<std::string, std::string, std::less<>> missing;
    auto m = missing.find(key);
    // Logged once per key for the whole process, whichever language lacked it first.
    if (m == missing.end()) {
        spdlog::warn("localisation: no text for \"{}\" in {}", key, table().current);
        m = missing.emplace(std::string(key), std::string(key)).first;
    }
    return m->second;
}

}  // namespace engine
