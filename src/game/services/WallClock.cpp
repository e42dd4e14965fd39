#include "game/services/WallClock.h"

#include <ctime>  // localtime_r: the zone offset for times of the unspecified kind

namespace game {

namespace {

constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
constexpr std::int64_t TICKS_PER_DAY = TICKS_PER_SECOND * 86'400;
constexpr std::int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;  // 1970-01-01 in ticks
// The clock counts nanoseconds in 64 bits: about 292 years either side of 1970 are representable.
constexpr std::int64_t MAX_OFFSET_TICKS = 9'000'000'000'000'000'000 / 100;
constexpr std::uint64_t TICKS_MASK = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr std::uint64_t KIND_UTC = 0x4000'0000'0000'0000ull;
constexpr std::uint64_t KIND_LOCAL = 0x8000'0000'0000'0000ull;
constexpr std::int64_t TICKS_CEILING = 0x4000'0000'0000'0000ll;

std::function<WallTime()>& testClock() {
    static std::function<WallTime()> clock;
    return clock;
}

std::int64_t ticksOf(WallTime t) {
    using namespace std::chrono;
    const auto ticks =
        duration_cast<duration<std::int64_t, std::ratio<1, TICKS_PER_SECOND>>>(t.time_since_epoch());
    return ticks.count() + UNIX_EPOCH_TICKS;
}

WallTime fromTicks(std::int64_t utcTicks) {
    using namespace std::chrono;
    const duration<std::int64_t, std::ratio<1, TICKS_PER_SECOND>> since(utcTicks - UNIX_EPOCH_TICKS);
    return WallTime(duration_cast<WallTime::duration>(since));
}

// Seconds east of UTC of the local zone, now.
long localOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

}  // namespace

WallTime wallNow() {
    if (const auto& clock = testClock()) return clock();
    return std::chrono::system_clock::now();
}

void setWallClockForTests(std::function<WallTime()> clock) {
    testClock() = std::move(clock);
}

std::int64_t toDateTimeBinary(WallTime t) {
    std::int64_t ticks = ticksOf(t);
    if (ticks < 0) ticks += TICKS_CEILING;  // the encoding's wrap for instants just after year 1
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(ticks) & TICKS_MASK) | KIND_LOCAL);
}

std::optional<WallTime> fromDateTimeBinary(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    auto ticks = static_cast<std::int64_t>(bits & TICKS_MASK);
    if (bits & KIND_LOCAL) {
        // Local: the ticks are UTC; values near the ceiling stand for instants before year 1 UTC.
        if (ticks > TICKS_CEILING - TICKS_PER_DAY) ticks -= TICKS_CEILING;
    } else if (!(bits & KIND_UTC)) {
        // Unspecified: a wall-clock reading; take it as this machine's local time.
        ticks -= static_cast<std::int64_t>(localOffsetSeconds()) * TICKS_PER_SECOND;
    }
    if (ticks < UNIX_EPOCH_TICKS - MAX_OFFSET_TICKS || ticks > UNIX_EPOCH_TICKS + MAX_OFFSET_TICKS)
        return std::nullopt;
    return fromTicks(ticks);
}

}  // namespace game
