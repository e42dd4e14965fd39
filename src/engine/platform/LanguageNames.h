#pragma once
// ISO 639-1 language codes ("pt", "pt_BR", "zh-Hant") to the English language names the game's
// localisation chooses by ("Portuguese", "Chinese"). No SDL here, so tests can check the table.

#include <string>
#include <string_view>

namespace engine {

// The English name of the language of a locale code; "" for a code the table does not know.
// Only the language part counts: the region ("BR", "US") and script are ignored.
std::string languageNameForLocale(std::string_view locale);

}  // namespace engine
