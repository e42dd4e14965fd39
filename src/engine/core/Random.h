#pragma once
// The one seeded generator of the engine. Our own conversions from the raw 64-bit stream keep
// results identical across standard libraries, so headless runs are reproducible byte for byte.

#include <array>
#include <cstdint>

namespace engine {

class Random {
  public:
    static void seed(std::uint64_t seed);
    // Uniform float in [min, max], both ends reachable: a random wait of range(0.3f, 0.5f) may last
    // exactly 0.5 s.
    static float range(float min, float max);
    // Uniform integer in [min, max) ; returns min when max <= min.
    static int range(int min, int max);
    // Uniform float in [0, 1].
    static float value();
    static std::uint64_t next();
    // The generator's whole state, so that a recorded run can start again exactly where it did.
    using State = std::array<std::uint64_t, 4>;
    static State state() { return {s_state[0], s_state[1], s_state[2], s_state[3]}; }
    static void setState(const State& st) {
        for (std::size_t i = 0; i < 4; ++i) s_state[i] = st[i];
    }

  private:
    static inline std::uint64_t s_state[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull,
                                              0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull};
};

}  // namespace engine
