#pragma once
// Helpers shared by the sound generators: turning buffers into clips, and making loops seamless.

#include <memory>
#include <string>

#include "content/sound/Dsp.h"
#include "engine/audio/AudioClip.h"

namespace content::sound {

// Every effect is made this much below its nominal level, so that the busiest moment of a race at
// full volumes (engine, horn, siren, crash, thunder and music at once) stays below full scale.
inline constexpr float HEADROOM = 0.75f;

inline std::shared_ptr<engine::AudioClip> monoClip(std::string name, dsp::Buffer samples) {
    dsp::scale(samples, HEADROOM);
    return engine::AudioClip::fromFloat(std::move(name), samples, 1, dsp::RATE);
}

// Rotates a loop so that it starts at a rising zero crossing of low slope: a source that starts
// it from silence then starts without a click. A rotated loop is as seamless as before.
inline void startAtZeroCrossing(dsp::Buffer& loop) {
    const std::size_t n = loop.size();
    if (n < 4) return;
    std::size_t best = 0;
    float bestScore = 1e9f;
    for (std::size_t i = 0; i < n; ++i) {
        const float a = loop[i], b = loop[(i + 1) % n];
        if (a <= 0 && b > 0) {
            const float score = std::fabs(a) + std::fabs(b - a) * 0.5f;
            if (score < bestScore) {
                bestScore = score;
                best = (i + 1) % n;
            }
        }
    }
    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(best), loop.end());
}

// Runs a filter around a loop: once to settle its state, once for the output.
template <class F>
void filterLoop(dsp::Buffer& loop, F&& f) {
    for (float v : loop) (void)f(v);
    for (float& v : loop) v = f(v);
}

// Noise that repeats seamlessly over `n` samples, shaped by a loop-run filter.
template <class F>
dsp::Buffer loopNoise(std::size_t n, dsp::Rng& rng, F&& f) {
    dsp::Buffer b(n);
    for (float& v : b) v = rng.bipolar();
    filterLoop(b, f);
    return b;
}

}  // namespace content::sound
