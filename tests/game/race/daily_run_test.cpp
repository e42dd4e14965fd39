// The daily run's day: dates are read strictly, days are counted across months, years and leap
// days, and a date always gives the same seed, level and car (a fixed hash, the same on every
// machine), a different date a different race.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "game/race/DailyRun.h"
#include "game/race/Globals.h"

using game::DailyRun;

TEST(DailyRun, DatesAreReadStrictly) {
    for (const char* good : {"2026-12-25", "2024-02-29", "2000-02-29", "1970-01-01", "2026-04-30"})
        EXPECT_TRUE(DailyRun::isDate(good)) << good;
    for (const char* bad :
         {"", "2026-12-5", "2026/12/25", "2026-13-01", "2026-00-10", "2026-04-31", "2025-02-29", "1900-02-29",
          "20261225", "2026-12-25x", "+026-12-25", "2026-1a-25"})
        EXPECT_FALSE(DailyRun::isDate(bad)) << bad;
}

TEST(DailyRun, DaysCountAcrossMonthsYearsAndLeapDays) {
    struct Case {
        const char* from;
        int days;
        const char* to;
    } cases[] = {
        {"2026-12-25", 1, "2026-12-26"},  {"2026-12-31", 1, "2027-01-01"},  {"2027-01-01", -1, "2026-12-31"},
        {"2024-02-28", 1, "2024-02-29"},  {"2024-03-01", -1, "2024-02-29"}, {"2025-03-01", -1, "2025-02-28"},
        {"2026-12-25", -6, "2026-12-19"}, {"2026-03-01", -7, "2026-02-22"}, {"2026-12-25", 0, "2026-12-25"}};
    for (const Case& c : cases) EXPECT_EQ(DailyRun::addDays(c.from, c.days), c.to) << c.from << " " << c.days;
}

TEST(DailyRun, ADateGivesTheSameRaceEverywhere) {
    // FNV-1a's published values: the hash is the same on every machine and compiler.
    EXPECT_EQ(DailyRun::fnv1a(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(DailyRun::fnv1a("a"), 0xaf63dc4c8601ec8cull);
    const DailyRun::Day christmas = DailyRun::forDate("2026-12-25");
    EXPECT_EQ(christmas.seed, DailyRun::fnv1a("nearmiss daily run 2026-12-25"));
    EXPECT_EQ(christmas.level, game::Level::SUBURB);
    EXPECT_EQ(christmas.car, 3);

    // A month of days: each its own seed, every race level and most cars come up.
    std::set<std::uint64_t> seeds;
    std::set<int> levels, cars;
    for (int i = 0; i < 31; ++i) {
        const DailyRun::Day d = DailyRun::forDate(DailyRun::addDays("2027-01-01", i));
        EXPECT_EQ(d.seed, DailyRun::forDate(d.date).seed);
        EXPECT_TRUE(d.level == game::Level::JAPAN || d.level == game::Level::SUBURB ||
                    d.level == game::Level::DESERT || d.level == game::Level::FOREST);
        EXPECT_GE(d.car, 0);
        EXPECT_LT(d.car, game::Globals::CAR_COUNT);
        seeds.insert(d.seed);
        levels.insert(static_cast<int>(d.level));
        cars.insert(d.car);
    }
    EXPECT_EQ(seeds.size(), 31u);
    EXPECT_EQ(levels.size(), 4u);
    EXPECT_GE(cars.size(), 5u);
}
