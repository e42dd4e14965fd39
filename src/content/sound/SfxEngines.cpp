// Engine loops and the player's horns: one character per car.
//
// An engine loop is a train of exhaust pulses, one per cylinder firing, each a low thump plus two
// damped resonances of the exhaust, with combustion noise riding on the firing envelope. Firing
// amplitudes and times vary a little from cycle to cycle (a living engine, not a buzzer); cross-
// plane V8s fire unevenly per bank, which gives the burble. The loop holds whole engine cycles, so
// it repeats seamlessly; the car pitches it by its revs (pitch = 1 + rpm / maxRpm + extra).

#include <array>
#include <cmath>
#include <string>

#include "content/sound/SfxCommon.h"
#include "content/sound/SoundBank.h"

namespace content::sound {

namespace {

using dsp::Buffer;
using dsp::Rng;

struct EngineSpec {
    int cylinders;
    float fireHz;      // firing rate at pitch 1
    float thump;       // weight of the low pressure pulse
    float thumpWidth;  // of a firing period
    float res1Hz, res1Ms, res1Gain;
    float res2Hz, res2Ms, res2Gain;
    float noise, noiseHz, noiseQ, noiseMs;
    float ampJitter, timeJitter;    // relative, per firing
    std::array<float, 12> pattern;  // amplitude per firing within a cycle (1 when 0)
    float bankOffset;               // timing offset of every second firing (uneven firing), of a period
    float drive;
    float lowpassHz;
    float whineHz, whineGain;  // turbo whistle
    float hiss;                // intake hiss
    std::uint64_t seed;
};

// The seven characters, by car index (assets/cars/carN.json names them).
const EngineSpec kEngines[ENGINE_COUNT] = {
    // 0 Hatch: a small four, thin and buzzy.
    {4,
     70,
     0.55f,
     0.55f,
     430,
     6,
     0.9f,
     1650,
     2.5f,
     0.45f,
     0.45f,
     2400,
     1.2f,
     4,
     0.10f,
     0.02f,
     {1, 0.92f, 0.97f, 0.9f},
     0.0f,
     1.6f,
     5200,
     0,
     0,
     0.02f,
     0x3A71},
    // 1 Coupe: a two-litre four, rounder.
    {4,
     64,
     1.1f,
     0.6f,
     310,
     8,
     0.8f,
     1150,
     3,
     0.2f,
     0.2f,
     1800,
     1.0f,
     5,
     0.08f,
     0.015f,
     {1, 0.95f, 0.98f, 0.93f},
     0.0f,
     1.4f,
     2600,
     0,
     0,
     0.01f,
     0x3A72},
    // 2 Sedan GT: a turbocharged straight six, smooth, with a whistle.
    {6,
     95,
     0.8f,
     0.6f,
     260,
     9,
     0.8f,
     1400,
     3.5f,
     0.5f,
     0.3f,
     2600,
     1.0f,
     4,
     0.06f,
     0.012f,
     {1, 0.96f, 0.99f, 0.95f, 0.98f, 0.94f},
     0.0f,
     1.5f,
     5200,
     3150,
     0.06f,
     0.05f,
     0x3A73},
    // 3 Roadster: a high-revving four, raspy.
    {4,
     85,
     0.6f,
     0.5f,
     540,
     5,
     0.9f,
     2250,
     2,
     0.6f,
     0.55f,
     3200,
     1.5f,
     3,
     0.12f,
     0.025f,
     {1, 0.9f, 0.96f, 0.88f},
     0.0f,
     2.6f,
     6500,
     0,
     0,
     0.03f,
     0x3A74},
    // 4 Phantom: a V12, a smooth deep hum.
    {12,
     120,
     0.95f,
     0.7f,
     215,
     11,
     0.7f,
     700,
     4,
     0.25f,
     0.12f,
     1500,
     0.8f,
     6,
     0.04f,
     0.008f,
     {1, 0.98f, 0.99f, 0.97f, 1, 0.98f, 0.99f, 0.97f, 1, 0.98f, 0.99f, 0.97f},
     0.0f,
     1.2f,
     3200,
     0,
     0,
     0.01f,
     0x3A75},
    // 5 Muscle: a cross-plane V8, deep and burbling.
    {8,
     60,
     1.0f,
     0.65f,
     165,
     12,
     0.85f,
     620,
     4,
     0.35f,
     0.35f,
     1300,
     1.1f,
     7,
     0.10f,
     0.02f,
     {1.0f, 0.72f, 0.93f, 0.6f, 0.98f, 0.68f, 0.88f, 0.64f},
     0.07f,
     2.2f,
     3600,
     0,
     0,
     0.015f,
     0x3A76},
    // 6 Hyper: a flat-plane V10 with turbos, bright and screaming.
    {10,
     140,
     0.55f,
     0.5f,
     700,
     5,
     0.9f,
     2800,
     2.2f,
     0.55f,
     0.4f,
     4200,
     1.2f,
     3,
     0.07f,
     0.012f,
     {1, 0.94f, 0.98f, 0.92f, 0.97f, 1, 0.94f, 0.98f, 0.92f, 0.97f},
     0.0f,
     2.4f,
     7500,
     4400,
     0.03f,
     0.035f,
     0x3A77},
};

constexpr double kLoopSeconds = 1.6;
constexpr float ENGINE_RMS = 0.15f;

}  // namespace

std::shared_ptr<engine::AudioClip> makeEngineLoop(int car) {
    const EngineSpec& e = kEngines[std::clamp(car, 0, ENGINE_COUNT - 1)];
    Rng rng(e.seed);
    const int rate = dsp::RATE;
    // Whole cycles of whole samples: the loop's end meets its start exactly.
    const long long cycle = std::llround(e.cylinders * static_cast<double>(rate) / e.fireHz);
    const long long cycles =
        std::max<long long>(1, std::llround(kLoopSeconds * rate / static_cast<double>(cycle)));
    const long long n = cycle * cycles;
    const double firePeriod = static_cast<double>(cycle) / e.cylinders;

    Buffer tone(static_cast<std::size_t>(n), 0.0f);
    Buffer env(static_cast<std::size_t>(n), 0.0f);
    const int thumpLen = static_cast<int>(firePeriod * e.thumpWidth);
    const int res1Len = static_cast<int>(e.res1Ms * 5e-3f * rate);
    const int res2Len = static_cast<int>(e.res2Ms * 5e-3f * rate);
    const int noiseLen = static_cast<int>(e.noiseMs * 5e-3f * rate);
    for (long long c = 0; c < cycles; ++c) {
        for (int k = 0; k < e.cylinders; ++k) {
            const float pat =
                e.pattern[static_cast<std::size_t>(k)] > 0 ? e.pattern[static_cast<std::size_t>(k)] : 1.0f;
            const float amp = pat * std::max(0.2f, 1.0f + e.ampJitter * rng.gauss());
            double t0 = static_cast<double>(c * cycle) + k * firePeriod;
            if (k % 2 == 1) t0 += e.bankOffset * firePeriod;
            t0 += e.timeJitter * firePeriod * rng.gauss();
            const auto start = static_cast<long long>(std::floor(t0));
            const auto frac = static_cast<float>(t0 - static_cast<double>(start));
            dsp::SineOsc r1, r2;
            const float f1 = e.res1Hz * (1.0f + 0.02f * rng.gauss());
            const float f2 = e.res2Hz * (1.0f + 0.03f * rng.gauss());
            r1.set(f1, -frac * f1 / rate);
            r2.set(f2, 0.37 * k - frac * f2 / rate);  // each cylinder's own ring, cycle after cycle
            const float d1 = std::exp(-1.0f / (e.res1Ms * 1e-3f * rate));
            const float d2 = std::exp(-1.0f / (e.res2Ms * 1e-3f * rate));
            const float dn = std::exp(-1.0f / (e.noiseMs * 1e-3f * rate));
            float g1 = e.res1Gain * amp, g2 = e.res2Gain * amp * (0.8f + 0.4f * rng.uniform()), gn = amp;
            // Each part of the pulse on its own (no branches in the loops); indices wrap round.
            const long long base = ((start % n) + n) % n;
            auto at = [&](int i) -> std::size_t {
                const long long j = base + i;
                return static_cast<std::size_t>(j >= n ? j - n : j);
            };
            const float thumpGain = e.thump * amp;
            for (int i = 1; i < thumpLen; ++i) {
                const float u = (static_cast<float>(i) - frac) / static_cast<float>(thumpLen);
                tone[at(i)] += thumpGain * dsp::fastSin(0.5f * u) * (1.0f - u);
            }
            for (int i = 0; i < res1Len; ++i, g1 *= d1) tone[at(i)] += g1 * r1.tick();
            for (int i = 0; i < res2Len; ++i, g2 *= d2) tone[at(i)] += g2 * r2.tick();
            for (int i = 0; i < noiseLen; ++i, gn *= dn) env[at(i)] += gn;
        }
    }
    // Combustion noise: band-passed, riding on the firing envelope.
    dsp::Svf nf;
    nf.set(e.noiseHz, e.noiseQ);
    Buffer noise = loopNoise(static_cast<std::size_t>(n), rng, [&nf](float x) { return nf.bp(x); });
    dsp::OnePole hissF;
    hissF.setHz(5000);
    Buffer hiss = loopNoise(static_cast<std::size_t>(n), rng, [&hissF](float x) { return hissF.hp(x); });
    Buffer out(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = tone[i] + e.noise * 2.0f * noise[i] * env[i];
    dsp::normalize(out, 1.0f);
    for (float& v : out) v = dsp::softClip(v * e.drive);
    dsp::Svf lp;
    lp.set(e.lowpassHz, 0.7f);
    filterLoop(out, [&lp](float x) { return lp.lp(x); });
    // The turbo's whistle (whole cycles per loop) and the intake's hiss.
    if (e.whineGain > 0) {
        const long long cyclesW = std::llround(e.whineHz * static_cast<double>(n) / rate);
        const long long cyclesWob = std::max<long long>(1, std::llround(3.0 * static_cast<double>(n) / rate));
        for (long long i = 0; i < n; ++i) {
            const float wob = 0.75f + 0.25f * dsp::sinAt(static_cast<float>(dsp::phaseAt(i, cyclesWob, n)));
            out[static_cast<std::size_t>(i)] +=
                e.whineGain * wob * dsp::sinAt(static_cast<float>(dsp::phaseAt(i, cyclesW, n)));
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += e.hiss * hiss[i];
    dsp::removeDc(out, 20.0f, true);
    // Engines are dense: they are levelled by loudness (RMS), not by peak, so that every car sits
    // alike under the one-shots.
    double sq = 0;
    for (float v : out) sq += static_cast<double>(v) * v;
    const auto rms = static_cast<float>(std::sqrt(sq / static_cast<double>(out.size())));
    dsp::scale(out, ENGINE_RMS / rms);
    if (dsp::peakOf(out) > 0.95f) dsp::normalize(out, 0.95f);
    startAtZeroCrossing(out);
    return monoClip("engine" + std::to_string(car), out);
}

// ---------------------------------------------------------------- the player's horns

namespace {

struct HornSpec {
    std::array<int, 3> hz;  // whole hertz: whole cycles in a one-second loop
    float width;            // pulse duty: the diaphragm's bite
    float bellHz;           // resonance of the horn's bell
    float drive;
};

const HornSpec kHorns[ENGINE_COUNT] = {
    {{400, 500, 0}, 0.32f, 2500, 1.6f},    // Hatch: the classic pair
    {{350, 441, 0}, 0.38f, 2100, 1.4f},    // Coupe
    {{330, 415, 0}, 0.4f, 1900, 1.3f},     // Sedan GT
    {{440, 554, 0}, 0.3f, 2900, 1.8f},     // Roadster: high and bright
    {{300, 378, 450}, 0.42f, 1700, 1.2f},  // Phantom: a deep chord
    {{277, 349, 0}, 0.35f, 1600, 2.2f},    // Muscle: loud, low
    {{494, 622, 0}, 0.28f, 3200, 1.7f},    // Hyper
};

}  // namespace

std::shared_ptr<engine::AudioClip> makeCarHorn(int car) {
    const HornSpec& h = kHorns[std::clamp(car, 0, ENGINE_COUNT - 1)];
    const long long n = dsp::RATE;  // one second
    Buffer out(static_cast<std::size_t>(n), 0.0f);
    for (int hz : h.hz) {
        if (hz <= 0) continue;
        const float dt = static_cast<float>(hz) / dsp::RATE;
        for (long long i = 0; i < n; ++i) {
            const auto t = static_cast<float>(dsp::phaseAt(i, hz, n));
            out[static_cast<std::size_t>(i)] +=
                0.5f * dsp::pulseAt(t, dt, h.width) + 0.3f * dsp::sawAt(t, dt);
        }
    }
    // A faint flutter of the diaphragm (whole cycles per loop).
    for (long long i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] *=
            1.0f + 0.04f * dsp::sinAt(static_cast<float>(dsp::phaseAt(i, 31, n)));
    dsp::Svf bell, lp;
    bell.set(h.bellHz, 2.5f);
    lp.set(4200, 0.7f);
    filterLoop(out, [&](float x) { return lp.lp(x + 1.4f * bell.bp(x)); });
    dsp::normalize(out, 1.0f);
    for (float& v : out) v = dsp::softClip(v * h.drive);
    dsp::removeDc(out, 30.0f, true);
    dsp::normalize(out, 0.45f);
    startAtZeroCrossing(out);
    return monoClip("horn" + std::to_string(car), out);
}

}  // namespace content::sound
