#pragma once
// Small DSP building blocks for the game's synthesized sounds: a seeded generator, oscillators
// (band-limited with polyBLEP), filters, envelopes and buffer helpers. Everything is deterministic:
// the same seed gives the same samples on every machine (no std:: distributions, no time).
//
// Loops are made seamless by construction: oscillators of loops take integer cycles per loop
// (phaseAt), and effects with memory are run around the loop until their state has settled.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>  // flush-to-zero: decaying tails must not fall into slow denormal arithmetic
#endif

namespace content::dsp {

// Flushes denormal floats to zero while it lives (x86; elsewhere nothing). Every generator holds
// one: decaying filter states and reverb tails otherwise crawl through denormals.
class FlushDenormals {
  public:
#if defined(__SSE__)
    FlushDenormals() : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | 0x8040);
    }
    ~FlushDenormals() {
        _mm_setcsr(saved_);
    }

  private:
    unsigned saved_;
#endif
};

inline constexpr int RATE = 44100;
inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TAU = 2 * PI;

// SplitMix64-seeded xorshift128+: fast, and identical everywhere.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) {
        s0_ = mix(seed);
        s1_ = mix(seed ^ 0x9E3779B97F4A7C15ull);
        if (!s0_ && !s1_) s1_ = 1;
    }
    std::uint64_t next() {
        std::uint64_t x = s0_;
        const std::uint64_t y = s1_;
        s0_ = y;
        x ^= x << 23;
        s1_ = x ^ y ^ (x >> 17) ^ (y >> 26);
        return s1_ + y;
    }
    // [0, 1)
    float uniform() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
    // [-1, 1)
    float bipolar() { return uniform() * 2.0f - 1.0f; }
    float range(float a, float b) { return a + (b - a) * uniform(); }
    // [0, n)
    int below(int n) { return n <= 0 ? 0 : static_cast<int>((next() >> 33) % static_cast<std::uint64_t>(n)); }
    bool chance(float p) { return uniform() < p; }
    // Roughly normal, mean 0, deviation 1 (sum of uniforms).
    float gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0f) * 1.7320508f; }

  private:
    static std::uint64_t mix(std::uint64_t z) {
        z += 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t s0_, s1_;
};

inline float midiHz(float note) {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}
inline float dbGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

// The phase (0..1) of an oscillator of `cyclesPerLoop` whole cycles over a loop of `loopLength`
// samples, at sample n: exact, so the loop's end meets its start.
inline double phaseAt(long long n, long long cyclesPerLoop, long long loopLength) {
    return static_cast<double>((n * cyclesPerLoop) % loopLength) / static_cast<double>(loopLength);
}

// polyBLEP residual for a discontinuity at phase 0 (t: phase 0..1, dt: phase increment).
inline float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Band-limited sawtooth (-1..1) at phase t with increment dt.
inline float sawAt(float t, float dt) {
    return 2.0f * t - 1.0f - polyBlep(t, dt);
}
// Band-limited pulse of duty `width` (0..1).
inline float pulseAt(float t, float dt, float width = 0.5f) {
    float v = t < width ? 1.0f : -1.0f;
    v += polyBlep(t, dt);
    float t2 = t - width;
    if (t2 < 0) t2 += 1.0f;
    v -= polyBlep(t2, dt);
    return v;
}
inline float triAt(float t) {
    return t < 0.5f ? 4.0f * t - 1.0f : 3.0f - 4.0f * t;
}
inline float sinAt(float t);
// sin(2 pi t) for any t, to about 1e-3: for synth voices, where std::sin per sample is too slow.
inline float fastSin(float t) {
    float x = t - std::floor(t) - 0.5f;  // -0.5..0.5, and sin(2 pi t) = -sin(2 pi x)
    const float z = x * 6.2831853f;
    float y = 1.2732395f * z - 0.40528473f * z * std::fabs(z);
    y = 0.225f * (y * std::fabs(y) - y) + y;
    return -y;
}
inline float sinAt(float t) {
    return fastSin(t);
}

// A phase accumulator.
struct Phasor {
    double phase = 0;
    double inc = 0;
    void setHz(double hz, int rate = RATE) { inc = hz / rate; }
    float tick() {
        const auto p = static_cast<float>(phase);
        phase += inc;
        if (phase >= 1.0) phase -= std::floor(phase);
        return p;
    }
};

