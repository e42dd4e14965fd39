// The dynamic scale's rules on synthetic frame times: fixed steps (the scale, then the detail at
// half scale), at most one change every half second, down when frames run long, up only with room
// to spare (and more slowly after a step up that did not hold), stalls ignored. The graphics
// setting's names and the pinned scale.

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Graphics.h"

namespace {

using engine::DynamicScale;

struct Change {
    double at;
    float scale;
    int step;
};

// Frames as a display at 60 Hz shows them: a frame that fits takes one refresh, a longer one as
// long as its work. `cost` gives a frame's work at the scale in force.
struct Frames {
    DynamicScale scale;
    double now = 0;
    std::vector<Change> changes;

    void frames(double seconds, const std::function<double(float)>& cost) {
        const double until = now + seconds;
        while (now < until) {
            const double work = cost(scale.scale());
            now += std::max(work, DynamicScale::BUDGET);
            if (scale.addFrame(now, work)) changes.push_back({now, scale.scale(), scale.step()});
        }
    }
};

double ms(double v) {
    return v / 1000.0;
}

// A load that starts at once goes down as far as it looks to need, at most one change every half
// second: 25 ms at full scale would be about 12 ms at 0.7 if it were all pixels, so 0.7 first;
// still 25 ms there, half scale next; still so, no detail step looks enough, so the last.
TEST(DynamicScale, ANewLoadGoesDownAsFarAsItLooksToNeedHalfASecondApartAndStopsAtTheLast) {
    Frames r;
    r.frames(5.0, [](float) { return ms(25); });
    const int last = static_cast<int>(DynamicScale::STEPS.size()) - 1;
    const int steps[] = {2, 3, last};
    ASSERT_EQ(r.changes.size(), std::size(steps));
    const float scales[] = {0.7f, 0.5f, 0.5f};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(r.changes[i].step, steps[i]) << i;
        EXPECT_FLOAT_EQ(r.changes[i].scale, scales[i]) << i;
    }
    EXPECT_GE(r.changes[0].at, DynamicScale::WINDOW);
    for (std::size_t i = 1; i < r.changes.size(); ++i)
        EXPECT_GE(r.changes[i].at - r.changes[i - 1].at, DynamicScale::WINDOW - 1e-9);

