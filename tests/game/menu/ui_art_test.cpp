// The painted UI pictures: every one has a sane size and alpha, the flags differ from each other,
// and each level's picture has the character of its place. NM_UI_ART_DUMP=DIR writes them all as
// PNG files there, to look at.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "content/ui/UiArt.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Textures.h"

namespace {

// Looks painted textures up by name in the shared engine::Textures store and judges them by
// numbers instead of comparing them with reference images. The fixture registers the art before
// each test; stats() then boils a picture down to alpha fractions and a mean colour, and
// difference() measures how far two pictures lie apart. The bounds are loose, so art can be
// repainted as long as its character stays. get() hands out the store's own entry, not a copy, and
// throws on an unknown name, which fails the running test.
const engine::TextureData& get(const std::string& name) {
    const engine::TextureData* t = engine::Textures::instance().find(name);
    if (!t) throw std::runtime_error("no texture " + name);
    return *t;
}

// All values lie in 0..1. The three fractions overlap: a fully opaque pixel counts as solid too.
// The luma weights add up to 1, so plain white gives 1.
struct Stats {
    double opaque = 0, solid = 0, clear = 0;  // fractions of pixels fully opaque, half or more, fully transparent
    double r = 0, g = 0, b = 0;    // mean colour of the visible pixels, weighted by alpha
    double luma() const { return 0.3 * r + 0.59 * g + 0.11 * b; }
};

// Over the rows from fraction y0 to y1 of the height (0 the bottom row).
Stats stats(const engine::TextureData& t, double y0 = 0, double y1 = 1) {
    Stats s;
    double weight = 0;
    // The row is cut to a whole number before it is multiplied by the width, so the range starts
    // and ends on row borders. With width 32, height 64 and y1 = 0.4, 25.6 becomes 25 rows and
    // last is 800.
    const std::size_t first = static_cast<std::size_t>(y0 * t.height) * static_cast<std::size_t>(t.width);
    const std::size_t last = static_cast<std::size_t>(y1 * t.height) * static_cast<std::size_t>(t.width);
    // The counts are divided by n further down, so the range must cover at least one row.
    const std::size_t n = last - first;
    for (std::size_t i = first; i < last; ++i) {
        const double a = t.rgba[i * 4 + 3] / 255.0;
        // With 8-bit alpha the two tight limits mean exactly 255 and exactly 0, since 254/255 is
        // about 0.996 and 1/255 about 0.004. The middle limit starts at 128.
        s.opaque += a >= 0.999;
        s.solid += a >= 0.5;
        s.clear += a <= 0.001;
        // Weighting by alpha keeps colour values stored under transparent pixels out of the mean.
        s.r += a * t.rgba[i * 4] / 255.0;
        s.g += a * t.rgba[i * 4 + 1] / 255.0;
        s.b += a * t.rgba[i * 4 + 2] / 255.0;
        weight += a;
    }
    s.opaque /= static_cast<double>(n);
    s.solid /= static_cast<double>(n);
    s.clear /= static_cast<double>(n);
    // A wholly transparent picture has no weight to divide by; its mean colour stays 0.
    if (weight > 0) {
        s.r /= weight;
        s.g /= weight;
        s.b /= weight;
    }
    return s;
}

// Mean absolute difference per channel (0..1) of two pictures of one size.
double difference(const engine::TextureData& a, const engine::TextureData& b) {
    // Unequal sizes count as the greatest difference, which also keeps the loop below inside both
    // buffers.
    if (a.width != b.width || a.height != b.height) return 1;
    double sum = 0;
    // Alpha is compared like a colour: two pictures that are opposite in one of the four channels
    // only differ by 0.25.
    for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / static_cast<double>(a.rgba.size()) / 255.0;
}

// The names are the endings of the flag textures, so "Turkish" is looked up as "flag_Turkish".
const char* const kLanguages[] = {"Turkish", "English", "German",  "French",  "Italian",
                                  "Russian", "Spanish", "Dutch",   "Brazilian_Portuguese",
                                  "Swedish", "Chinese", "Japanese", "Korean"};

class UiArt : public ::testing::Test {
  protected:
    // Runs before each test, so a test may clear the store without harming the next one.
    void SetUp() override { content::registerUiArt(); }
};

TEST_F(UiArt, EveryPictureHasASaneSizeAndAlpha) {
    const auto names = content::uiArtNames();
    // Without a lower bound an empty list would let the loop below pass with nothing checked.
    ASSERT_GE(names.size(), 40u);
    const char* dump = std::getenv("NM_UI_ART_DUMP");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const engine::TextureData& t = get(name);
        EXPECT_GE(t.width, 32);
        EXPECT_GE(t.height, 32);
        EXPECT_LE(t.width, 1024);
        EXPECT_LE(t.height, 1024);
        EXPECT_EQ(t.rgba.size(), static_cast<std::size_t>(t.width * t.height * 4));
        EXPECT_FALSE(t.repeat) << "sprites clamp at their edges";
        const Stats s = stats(t);
        // At least about 3% of the pixels must carry some alpha.
        EXPECT_LT(s.clear, 0.97) << "something is drawn";
        EXPECT_FALSE(content::isHousePanelSprite(name)) << "house panels are never textured";
        if (dump) engine::Screenshot::writePng(std::filesystem::path(dump) / (name + ".png"), t.width, t.height, t.rgba.data());
    }
}

