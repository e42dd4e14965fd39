#pragma once
// The localisation table: one text per key and language, one current language for the process.
// Loaded from a folder of JSON files, one per language, the file's stem being the language's name
// ("English.json" holds {"label_go": "GO!", ...}).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Localization {
  public:
    // Replaces the table with every *.json of the folder. A malformed file is logged and skipped;
    // returns the number of languages loaded.
    static int load(const std::filesystem::path& folder);
    // Adds or replaces one text (tests, generated content).
    static void set(std::string_view language, std::string_view key, std::string_view text);
    static void clear();

    // Any name is accepted, a language the table does not know included: its texts are then the
    // fallback language's (English), so a hand-edited or damaged saved language still reads.
    static void setLanguage(std::string_view name);
    static const std::string& language();
    static bool knowsLanguage(std::string_view name);
    static std::vector<std::string> languages();

    // The text of a key in the current language. A key the language lacks gives the key itself, so
    // a missing text shows up on screen instead of as a blank; a language the table does not know
    // gives the fallback language's texts (the empty text when that is not loaded either).
    static const std::string& get(std::string_view key);

    static constexpr std::string_view FALLBACK_LANGUAGE = "English";
};

}  // namespace engine
