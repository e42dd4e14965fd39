// The system language as the localisation chooses by it: locale codes to English names.

#include <gtest/gtest.h>

#include "engine/platform/LanguageNames.h"

namespace {

// Only the language part before a separator (_ - . or @) counts, in either case: pt_BR and pt-PT
// both give Portuguese, and NL gives Dutch.
TEST(LanguageNames, LocaleCodesGiveTheLanguagesEnglishName) {
    struct Case {
        const char* locale;
        const char* name;
    } cases[] = {
        {"en", "English"},          {"tr", "Turkish"},      {"de", "German"},  {"pt_BR", "Portuguese"},
        {"pt-PT", "Portuguese"},    {"zh-Hant", "Chinese"}, {"sv", "Swedish"}, {"NL", "Dutch"},
        {"ru_RU.UTF-8", "Russian"}, {"fr@euro", "French"},  {"es", "Spanish"}, {"ja", "Japanese"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::languageNameForLocale(c.locale), c.name) << c.locale;
}

// The whole language part must match: "english" is not taken for its first two letters, and "_US"
// has a region but no language.
TEST(LanguageNames, UnknownOrEmptyCodesGiveNothing) {
    for (const char* code : {"", "xx", "e", "english", "_US", "C"})
        EXPECT_EQ(engine::languageNameForLocale(code), "") << code;
}

}  // namespace
