#pragma once
// Sums for the game's counters (cash, total money, races played). They stay within the int range:
// a counter at the top stays there instead of wrapping to a large negative number, which would be
// saved as such and lose the player everything.

#include <limits>

namespace game {

constexpr int saturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

}  // namespace game
