/*
 * Draws all numbers from one shared state, which seed fills and next advances. The other draws are
 * built on next, so a result depends on how many draws came before it anywhere in the program.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    // Each call moves x on, and distinct x give distinct words, so at most one word is zero, even
    // for seed 0. An all-zero state would yield zeros for ever.
    for (auto& s : s_state) s = splitmix(x);
}

// xoshiro256**: small, fast, and well distributed.
std::uint64_t Random::next() {
    std::uint64_t* s = s_state;
    const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

float Random::value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

int Random::range(int min, int max) {
    // Returns without a draw, so the sequence does not advance.
    if (max <= min) return min;
    // Widened first, since max - min can overflow an int. For range(3, 7) the span is 4, the
    // remainder 0 to 3 and the result 3 to 6.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(next() % span));
}

}  // namespace engine