// A sine by rotation: four multiplies a sample, for additive tones.
struct SineOsc {
    double c = 1, s = 0, ck = 1, sk = 0;
    void set(double hz, double phase = 0, int rate = RATE) {
        const double k = TAU * hz / rate;
        ck = std::cos(k);
        sk = std::sin(k);
        c = std::cos(TAU * phase);
        s = std::sin(TAU * phase);
    }
    float tick() {
        const auto out = static_cast<float>(s);
        const double nc = c * ck - s * sk;
        s = s * ck + c * sk;
        c = nc;
        return out;
    }
};

// One-pole low-pass.
struct OnePole {
    float a = 1, z = 0;
    void setHz(float hz, int rate = RATE) {
        a = 1.0f - std::exp(static_cast<float>(-TAU) * hz / static_cast<float>(rate));
    }
    float lp(float x) {
        z += a * (x - z);
        return z;
    }
    float hp(float x) { return x - lp(x); }
};

// State-variable filter (Simper's trapezoidal form): stable under fast cutoff changes.
struct Svf {
    float g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
    float ic1 = 0, ic2 = 0;
    float lowOut = 0, bandOut = 0, highOut = 0;
    void set(float hz, float q, int rate = RATE) {
        hz = std::clamp(hz, 10.0f, 0.45f * static_cast<float>(rate));
        g = std::tan(static_cast<float>(PI) * hz / static_cast<float>(rate));
        k = 1.0f / std::max(q, 0.05f);
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void tick(float x) {
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lowOut = v2;
        bandOut = v1;
        highOut = x - k * v1 - v2;
    }
    float lp(float x) {
        tick(x);
        return lowOut;
    }
    float bp(float x) {
        tick(x);
        return bandOut;
    }
    float hp(float x) {
        tick(x);
        return highOut;
    }
};

// A fast soft clip (tanh-like, |out| < 1).
inline float softClip(float x) {
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Attack-decay-sustain-release of a note held `length` seconds, at time t (seconds from its start).
struct Adsr {
    float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.1f;
    float held(float t) const {
        if (t < attack) return t / attack;
        if (t < attack + decay) return 1.0f - (1.0f - sustain) * (t - attack) / decay;
        return sustain;
    }
    float at(float t, float length) const {
        if (t < 0) return 0;
        if (t < length) return held(t);
        const float r = (t - length) / std::max(release, 1e-4f);
        if (r >= 1) return 0;
        return held(length) * (1.0f - r) * (1.0f - r);
    }
};

// --- buffers ---

using Buffer = std::vector<float>;

inline float peakOf(std::span<const float> x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Scales to the given peak (no change for silence).
inline void normalize(std::span<float> x, float peak) {
    const float p = peakOf(x);
    if (p <= 0) return;
    const float g = peak / p;
    for (float& v : x) v *= g;
}

inline void scale(std::span<float> x, float g) {
    for (float& v : x) v *= g;
}

// Adds src into dst starting at `at`, wrapping around the end (loops) when wrap is set, else
// dropping what falls outside.
inline void mixInto(std::span<float> dst, std::span<const float> src, long long at, float gain, bool wrap) {
    const auto n = static_cast<long long>(dst.size());
    if (n == 0 || src.empty()) return;
    auto run = [&](long long from, std::size_t srcOff, std::size_t count) {
        float* __restrict d = dst.data() + from;  // never the same buffer: lets the loop vectorise
        const float* __restrict s = src.data() + srcOff;
        for (std::size_t i = 0; i < count; ++i) d[i] += s[i] * gain;
    };
    if (!wrap) {
        const long long a = std::max(0LL, at), b = std::min(n, at + static_cast<long long>(src.size()));
        if (b > a) run(a, static_cast<std::size_t>(a - at), static_cast<std::size_t>(b - a));
        return;
    }
    std::size_t done = 0;
    long long pos = ((at % n) + n) % n;
    while (done < src.size()) {
        const auto count = std::min<std::size_t>(src.size() - done, static_cast<std::size_t>(n - pos));
        run(pos, done, count);
        done += count;
        pos = 0;
    }
}

// Short linear fades at both ends (one-shots that must start and end at silence).
inline void fadeEdges(std::span<float> x, int fadeIn, int fadeOut) {
    const auto n = static_cast<int>(x.size());
    for (int i = 0; i < std::min(fadeIn, n); ++i)
        x[static_cast<std::size_t>(i)] *= static_cast<float>(i) / fadeIn;
    for (int i = 0; i < std::min(fadeOut, n); ++i)
        x[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / fadeOut;
}

// Removes DC with a gentle high-pass; around the loop when `loop` (twice, so the seam settles).
inline void removeDc(std::span<float> x, float hz, bool loop) {
    OnePole f;
    f.setHz(hz);
    if (loop)
        for (float v : x) f.lp(v);
    for (float& v : x) v = v - f.lp(v);
}

}  // namespace content::dsp
