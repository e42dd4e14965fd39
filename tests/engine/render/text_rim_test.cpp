// A label's rim baked into its texture must be what nine draws made of it: the glyphs shifted the
// eight ways round in the rim's colour, each copy blended over the last, the glyphs on top.

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/TextRim.h"

namespace {

struct Text {
    int w, h;
    std::vector<std::uint8_t> rgba;
    void set(int x, int y, std::uint8_t a) { rgba[static_cast<std::size_t>((y * w + x) * 4 + 3)] = a; }
    std::uint8_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return rgba[static_cast<std::size_t>((y * w + x) * 4 + 3)];
    }
};

Text blank(int w, int h) {
    Text t{w, h, {}};
    t.rgba.assign(static_cast<std::size_t>(w * h * 4), 255);  // white glyphs, alpha set below
    for (std::size_t i = 3; i < t.rgba.size(); i += 4) t.rgba[i] = 0;
    return t;
}

struct Baked {
    int w, h;
    std::vector<std::uint8_t> rgba;
    int rim(int x, int y) const { return rgba[static_cast<std::size_t>((y * w + x) * 4)]; }
    int glyph(int x, int y) const { return rgba[static_cast<std::size_t>((y * w + x) * 4 + 3)]; }
};

Baked bake(const Text& t, float shift, float alpha) {
    const int m = engine::textRimMargin(shift);
    Baked b{t.w + 2 * m, t.h + 2 * m, {}};
    b.rgba.assign(static_cast<std::size_t>(b.w * b.h * 4), 0);
    engine::bakeTextRim(t.rgba.data(), t.w, t.h, shift, alpha, b.rgba.data(),
                        static_cast<std::size_t>(b.w) * 4);
    return b;
}

TEST(TextRim, AWholeTexelShiftGivesTheCoverageOfTheEightCopiesBlendedInTurn) {
    // Glyphs touching the text's edges, some half covered: the rim must reach past every edge.
    Text t = blank(7, 5);
    for (int x = 0; x < 7; ++x) t.set(x, 2, 255);
    for (int y = 0; y < 5; ++y) t.set(3, y, 128);
    t.set(0, 0, 200);
    const float alpha = 0.85f;
    const int shift = 2;
    const Baked b = bake(t, static_cast<float>(shift), alpha);
    const int m = engine::textRimMargin(static_cast<float>(shift));
    ASSERT_EQ(m, 3);
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            // As the screen had it: each copy blended over what the earlier ones left.
            double covered = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!dx && !dy) continue;
                    const double a = alpha * t.at(x - m - dx * shift, y - m - dy * shift) / 255.0;
                    covered = covered * (1 - a) + a;
                }
            EXPECT_NEAR(b.rim(x, y), covered * 255, 1.0) << x << "," << y;
            EXPECT_EQ(b.glyph(x, y), t.at(x - m, y - m)) << x << "," << y;
        }
}

TEST(TextRim, AFractionalShiftSpreadsEachCopyWithoutLosingAnyOfItAndStaysInsideTheMargin) {
    // One glyph texel: its eight copies do not overlap, so the rim holds eight copies' worth.
    Text t = blank(3, 3);
    t.set(1, 1, 255);
    for (float shift : {1.0f, 1.4f, 1.875f, 2.5f}) {
        const Baked b = bake(t, shift, 1.0f);
        double sum = 0;
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) sum += b.rim(x, y) / 255.0;
        EXPECT_NEAR(sum, 8.0, 0.1) << "shift " << shift;
        // The outermost ring is left clear: the filter reads it at the texture's edge.
        for (int i = 0; i < b.w; ++i) {
            EXPECT_EQ(b.rim(i, 0), 0) << shift;
            EXPECT_EQ(b.rim(i, b.h - 1), 0) << shift;
            EXPECT_EQ(b.rim(0, i), 0) << shift;
            EXPECT_EQ(b.rim(b.w - 1, i), 0) << shift;
        }
    }
}

}  // namespace
