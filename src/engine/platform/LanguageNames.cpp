/*
 * Cuts a locale code down to its language part, lowercases it and looks that up in a fixed table
 * of names. Nothing is kept between calls, and a code without an entry gives an empty string.
 */
#include "engine/platform/LanguageNames.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {

namespace {
// Sorted for reading, searched linearly: it is consulted once at start.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> kLanguages{{
    {"ar", "Arabic"},     {"bg", "Bulgarian"}, {"ca", "Catalan"},   {"cs", "Czech"},      {"da", "Danish"},
    {"de", "German"},     {"el", "Greek"},     {"en", "English"},   {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fa", "Persian"},   {"fi", "Finnish"},   {"fr", "French"},     {"he", "Hebrew"},
    {"hi", "Hindi"},      {"hr", "Croatian"},  {"hu", "Hungarian"}, {"id", "Indonesian"}, {"is", "Icelandic"},
    {"it", "Italian"},    {"ja", "Japanese"},  {"ko", "Korean"},    {"lt", "Lithuanian"}, {"lv", "Latvian"},
    {"ms", "Malay"},      {"nb", "Norwegian"}, {"nl", "Dutch"},     {"no", "Norwegian"},  {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},   {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"sr", "Serbian"},    {"sv", "Swedish"},   {"th", "Thai"},      {"tr", "Turkish"},    {"zh", "Chinese"},
}};
}  // namespace

std::string languageNameForLocale(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        // Stops at the first separator, so "pt_BR" and "PT-br" both leave "pt", and a POSIX form
        // such as "de.UTF-8" leaves "de".
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto& [iso, name] : kLanguages)
        if (iso == code) return std::string(name);
    // An empty locale also ends here, as no entry has an empty code.
    return {};
}

}  // namespace engine
