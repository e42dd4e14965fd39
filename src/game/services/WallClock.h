#pragma once
// Wall-clock time for the promotion counters, and the 64-bit date-time encoding they are stored in:
// 100-nanosecond ticks since 0001-01-01 00:00 in the low 62 bits, the kind in the top two bits
// (0 unspecified, 1 UTC, 2 local), as the .NET-style date-times of the mobile platform are written.
// We write the local kind, whose ticks are UTC, so a saved time means the same instant in any zone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace game {

using WallTime = std::chrono::system_clock::time_point;

// Now, or what a test has set.
WallTime wallNow();
// Tests move time forward with this; an empty function restores the system clock.
void setWallClockForTests(std::function<WallTime()> clock);

std::int64_t toDateTimeBinary(WallTime t);
// Any of the three kinds; nothing for instants the clock cannot hold (outside about 1680 to 2260).
std::optional<WallTime> fromDateTimeBinary(std::int64_t value);

}  // namespace game
