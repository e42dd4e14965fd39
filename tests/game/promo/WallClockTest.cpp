// The 64-bit date-time encoding of the promotion counters.

#include <gtest/gtest.h>

#include "game/services/WallClock.h"

namespace {

using namespace std::chrono;
using game::fromDateTimeBinary;
using game::toDateTimeBinary;

// Checks the encoding against a known date, in both the UTC and local kinds. Ticks are 100 ns
// steps from the start of year 1: 737424 days times 864000000000 gives the number below. Both
// kinds carry the same ticks, with no time zone offset.
TEST(DateTimeBinary, MatchesTheOriginalPlatformsEncoding) {
    // 2020-01-01 00:00:00 UTC: ticks 637134336000000000; the UTC kind sets bit 62, local bit 63.
    const game::WallTime t = sys_days{year{2020} / 1 / 1};
    const std::int64_t ticks = 637134336000000000;
    EXPECT_EQ(toDateTimeBinary(t),
              static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | (1ull << 63)));
    EXPECT_EQ(fromDateTimeBinary(ticks | (1ll << 62)), t) << "UTC kind";
    EXPECT_EQ(fromDateTimeBinary(toDateTimeBinary(t)), t) << "local kind, as we write it";
}

TEST(DateTimeBinary, RoundTripsToTheTickAndRefusesWhatTheClockCannotHold) {
    // Cut to whole ticks first: a clock reading ending in 89 ns would lose them in the encoding
    // and fail the equality.
    const game::WallTime now =
        time_point_cast<duration<std::int64_t, std::ratio<1, 10000000>>>(system_clock::now());
    EXPECT_EQ(fromDateTimeBinary(toDateTimeBinary(now)), now);
    EXPECT_FALSE(fromDateTimeBinary(0x4000000000000000ll | 1).has_value())
        << "year 1 is out of the clock's range";
    // The low 62 bits are all set, a tick count thousands of years past 9999; -1 has the same
    // ticks with the local bit added.
    EXPECT_FALSE(fromDateTimeBinary(0x7FFFFFFFFFFFFFFFll).has_value());
    EXPECT_FALSE(fromDateTimeBinary(-1).has_value());
}

}  // namespace
