// Fitting a text into a box, with a measure whose answers are easy to follow: every character is
// half the pixel size wide and a line is the pixel size tall.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/ui/TextFit.h"

namespace {

using engine::TextFit;

// Counts characters, not bytes: the six CJK characters in the table take 18 bytes, and a byte
// count would make them three times too wide.
int characters(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Returns false for an empty text and leaves w and h untouched, which stands for a font that can
// draw nothing of it. The width is halved as an integer, so 3 characters at 13 px measure 19.
bool halfWidth(std::string_view s, int px, int& w, int& h) {
    if (s.empty()) return false;
    w = characters(s) * px / 2;
    h = px;
    return true;
}

struct Case {
    const char* what;
    std::string text;
    int px, floorPx, boxW, boxH;
    int wantPx;
    std::string first, second;  // second empty: one line
    bool fits;
};

TEST(TextFit, ShrinksToTheFloorThenWrapsThenReportsWhatCannotFit) {
    // Two rows worked through: DEGERLENDIR has 11 characters, so 18 px gives 99 of the 100 allowed
    // and 19 px gives 104. NUTZUNGSBEDINGUNGEN has 19 and no break, so it drops to 12 px (114 of
    // 120), under its floor of 16, and is reported as not fitting.
    const Case cases[] = {
        {"fits as it is", "PLAY", 20, 14, 200, 30, 20, "PLAY", "", true},
        {"shrinks on one line", "WEITERE SPIELE", 20, 14, 120, 30, 17, "WEITERE SPIELE", "", true},
        {"wraps at the space that evens the lines", "WATCH A VIDEO TO CONTINUE", 20, 14, 140, 44, 20,
         "WATCH A VIDEO", "TO CONTINUE", true},
        {"wraps smaller when two lines need it", "BIZI DEGERLENDIR", 24, 16, 100, 40, 18, "BIZI",
         "DEGERLENDIR", true},
        {"runs of spaces are one break", "CONGRATS!    YOU", 20, 20, 100, 40, 20, "CONGRATS!", "YOU", true},
        {"CJK breaks between characters", "观看视频继续", 20, 20, 40, 40, 20, "观看视", "频继续", true},
        {"one word too long goes below the floor", "NUTZUNGSBEDINGUNGEN", 20, 16, 120, 60, 12,
         "NUTZUNGSBEDINGUNGEN", "", false},
        {"too short for two lines stays one, smaller", "A B", 20, 16, 20, 16, 13, "A B", "", false},
        {"no box: as it comes", "ANY TEXT AT ALL", 20, 14, 0, 0, 20, "ANY TEXT AT ALL", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextFit fit = engine::fitText(c.text, c.px, c.floorPx, c.boxW, c.boxH, halfWidth);
        EXPECT_EQ(fit.fits, c.fits);
        EXPECT_EQ(std::string(engine::firstLine(c.text, fit)), c.first);
        EXPECT_EQ(std::string(engine::secondLine(c.text, fit)), c.second);
        // A zero box means no limit, so there is nothing to compare with. For the others the
        // bounds hold even when fits is false.
        if (c.boxW > 0) {
            EXPECT_LE(fit.width, c.boxW) << "what is drawn stays in the box";
            EXPECT_LE(fit.height, c.boxH);
        }
        EXPECT_EQ(fit.px, c.wantPx);
    }
}

TEST(TextFit, KeepsTheLargestSizeThatFits) {
    // 14 characters: 7 px per pixel of size; 120 wide allows 17 px (119) but not 18 (126).
    const TextFit fit = engine::fitText("WEITERE SPIELE", 24, 10, 120, 40, halfWidth);
    EXPECT_EQ(fit.px, 17);
    // Two lines at 20 px would also fit, 70 wide and 40 tall, but a single line at or above the
    // floor wins over a larger wrapped one.
    EXPECT_FALSE(fit.twoLines()) << "one line down to the floor before it wraps";
}

TEST(TextFit, ATextNoFontDrawsIsLeftAlone) {
    const TextFit fit = engine::fitText("", 20, 14, 100, 30, halfWidth);
    // Nothing could be measured, so the requested size comes back unchanged and is not reported as
    // a failure.
    EXPECT_TRUE(fit.fits);
    EXPECT_EQ(fit.px, 20);
    EXPECT_FALSE(fit.twoLines());
}

}  // namespace