    // A load just over the mark takes one step at a time: each step looks to be enough.
    Frames slight;
    slight.frames(1.6, [](float) { return ms(15.5); });
    ASSERT_EQ(slight.changes.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(slight.changes[static_cast<std::size_t>(i)].step, i + 1);

    // The view shrinks first, to half; only then does the detail go, down to LOW's at the last step.
    for (std::size_t i = 1; i < DynamicScale::STEPS.size(); ++i) {
        const DynamicScale::Step &s = DynamicScale::STEPS[i], &up = DynamicScale::STEPS[i - 1];
        EXPECT_LE(s.particleDensity, up.particleDensity) << i;
        EXPECT_LE(s.sceneryReach, up.sceneryReach) << i;
        EXPECT_LT(s.cost, up.cost) << "step " << i << " must cost less than the one above it";
    }
    const auto low = engine::graphicsProfile(engine::GraphicsQuality::LOW);
    EXPECT_FLOAT_EQ(r.scale.current().particleDensity, low.particleDensity);
    EXPECT_FLOAT_EQ(r.scale.current().sceneryReach, low.sceneryReach);
    EXPECT_FLOAT_EQ(r.scale.scale(), engine::GraphicsSettings::MIN_SCALE);
}

TEST(DynamicScale, AnIdleMachineComesBackUpStepByStepMoreSlowlyThanItWentDown) {
    Frames r;
    r.frames(3.0, [](float) { return ms(25); });
    const int last = static_cast<int>(DynamicScale::STEPS.size()) - 1;
    ASSERT_EQ(r.scale.step(), last);
    const std::size_t down = r.changes.size();
    r.frames(8.0, [](float s) { return ms(2) + ms(6) * s * s; });
    ASSERT_EQ(r.changes.size() - down, static_cast<std::size_t>(last));
    // The detail comes back first, then the view grows: every step in turn.
    for (int i = 0; i < last; ++i)
        EXPECT_EQ(r.changes[down + static_cast<std::size_t>(i)].step, last - 1 - i);
    // Each step up needs a whole second of room, not half a second.
    for (std::size_t i = down; i < r.changes.size(); ++i)
        EXPECT_GE(r.changes[i].at - r.changes[i - 1].at,
                  DynamicScale::WINDOW * DynamicScale::CALM_WINDOWS - 0.02);
    r.frames(3.0, [](float) { return ms(3); });
    EXPECT_EQ(r.changes.size() - down, static_cast<std::size_t>(last)) << "never above the full view";
    EXPECT_FLOAT_EQ(r.scale.scale(), 1.0f);
}

// Between the two marks nothing moves: frames that fit but would not fit one step up.
TEST(DynamicScale, LoadsBetweenTheMarksHoldTheScale) {
    const struct {
        const char* name;
        int start;  // the step reached first with a long load
        double work;
    } cases[] = {
        {"at 0.85, 12 ms: fits, but 14 ms at full scale would not", 1, ms(12)},
        {"at 0.5, 9 ms: fits, but 12.6 ms at 0.7 is too close", 3, ms(9)},
        {"at LOW's detail, 10.5 ms: fits, but 11.2 ms with MEDIUM's is too close", 5, ms(10.5)},
        {"at full scale, 13 ms: nothing to step up to, not slow enough to step down", 0, ms(13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frames r;
        while (r.scale.step() < c.start) r.frames(0.01, [](float) { return ms(15.5); });
        ASSERT_EQ(r.scale.step(), c.start);
        const std::size_t before = r.changes.size();
        r.frames(10.0, [&](float) { return c.work; });
        EXPECT_EQ(r.changes.size(), before);
    }
}

TEST(DynamicScale, StallsAndRareSlowFramesDoNotStepDown) {
    Frames r;
    // A scene load: one frame of a second, then normal frames.
    r.frames(1.0, [](float) { return ms(8); });
    r.scale.addFrame(r.now + 1.0, 1.0);
    r.now += 1.0;
    r.frames(1.0, [](float) { return ms(8); });
    EXPECT_TRUE(r.changes.empty());
    // One slow frame in sixty (under the slow share): a hiccup, not a load.
    int n = 0;
    r.frames(5.0, [&](float) { return ++n % 60 == 0 ? ms(30) : ms(8); });
    EXPECT_TRUE(r.changes.empty());
    // Nonsense times (a clock that went back, NaN) are ignored too.
    EXPECT_FALSE(r.scale.addFrame(r.now, -1.0));
    EXPECT_FALSE(r.scale.addFrame(r.now, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FLOAT_EQ(r.scale.scale(), 1.0f);
}

// A load whose cost jumps between two steps fools the estimate: each step up fails. The wait
// before the next try doubles each time, so the picture settles rather than pumps.
TEST(DynamicScale, AStepUpThatFailsMakesTheNextTryWaitTwiceAsLong) {
    Frames r;
    auto cliff = [](float s) { return s > 0.75f ? ms(20) : ms(7); };
    r.frames(40.0, cliff);
    std::vector<double> ups;
    for (std::size_t i = 1; i < r.changes.size(); ++i)
        if (r.changes[i].scale > r.changes[i - 1].scale) ups.push_back(r.changes[i].at);
    ASSERT_GE(ups.size(), 3u);
    for (std::size_t i = 2; i < ups.size(); ++i)
        EXPECT_GT(ups[i] - ups[i - 1], 1.6 * (ups[i - 1] - ups[i - 2])) << "try " << i;
    // A step up that fails goes back to the step it left, which fit, not as far as the load looks
    // to need (20 ms at 0.85 looks like 13.6 ms at 0.7: too much, were it new).
    for (std::size_t i = 1; i < r.changes.size(); ++i)
        if (r.changes[i].scale < r.changes[i - 1].scale) {
            EXPECT_FLOAT_EQ(r.changes[i].scale, 0.7f) << i;
        }
    // Without the back-off it would flip about every 1.5 s: some 50 changes in 40 s.
    EXPECT_LE(r.changes.size(), 14u);
    EXPECT_EQ(r.scale.calmNeeded(), DynamicScale::MAX_CALM_WINDOWS);

    // Once a step up holds, the wait shrinks again.
    r.frames(30.0, [](float) { return ms(4); });
    EXPECT_FLOAT_EQ(r.scale.scale(), 1.0f);
    EXPECT_LT(r.scale.calmNeeded(), DynamicScale::MAX_CALM_WINDOWS);
}

TEST(GraphicsSetting, NamesScaleOverrideAndProfiles) {
    using engine::GraphicsQuality;
    using engine::GraphicsSettings;
    for (GraphicsQuality q :
         {GraphicsQuality::AUTO, GraphicsQuality::LOW, GraphicsQuality::MEDIUM, GraphicsQuality::HIGH}) {
        EXPECT_EQ(engine::parseGraphicsQuality(engine::graphicsQualityName(q)), q);
        EXPECT_EQ(engine::nextGraphicsQuality(engine::nextGraphicsQuality(
                      engine::nextGraphicsQuality(engine::nextGraphicsQuality(q)))),
                  q);
    }
    for (const char* bad : {"", "auto", "ULTRA", "HIGH "})
        EXPECT_FALSE(engine::parseGraphicsQuality(bad)) << bad;

    // Lower settings draw less in every respect; only auto follows the machine.
    const auto low = engine::graphicsProfile(GraphicsQuality::LOW),
               medium = engine::graphicsProfile(GraphicsQuality::MEDIUM),
               high = engine::graphicsProfile(GraphicsQuality::HIGH);
    EXPECT_LT(low.scale, medium.scale);
    EXPECT_LT(medium.scale, high.scale);
    EXPECT_LT(low.particleDensity, medium.particleDensity);
    EXPECT_LT(low.sceneryReach, medium.sceneryReach);
    EXPECT_TRUE(engine::graphicsProfile(GraphicsQuality::AUTO).dynamicScale);
    EXPECT_FALSE(high.dynamicScale);

    // --set render.scale pins the scale, held within 0.5..1, and turns the dynamic scale off.
    GraphicsSettings::setQuality(GraphicsQuality::AUTO);
    const struct {
        float given, held;
    } pins[] = {{0.5f, 0.5f},
                {0.75f, 0.75f},
                {0.2f, 0.5f},
                {3.0f, 1.0f},
                {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& p : pins) {
        GraphicsSettings::setScaleOverride(p.given);
        EXPECT_FLOAT_EQ(GraphicsSettings::profile().scale, p.held) << p.given;
        EXPECT_FALSE(GraphicsSettings::profile().dynamicScale);
    }
    GraphicsSettings::setScaleOverride(std::nullopt);
    EXPECT_TRUE(GraphicsSettings::profile().dynamicScale);
}

}  // namespace
