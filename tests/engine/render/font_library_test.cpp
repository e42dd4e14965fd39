// Text rendering across scripts: a text that no single font covers (Latin words and digits inside
// Japanese or Korean) is drawn in runs, each in a font that has its characters, on one baseline.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/FontLibrary.h"

namespace {

struct Rendered {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    // Pixels with ink in the columns [x0, x1).
    int inkIn(int x0, int x1) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = x0; x < x1 && x < w; ++x)
                if (rgba[static_cast<std::size_t>((y * w + x) * 4 + 3)] > 128) ++n;
        return n;
    }
};

Rendered render(engine::FontLibrary& fonts, const std::string& text) {
    Rendered r;
    EXPECT_TRUE(fonts.render(text, 32, r.w, r.h, r.rgba)) << text;
    return r;
}

TEST(FontLibrary, MixedScriptsAreDrawnInRunsOfTheFontsThatHaveThem) {
    engine::FontLibrary fonts;
    if (!fonts.available()) GTEST_SKIP() << "no fonts on this machine";
    struct Case {
        const char* latin;
        const char* other;
    };
    for (const Case c : {Case{"Nearmiss 500", "を楽しんでる"}, Case{"Nearmiss", "吗？请给我们评分"}}) {
        SCOPED_TRACE(c.other);
        ASSERT_TRUE(fonts.covers(c.other));
        ASSERT_TRUE(fonts.covers(std::string(c.latin) + c.other));
        const Rendered latin = render(fonts, c.latin);
        const Rendered other = render(fonts, c.other);
        const Rendered mixed = render(fonts, std::string(c.latin) + c.other);
        // Side by side: the widths add up, and both parts have ink where they should.
        EXPECT_NEAR(mixed.w, latin.w + other.w, 2);
        EXPECT_GE(mixed.h, std::max(latin.h, other.h) - 1);
        EXPECT_NEAR(mixed.inkIn(0, latin.w), latin.inkIn(0, latin.w), latin.inkIn(0, latin.w) / 20 + 4);
        EXPECT_NEAR(mixed.inkIn(latin.w, mixed.w), other.inkIn(0, other.w), other.inkIn(0, other.w) / 20 + 4);
    }
}

TEST(FontLibrary, ACharacterNoFontHasIsReportedAndStillDrawsTheRest) {
    engine::FontLibrary fonts;
    if (!fonts.available()) GTEST_SKIP() << "no fonts on this machine";
    const std::string unassigned = "\xF3\xB0\x80\x80";  // U+F0000, a private-use plane
    EXPECT_FALSE(fonts.covers("ok " + unassigned));
    EXPECT_TRUE(fonts.covers("ok"));
    Rendered r = render(fonts, "ok " + unassigned);
    EXPECT_GT(r.inkIn(0, r.w), 0);
}

// Numbers are put together from glyphs rendered once per size: they must come out as SDL_ttf
// shapes them, same size and the same ink in the same place, and measure as drawn.
TEST(FontLibrary, ComposedNumbersLookAsShapedOnes) {
    engine::FontLibrary fonts;
    if (!fonts.available()) GTEST_SKIP() << "no fonts on this machine";
    for (const char* text :
         {"0", "7", "1111", "+30", "1234567890", "-4.5", "12:05", "99 %", "3/4", "1,000", "×2", "×38"})
        for (int px : {9, 17, 32, 44, 120}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(px));
            ASSERT_TRUE(engine::FontLibrary::composable(text));
            Rendered composed, shaped;
            ASSERT_TRUE(fonts.render(text, px, composed.w, composed.h, composed.rgba));
            ASSERT_TRUE(fonts.renderShaped(text, px, shaped.w, shaped.h, shaped.rgba));
            int mw = 0, mh = 0;
            ASSERT_TRUE(fonts.measure(text, px, mw, mh));
            EXPECT_EQ(mw, composed.w);
            EXPECT_EQ(mh, composed.h);
            ASSERT_EQ(composed.w, shaped.w);
            ASSERT_EQ(composed.h, shaped.h);
            int worst = 0;
            long long ink = 0;
            for (std::size_t i = 3; i < shaped.rgba.size(); i += 4) {
                worst = std::max(worst, std::abs(composed.rgba[i] - shaped.rgba[i]));
                ink += shaped.rgba[i];
            }
            EXPECT_GT(ink, 0);
            EXPECT_LE(worst, 8) << "a glyph is out of place";
        }
    for (const char* text : {"", "GO!", "1 km/h", "１２", "12\n3"})
        EXPECT_FALSE(engine::FontLibrary::composable(text)) << text;
}

}  // namespace