TEST_F(UiArt, BackgroundsAndPicturesAreOpaqueAndIconsStandFree) {
    EXPECT_GT(stats(get("menu_background")).opaque, 0.999);
    for (const char* name : {"level_preview_japan", "level_preview_suburb", "level_preview_desert", "level_preview_forest"})
        EXPECT_GT(stats(get(name)).opaque, 0.97) << name << ": a whole picture with rounded corners";
    // The two bounds work together: the first rules out a filled rectangle, the second an empty or
    // merely faint picture.
    for (const char* name : {"cash", "lock", "premium_star", "check", "red_mark", "score_up", "close", "pause",
                             "arrow_left", "pedal_gas", "pedal_brake", "wheel", "selektor"}) {
        const Stats s = stats(get(name));
        EXPECT_GT(s.clear, 0.05) << name << ": transparent around the icon";
        EXPECT_GT(s.solid, 0.15) << name << ": a solid icon";
    }
    // The overlays of the race stay see-through.
    EXPECT_GT(stats(get("dirty_lens")).clear, 0.3);
    EXPECT_LT(stats(get("focus_frame")).opaque, 0.2) << "the focus frame is hollow";
}

TEST_F(UiArt, ThirteenFlagsEachItsOwn) {
    std::map<std::string, const engine::TextureData*> flags;
    for (const char* lang : kLanguages) {
        const engine::TextureData& t = get(std::string("flag_") + lang);
        EXPECT_GT(stats(t).opaque, 0.9) << lang << ": cloth, not holes";
        // The cast avoids integer division, which would turn 160 / 100 into 1. The accepted ratios
        // run from 1.55 to 1.65.
        EXPECT_NEAR(static_cast<double>(t.width) / t.height, 1.6, 0.05) << lang << ": the language button's shape";
        flags[lang] = &t;
    }
    // Starting b after a compares each pair once and no flag with itself: 13 flags make 78 pairs.
    for (auto a = flags.begin(); a != flags.end(); ++a)
        for (auto b = std::next(a); b != flags.end(); ++b)
            EXPECT_GT(difference(*a->second, *b->second), 0.04) << a->first << " and " << b->first << " look alike";
    // A few colours that make them what they are.
    EXPECT_GT(stats(get("flag_Japanese")).luma(), 0.75) << "white with a red disc";
    const Stats sw = stats(get("flag_Swedish"));
    EXPECT_GT(sw.b, sw.r) << "blue with a yellow cross";
    const Stats tr = stats(get("flag_Turkish"));
    // White adds equally to red and green, so the factor of 2 holds only while red covers clearly
    // more than the crescent.
    EXPECT_GT(tr.r, 2 * tr.g) << "red with a white crescent";
}

TEST_F(UiArt, EachLevelPictureHasTheCharacterOfItsPlace) {
    const Stats japan = stats(get("level_preview_japan")), suburb = stats(get("level_preview_suburb")),
                desert = stats(get("level_preview_desert")), forest = stats(get("level_preview_forest"));
    EXPECT_LT(japan.luma(), 0.25) << "a city at night";
    EXPECT_GT(suburb.luma(), 0.4) << "a sunny day";
    EXPECT_GT(suburb.g, suburb.r) << "lawns and trees";
    // Only the lowest 40% of the rows, where the ground lies; the sky would pull the mean away
    // from the sand.
    const Stats sand = stats(get("level_preview_desert"), 0, 0.4);
    EXPECT_GT(sand.r, sand.b + 0.1) << "warm sand";
    // Taken over the whole picture, so red may fall up to 0.1 short of blue.
    EXPECT_GT(desert.r, desert.b - 0.1) << "a hot, hazy sky";
    EXPECT_GT(forest.luma(), 0.4) << "snow";
    for (const char* a : {"japan", "suburb", "desert", "forest"})
        for (const char* b : {"japan", "suburb", "desert", "forest"})
            if (std::string(a) < b) {
                EXPECT_GT(difference(get(std::string("level_preview_") + a), get(std::string("level_preview_") + b)), 0.08)
                    << a << " and " << b;
            }
}

TEST_F(UiArt, ButtonFacesShowWhenTheyArePressedOrDisabled) {
    for (const char* name : {"pedal_brake", "pedal_gas", "arrow_left", "arrow_right", "pause", "close", "selektor"}) {
        const engine::TextureData& normal = get(name);
        // A pressed face may change very little: 0.005 is a mean of about 1.3 steps out of 255 per
        // channel. The disabled face has to differ four times as much.
        EXPECT_GT(difference(normal, get(std::string(name) + "_pressed")), 0.005) << name;
        EXPECT_GT(difference(normal, get(std::string(name) + "_disabled")), 0.02) << name;
    }
    EXPECT_GT(difference(get("arrow_left"), get("arrow_right")), 0.02);
}

TEST_F(UiArt, HousePanelsAreTheButtonsTilesAndDialogs) {
    for (const char* name : {"white", "button", "button_pressed", "button_disabled", "tile", "tile_pressed",
                             "round_button", "round_button_disabled", "dialog"})
        EXPECT_TRUE(content::isHousePanelSprite(name)) << name;
    // Near misses of real names: the match must cover the whole name, not just its beginning.
    for (const char* name : {"buttons", "tile_x", "lock", "button_pressedx", "dialogs"})
        EXPECT_FALSE(content::isHousePanelSprite(name)) << name;
    EXPECT_TRUE(content::isCarPreviewSprite("car_preview_3"));
    // The prefix alone is no car preview; something has to follow it.
    EXPECT_FALSE(content::isCarPreviewSprite("car_preview_"));
}

TEST_F(UiArt, RegisteringAgainReplacesNothingAndCostsLittle) {
    // A real copy, not a reference, because the store is emptied on the next line.
    const engine::TextureData before = get("menu_background");
    engine::Textures::instance().clear();
    content::registerUiArt();  // painted once per process: this copies
    // Exact equality is sound here: the sum is built from whole byte differences and is 0 only if
    // no byte differs.
    EXPECT_EQ(difference(before, get("menu_background")), 0.0);
}

}  // namespace
