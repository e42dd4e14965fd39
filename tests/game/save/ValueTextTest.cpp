// Saved number texts: one fixed, locale-independent form written; point and comma forms read.

#include "game/save/ValueText.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

#include <gtest/gtest.h>

namespace {

using game::formatBool;
using game::formatFloat;
using game::formatInt;
using game::parseBool;
using game::parseFloat;
using game::parseInt32;

// Saved floats, integers and flags have one written form, while reading accepts more: a decimal
// comma, surrounding spaces, a plus sign, flags in any letter case. The parse functions return
// whether the text was accepted, and a rejected number leaves the output variable as it was, so
// the tests preset it to a marker such as -99 or -1. The readFloat helper drops the returned flag
// and lets that marker show the failure. Two tests change the locale of the whole process and put
// it back at the end.
float readFloat(std::string_view text, float fallback = -99.0f) {
    float value = fallback;
    parseFloat(text, value);
    return value;
}

TEST(ValueText, FloatsAreWrittenInPlainDecimalWithAPoint) {
    EXPECT_EQ(formatFloat(0.75f), "0.75");
    EXPECT_EQ(formatFloat(0.0f), "0");
    EXPECT_EQ(formatFloat(1.0f), "1");
    EXPECT_EQ(formatFloat(-3.5f), "-3.5");
    EXPECT_EQ(formatFloat(12345.0f), "12345");
    EXPECT_EQ(formatFloat(100000.0f), "100000");
    EXPECT_EQ(formatFloat(0.1f), "0.1");
    // Large values are written out in full, with no exponent; 1e10 is exact as a float, so the
    // digits are too.
    EXPECT_EQ(formatFloat(1e10f), "10000000000");
}

TEST(ValueText, EveryFloatWrittenReadsBackTheSame) {
    // The list includes the smallest normal float, the smallest subnormal one and a value near the
    // maximum. 16777217 is 2^24 + 1, which a float cannot hold, so it is already 16777216 before
    // it is formatted.
    for (float value : {0.75f, 0.1f, 1.0f / 3.0f, 123456.79f, -0.001f, 3.4e38f, 1.17549435e-38f,
                        std::numeric_limits<float>::denorm_min(), 16777217.0f}) {
        float back = 0.0f;
        ASSERT_TRUE(parseFloat(formatFloat(value), back)) << formatFloat(value);
        EXPECT_EQ(back, value) << formatFloat(value);
    }
    float back = 0.0f;
    ASSERT_TRUE(parseFloat(formatFloat(std::numeric_limits<float>::infinity()), back));
    EXPECT_TRUE(std::isinf(back));
}

TEST(ValueText, FloatsAreReadWithAPointOrADecimalComma) {
    EXPECT_EQ(readFloat("0.75"), 0.75f);
    EXPECT_EQ(readFloat("0,75"), 0.75f);  // written by a device with a decimal comma
    EXPECT_EQ(readFloat("-12,5"), -12.5f);
    EXPECT_EQ(readFloat("1234,5"), 1234.5f);
    EXPECT_EQ(readFloat("7"), 7.0f);
    EXPECT_EQ(readFloat("1E+10"), 1e10f);  // the exponent form a runtime may write for large values
    EXPECT_EQ(readFloat("2,5E-3"), 2.5e-3f);
    EXPECT_EQ(readFloat(" 0.5 "), 0.5f);
    EXPECT_EQ(readFloat("+0.5"), 0.5f);
    EXPECT_TRUE(std::isinf(readFloat("Infinity")));
    EXPECT_TRUE(std::isinf(readFloat("-Infinity")));
    // NaN is unequal even to itself, so it has to be tested with isnan.
    EXPECT_TRUE(std::isnan(readFloat("NaN")));
}

TEST(ValueText, TextsThatAreNoFloatAreRejected) {
    // There is no digit grouping, so a text with both a comma and a point is rejected instead of
    // guessed at. "1e50" is beyond the float range and is also rejected, not turned into infinity.
    for (std::string_view text : {"", " ", "abc", "0.75x", "1,234.5", "1.234,5", "1,2,3", "0..5", "+-1",
                                  "++1", "1e50", "0x1p3", ",", "."}) {
        float value = -99.0f;
        EXPECT_FALSE(parseFloat(text, value)) << text;
        EXPECT_EQ(value, -99.0f) << text;
    }
}

// A decimal comma in the program's C++ locale, or in its C locale, changes nothing: the texts
// never go through a locale.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(ValueText, TheProgramsCppLocaleDoesNotChangeTheTexts) {
    // The locale takes ownership of the facet and deletes it, so the new needs no matching delete.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // EXPECT is used up to the restore below, because a failing ASSERT would leave the test early
    // with the comma locale still set.
    EXPECT_EQ(formatFloat(0.75f), "0.75");
    EXPECT_EQ(readFloat("0.75"), 0.75f);
    EXPECT_EQ(readFloat("0,75"), 0.75f);
    std::locale::global(previous);
}

TEST(ValueText, TheProgramsCLocaleDoesNotChangeTheTexts) {
    // Copied into a string, because a later setlocale call may overwrite the text that the
    // returned pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE C locale installed";
    EXPECT_EQ(formatFloat(0.75f), "0.75");
    EXPECT_EQ(readFloat("0.75"), 0.75f);
    EXPECT_EQ(readFloat("0,75"), 0.75f);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(ValueText, IntegersAreDecimalAnd32BitOnRead) {
    EXPECT_EQ(formatInt(5), "5");
    EXPECT_EQ(formatInt(-20), "-20");
    EXPECT_EQ(formatInt(0), "0");
    // Writing takes 64-bit values, though parseInt32 reads only 32-bit ones back.
    EXPECT_EQ(formatInt(-9000000000LL), "-9000000000");
    std::int32_t value = -1;
    EXPECT_TRUE(parseInt32("2147483647", value));
    EXPECT_EQ(value, 2147483647);
    EXPECT_TRUE(parseInt32(" -42 ", value));
    EXPECT_EQ(value, -42);
    EXPECT_TRUE(parseInt32("+7", value));
    EXPECT_EQ(value, 7);
    // "2147483648" is one above the largest value accepted before; it is rejected, not wrapped or
    // clamped. Fractions and hexadecimal forms are no integers here either.
    for (std::string_view text : {"", "2147483648", "1.5", "1,5", "abc", "12a", "+-1", "0x10"}) {
        value = -1;
        EXPECT_FALSE(parseInt32(text, value)) << text;
        EXPECT_EQ(value, -1) << text;
    }
}

TEST(ValueText, FlagsAreTrueOrFalseInAnyCase) {
    EXPECT_EQ(formatBool(true), "True");
    EXPECT_EQ(formatBool(false), "False");
    bool value = false;
    for (std::string_view text : {"True", "true", "TRUE", "tRuE", " True "}) {
        // Reset for each text, because the one before has left it true.
        value = false;
        EXPECT_TRUE(parseBool(text, value)) << text;
        EXPECT_TRUE(value) << text;
    }
    EXPECT_TRUE(parseBool("FALSE", value));
    EXPECT_FALSE(value);
    // The whole word must match, so "Tru" and "Truee" both fail, and "1" is not taken as true.
    for (std::string_view text : {"", "1", "yes", "Tru", "Truee"})
        EXPECT_FALSE(parseBool(text, value)) << text;
}

}  // namespace
