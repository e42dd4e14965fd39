// The game's effects: traffic horns, crashes, hits, skids, near-miss whooshes, backfires,
// blow-offs, thunder, the rain loop, the ambulance siren and the interface sounds. Each is a small
// recipe of noise, damped partials and envelopes, seeded per clip.

#include <array>
#include <cmath>
#include <string>

#include "content/sound/SfxCommon.h"
#include "content/sound/SoundBank.h"

namespace content::sound {

namespace {

using dsp::Buffer;
using dsp::Rng;
constexpr int R = dsp::RATE;

Buffer silence(double seconds) {
    return Buffer(static_cast<std::size_t>(seconds * R), 0.0f);
}
std::size_t at(double seconds) {
    return static_cast<std::size_t>(seconds * R);
}

// A damped partial (sine, exponential decay) added from `start` seconds.
void addPartial(Buffer& b, double start, float hz, float gain, float decaySeconds, float phase = 0) {
    dsp::SineOsc o;
    o.set(hz, phase);
    const float d = std::exp(-1.0f / (decaySeconds * R));
    float g = gain;
    const float floor = std::fabs(gain) * 1e-3f;  // -60 dB: inaudible under the rest
    for (std::size_t i = at(start); i < b.size() && g > floor; ++i) {
        b[i] += g * o.tick();
        g *= d;
    }
}

// A sine sweeping exponentially from f0 to f1 over `sweep` seconds, decaying (a thump, a kick).
void addThump(Buffer& b, double start, float f0, float f1, float sweep, float gain, float decaySeconds) {
    double phase = 0;
    const float d = std::exp(-1.0f / (decaySeconds * R));
    float g = gain;
    const std::size_t s = at(start);
    for (std::size_t i = s; i < b.size() && g > 1e-5f; ++i) {
        const float t = static_cast<float>(i - s) / R;
        const float f = t < sweep ? f0 * std::pow(f1 / f0, t / sweep) : f1;
        phase += f / R;
        b[i] += g * dsp::fastSin(static_cast<float>(phase));
        g *= d;
    }
}

// Filtered noise shaped by an envelope function of time (seconds from start).
template <class Env, class Filter>
void addNoise(Buffer& b, Rng& rng, double start, double length, Env&& env, Filter&& filter) {
    const std::size_t s = at(start), e = std::min(b.size(), at(start + length));
    for (std::size_t i = s; i < e; ++i) {
        const float t = static_cast<float>(i - s) / R;
        b[i] += env(t) * filter(rng.bipolar());
    }
}

// Finishes a one-shot: no DC, no click at either end, at the given peak.
std::shared_ptr<engine::AudioClip> finishShot(std::string name, Buffer& b, float peak) {
    dsp::removeDc(b, 25.0f, false);
    dsp::fadeEdges(b, 32, 600);
    dsp::normalize(b, peak);
    return monoClip(std::move(name), b);
}

}  // namespace

// ---------------------------------------------------------------- traffic horns

std::shared_ptr<engine::AudioClip> makeTrafficHorn(HornFamily family, int variant) {
    struct Blast {
        double start, length;
    };
    std::vector<float> tones;
    std::vector<Blast> blasts;
    float width = 0.35f, bellHz = 2300, attack = 0.008f, drive = 1.6f, bend = 0;
    std::string name;
    switch (family) {
        case HornFamily::Car:
            name = "carhorn" + std::to_string(variant);
            if (variant == 0) {
                tones = {415, 523};
                blasts = {{0.02, 0.42}};
            } else if (variant == 1) {
                tones = {392, 494};
                blasts = {{0.02, 0.14}, {0.24, 0.34}};
            } else {
                tones = {349, 440};
                width = 0.4f;
                blasts = {{0.02, 0.8}};
            }
            break;
        case HornFamily::Minibus:
            name = "minibushorn" + std::to_string(variant);
            width = 0.45f;
            bellHz = 1500;
            drive = 2.0f;
            tones = variant == 0 ? std::vector<float>{262, 311} : std::vector<float>{233, 294};
            blasts = variant == 0 ? std::vector<Blast>{{0.02, 0.6}}
                                  : std::vector<Blast>{{0.02, 0.22}, {0.34, 0.5}};
            break;
        case HornFamily::Truck:
            name = "truckhorn" + std::to_string(variant);
            // An air horn: a low minor chord, a slower attack and a rise into pitch.
            width = 0.5f;
            bellHz = 900;
            attack = 0.05f;
            drive = 2.4f;
            bend = 0.06f;
            tones = variant == 0 ? std::vector<float>{146.8f, 174.6f, 220.0f}
                                 : std::vector<float>{130.8f, 155.6f, 196.0f};
            blasts = variant == 0 ? std::vector<Blast>{{0.02, 1.3}}
                                  : std::vector<Blast>{{0.02, 0.55}, {0.75, 0.9}};
            break;
    }
    const double total = blasts.back().start + blasts.back().length + 0.3;
    Buffer b = silence(total);
    for (const Blast& bl : blasts) {
        for (float hz : tones) {
            double phase = 0.25;
            const std::size_t s = at(bl.start), e = std::min(b.size(), at(bl.start + bl.length + 0.06));
            for (std::size_t i = s; i < e; ++i) {
                const float t = static_cast<float>(i - s) / R;
                const float f = hz * (1.0f - bend * std::exp(-t / 0.08f));
                const float dt = f / R;
                phase += dt;
                phase -= std::floor(phase);
                const auto p = static_cast<float>(phase);
                float env = std::min(1.0f, t / attack);
                const float rel = t - static_cast<float>(bl.length);
                if (rel > 0) env *= std::max(0.0f, 1.0f - rel / 0.06f);
                b[i] += env * (0.55f * dsp::pulseAt(p, dt, width) + 0.3f * dsp::sawAt(p, dt));
            }
        }
    }
    dsp::Svf bell, lp;
    bell.set(bellHz, 2.2f);
    lp.set(family == HornFamily::Truck ? 3000.0f : 4500.0f, 0.7f);
    for (float& v : b) v = lp.lp(v + 1.2f * bell.bp(v));
    dsp::normalize(b, 1.0f);
    for (float& v : b) v = dsp::softClip(v * drive);
    return finishShot(name, b, 0.6f);
}

// ---------------------------------------------------------------- impacts

std::shared_ptr<engine::AudioClip> makeCrash(int variant) {
    Rng rng(0xC4A500 + static_cast<std::uint64_t>(variant));
    const double len = 1.9 + 0.3 * variant;
    Buffer b = silence(len);
    // The hit: a deep thump and a burst of crunch.
    addThump(b, 0.0, 140.0f - 15.0f * variant, 38.0f, 0.12f, 1.0f, 0.16f);
    dsp::Svf crunch;
    crunch.set(900.0f + 300.0f * variant, 0.8f);
    addNoise(
        b, rng, 0.0, 0.9, [](float t) { return 1.4f * std::exp(-t / 0.12f); },
        [&](float x) { return crunch.lp(x); });
    // Bent metal: inharmonic partials ringing out.
    const int partials = 11 + 2 * variant;
    for (int i = 0; i < partials; ++i) {
        const float hz = 260.0f * std::pow(14.0f, rng.uniform());
        addPartial(b, 0.003 * rng.uniform(), hz, 0.18f * (0.4f + rng.uniform()),
                   0.04f + 0.22f * rng.uniform(), rng.uniform());
    }
    // Glass: a shower of tiny bright grains.
    dsp::Svf glassF;
    glassF.set(5200, 1.2f);
    const int grains = 140 + 40 * variant;
    for (int g = 0; g < grains; ++g) {
        const double t0 = 0.02 + 0.7 * std::pow(rng.uniform(), 1.7);
        const float amp = 0.22f * std::exp(-static_cast<float>(t0) / 0.35f) * (0.3f + rng.uniform());
        const float hz = 2500.0f + 6000.0f * rng.uniform();
        addPartial(b, t0, hz, amp, 0.004f + 0.012f * rng.uniform(), rng.uniform());
    }
    addNoise(
        b, rng, 0.01, 0.6, [](float t) { return 0.25f * std::exp(-t / 0.18f); },
        [&](float x) { return glassF.bp(x); });
    // Debris scraping and settling.
    dsp::Svf scrape;
    scrape.set(1800, 2.0f);
    addNoise(
        b, rng, 0.15, len - 0.2,
        [&](float t) {
            const float wob = 0.6f + 0.4f * dsp::fastSin(3.66f * t + 0.477f * dsp::fastSin(1.114f * t));
            return 0.3f * wob * std::exp(-t / 0.45f);
        },
        [&](float x) { return scrape.bp(x); });
    // Weight: a body blow below the thump, and the low rumble of the wreck that carries the tail
    // for about a second.
    addThump(b, 0.0, 78.0f - 6.0f * variant, 30.0f, 0.2f, 1.1f, 0.3f);
    dsp::Svf rumble;
    rumble.set(190.0f, 0.7f);
    addNoise(
        b, rng, 0.02, 1.4, [](float t) { return 1.1f * std::exp(-t / 0.5f); },
        [&](float x) { return rumble.lp(x); });
    // Driven hard through the impact: louder for the same peak, as a heavy blow is.
    for (std::size_t i = 0; i < at(0.45) && i < b.size(); ++i) b[i] = dsp::softClip(b[i] * 2.4f);
    return finishShot("crash" + std::to_string(variant), b, 0.97f);
}

std::shared_ptr<engine::AudioClip> makeHit(int variant) {
    Rng rng(0x417000 + static_cast<std::uint64_t>(variant));
    Buffer b = silence(0.6 + 0.1 * variant);
    addThump(b, 0.0, 110.0f + 20.0f * variant, 50.0f, 0.05f, 0.9f, 0.07f);
    dsp::Svf body;
    body.set(1400, 0.9f);
    addNoise(
        b, rng, 0.0, 0.2, [](float t) { return 0.8f * std::exp(-t / 0.03f); },
        [&](float x) { return body.lp(x); });
    for (int i = 0; i < 5; ++i) {
        const float hz = 420.0f * std::pow(6.0f, rng.uniform());
        addPartial(b, 0.002, hz, 0.15f * (0.5f + rng.uniform()), 0.04f + 0.12f * rng.uniform(),
                   rng.uniform());
    }
    dsp::Svf scrape;
    scrape.set(2200 + 400.0f * variant, 1.8f);
    addNoise(
        b, rng, 0.03, 0.5, [](float t) { return 0.25f * std::exp(-t / 0.12f); },
        [&](float x) { return scrape.bp(x); });
    return finishShot("hit" + std::to_string(variant), b, 0.8f);
}

// Metal dragged along metal: a light contact. Grainy band noise with a few ringing partials.
std::shared_ptr<engine::AudioClip> makeScrape(int variant) {
    Rng rng(0x5C4A90 + static_cast<std::uint64_t>(variant));
    const double len = 0.5 + 0.08 * variant;
    Buffer b = silence(len);
    dsp::Svf band, grit;
    band.set(2300.0f + 500.0f * variant, 2.5f);
    grit.set(5200.0f, 1.0f);
    float grain = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / R;
        // Stick-slip: the loudness jumps every few milliseconds.
        if ((i % 97) == 0) grain = 0.35f + 0.65f * rng.uniform();
        const float env = std::min(1.0f, t / 0.01f) * std::exp(-t / 0.22f);
        const float n = rng.bipolar();
        b[i] = env * grain * (band.bp(n) * 1.4f + 0.3f * grit.hp(n));
    }
    for (int k = 0; k < 4; ++k)
        addPartial(b, 0.005, 1900.0f * std::pow(2.3f, rng.uniform() * 2.0f), 0.06f,
                   0.08f + 0.1f * rng.uniform(), rng.uniform());
    return finishShot("scrape" + std::to_string(variant), b, 0.75f);
}

// ---------------------------------------------------------------- tyres

std::shared_ptr<engine::AudioClip> makeSkid(int variant) {
    Rng rng(0x5C1D00 + static_cast<std::uint64_t>(variant));
    const double len = variant == 0 ? 1.2 : variant == 1 ? 0.95 : 1.7;
    Buffer b = silence(len);
    const float base = 880.0f + 140.0f * variant;
    dsp::Svf squeal1, squeal2, rough;
    rough.set(3000, 0.6f);
    double phase = 0;
    float wander = 0, wanderV = 0, ampW = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / R;
        // The squeal's pitch wanders (stick-slip), its loudness flutters.
        wanderV += 0.0006f * rng.bipolar() - 0.0008f * wander;
        wander += wanderV;
        wander = std::clamp(wander, -1.0f, 1.0f);
        ampW += 0.002f * (rng.uniform() - ampW);
        const float f = base * (1.0f + 0.07f * wander + 0.02f * dsp::fastSin(4.93f * t));
        phase += f / R;
        if ((i & 31) == 0) {
            squeal1.set(f, 14.0f);
            squeal2.set(f * 2.01f, 10.0f);
        }
        const float n = rng.bipolar();
        const float tone =
            0.6f * dsp::fastSin(static_cast<float>(phase)) + 1.8f * squeal1.bp(n) + 0.9f * squeal2.bp(n);
        const float env = std::min(1.0f, t / 0.05f) * std::min(1.0f, static_cast<float>(len - t) / 0.25f);
        b[i] = env * (0.7f + 0.6f * ampW) * (tone + 0.25f * rough.lp(n));
    }
    return finishShot("skid" + std::to_string(variant), b, 0.75f);
}

// A close pass: air rushing past and a tyre hum bending down in pitch (Doppler).
std::shared_ptr<engine::AudioClip> makeTrafficPass(int variant) {
    Rng rng(0x9A5500 + static_cast<std::uint64_t>(variant));
    const double len = 0.85 + 0.12 * variant;
    const double peak = 0.38 + 0.03 * variant;
    Buffer b = silence(len);
    dsp::Svf air, hum;
    const float hum0 = 150.0f + 35.0f * variant;
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const auto t = static_cast<float>(i) / R;
        const float d = t - static_cast<float>(peak);
        // Loudness: rises as the car closes in, falls faster after it has passed.
        const float env = d < 0 ? std::exp(d / 0.13f) : std::exp(-d / 0.2f);
        const float cutoff = 500.0f + 4500.0f * env;
        if ((i & 15) == 0) air.set(cutoff, 0.9f);
        // Doppler: about 1.18 up while closing in, 1 / 1.18 once past, bending over 60 ms.
        const float blend = 0.5f + 0.5f * std::tanh(d / 0.03f);
        const float f = hum0 * (1.18f * (1 - blend) + blend / 1.18f);
        phase += f / R;
        if ((i & 15) == 0) hum.set(f * 2.0f, 3.0f);
        const float n = rng.bipolar();
        b[i] = env * (air.lp(n) * 1.1f + 0.35f * dsp::fastSin(static_cast<float>(phase)) + 0.5f * hum.bp(n));
    }
    return finishShot("pass" + std::to_string(variant), b, 0.7f);
}

// ---------------------------------------------------------------- the exhaust

std::shared_ptr<engine::AudioClip> makeBackfire(int variant) {
    Rng rng(0xBAC000 + static_cast<std::uint64_t>(variant));
    Buffer b = silence(0.55);
    dsp::Svf pop;
    pop.set(2500, 0.7f);
    const int pops = 1 + variant + rng.below(2);
    double t0 = 0;
    for (int p = 0; p < pops; ++p) {
        const float g = p == 0 ? 1.0f : 0.35f + 0.4f * rng.uniform();
        addThump(b, t0, 95.0f + 20.0f * rng.uniform(), 45.0f, 0.03f, g, 0.05f);
        addNoise(
            b, rng, t0, 0.12, [g](float t) { return 1.3f * g * std::exp(-t / 0.012f); },
            [&](float x) { return pop.lp(x); });
        t0 += 0.05 + 0.08 * rng.uniform();
    }
    for (float& v : b) v = dsp::softClip(v * 1.8f);
    return finishShot("backfire" + std::to_string(variant), b, 0.8f);
}

// A turbo's blow-off valve: a hiss falling in pitch; one variant flutters.
std::shared_ptr<engine::AudioClip> makeBlowOff(int variant) {
    Rng rng(0xB10F00 + static_cast<std::uint64_t>(variant));
    const double len = 0.45 + 0.12 * variant;
    Buffer b = silence(len);
    dsp::Svf f;
    dsp::OnePole hp;
    hp.setHz(600);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const auto t = static_cast<float>(i) / R;
        const float center = 1400.0f + 3200.0f * std::exp(-t / 0.18f);
        if ((i & 15) == 0) f.set(center, 1.6f);
        float env = std::min(1.0f, t / 0.012f) * std::exp(-t / (0.16f + 0.05f * variant));
        if (variant == 2) env *= 0.55f + 0.45f * dsp::fastSin(26.0f * t);  // flutter
        b[i] = env * hp.hp(f.bp(rng.bipolar()) * 2.0f + 0.3f * rng.bipolar());
    }
    return finishShot("blowoff" + std::to_string(variant), b, 0.6f);
}

// ---------------------------------------------------------------- weather

std::shared_ptr<engine::AudioClip> makeThunder(int variant) {
    Rng rng(0x7B0000 + static_cast<std::uint64_t>(variant));
    const double len = 4.0 + 1.0 * variant;
    Buffer b = silence(len);
    // Rumble: brown noise under a slow low-pass, in rolling bursts.
    float brown = 0;
    dsp::Svf lp;
    lp.set(220.0f + 60.0f * variant, 0.8f);
    struct Roll {
        float t, amp, width;
    };
    std::vector<Roll> rolls;
    for (int i = 0; i < 5 + variant; ++i)
        rolls.push_back({static_cast<float>(0.05 + (len - 1.5) * std::pow(rng.uniform(), 1.3)),
                         0.5f + 0.5f * rng.uniform(), 0.25f + 0.6f * rng.uniform()});
    float env = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const auto t = static_cast<float>(i) / R;
        brown = 0.995f * brown + 0.06f * rng.bipolar();
        if (i % 32 == 0) {  // the rolls change slowly: their envelope every 32 samples
            env = 0.35f * std::exp(-t / 2.2f);
            for (const Roll& r : rolls) {
                const float d = (t - r.t) / r.width;
                if (d > -1 && d < 4) env += r.amp * (d < 0 ? 1 + d : std::exp(-d));
            }
            env *= std::exp(-t / 3.0f);
        }
        b[i] = env * lp.lp(brown) * std::min(1.0f, t / 0.03f);
    }
    // A close strike cracks first.
    if (variant != 1) {
        dsp::Svf crack;
        crack.set(3500, 0.6f);
        addNoise(
            b, rng, 0.0, 0.5, [](float t) { return 0.6f * std::exp(-t / 0.07f); },
            [&](float x) { return crack.lp(x); });
    }
    return finishShot("thunder" + std::to_string(variant), b, 0.8f);
}

std::shared_ptr<engine::AudioClip> makeRain() {
    Rng rng(0x4A1700);
    const auto n = static_cast<std::size_t>(4 * R);
    // The hiss of rain on the car: noise, band-limited, seamless around the loop.
    dsp::OnePole lp1, hp1;
    lp1.setHz(7000);
    hp1.setHz(400);
    Buffer b = loopNoise(n, rng, [&](float x) { return hp1.hp(lp1.lp(x)); });
    dsp::scale(b, 0.35f);
    // Drops on the roof and the glass: short bright ticks, wrapping around the loop's end.
    for (int d = 0; d < 4 * 260; ++d) {
        const auto start = static_cast<long long>(rng.uniform() * static_cast<float>(n));
        const float hz = 1800.0f + 5000.0f * rng.uniform();
        const float amp = 0.12f * (0.2f + rng.uniform()) * (rng.chance(0.1f) ? 2.5f : 1.0f);
        dsp::SineOsc o;
        o.set(hz, 0);
        float g = amp;
        const float decay = std::exp(-1.0f / ((0.002f + 0.006f * rng.uniform()) * R));
        for (long long i = 0; g > 1e-4f; ++i) {
            b[static_cast<std::size_t>((start + i) % static_cast<long long>(n))] += g * o.tick();
            g *= decay;
        }
    }
    dsp::removeDc(b, 30.0f, true);
    dsp::normalize(b, 0.35f);
    startAtZeroCrossing(b);
    return monoClip("rain", b);
}

// ---------------------------------------------------------------- siren

// An ambulance's wail: up and down between 650 and 1450 Hz, four seconds a cycle. The sweep's
// total phase over the loop is made a whole number of cycles, so the loop is seamless.
std::shared_ptr<engine::AudioClip> makeSiren() {
    const auto n = static_cast<std::size_t>(4 * R);
    std::vector<double> f(n);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(n);
        const double s =
            u < 0.45 ? std::sin(0.5 * dsp::PI * u / 0.45) : std::cos(0.5 * dsp::PI * (u - 0.45) / 0.55);
        f[i] = 650.0 + 800.0 * s * s;
        total += f[i] / R;
    }
    const double k = std::round(total) / total;
    Buffer b(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double inc = f[i] * k / R;
        const auto p = static_cast<float>(phase - std::floor(phase));
        const auto dt = static_cast<float>(inc);
        b[i] = 0.6f * dsp::sinAt(p) + 0.25f * dsp::sinAt(std::fmod(2 * p, 1.0f)) + 0.15f * dsp::sawAt(p, dt);
        phase += inc;
    }
    dsp::Svf lp;
    lp.set(5000, 0.7f);
    filterLoop(b, [&](float x) { return lp.lp(x); });
    dsp::normalize(b, 0.4f);
    startAtZeroCrossing(b);
    return monoClip("siren", b);
}

// ---------------------------------------------------------------- interface

std::shared_ptr<engine::AudioClip> makePurchaseChime() {
    Buffer b = silence(1.3);
    // A rising arpeggio of bells (two-operator FM: a bright strike that mellows).
    const float notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int k = 0; k < 4; ++k) {
        const std::size_t s = at(0.09 * k);
        const float hz = dsp::midiHz(notes[k]);
        for (std::size_t i = s; i < b.size(); ++i) {
            const float t = static_cast<float>(i - s) / R;
            const float index = 2.5f * std::exp(-t / 0.15f);
            const float mod = index * dsp::fastSin(hz * 3.5f * t);
            b[i] += 0.25f * std::exp(-t / 0.45f) * dsp::fastSin(hz * t + mod * 0.15915494f);
        }
    }
    return finishShot("gui_purchase", b, 0.8f);
}

// The near-miss sting: a short bright bell on A5 with a glassy attack. The sound manager plays it
// higher along a streak, so its fundamental stays clear of everything else in it.
std::shared_ptr<engine::AudioClip> makeNearMissSting() {
    Buffer b = silence(0.5);
    const float hz = dsp::midiHz(81);  // A5
    const float partials[][3] = {
        {1.0f, 0.5f, 0.22f}, {2.0f, 0.22f, 0.14f}, {3.0f, 0.12f, 0.09f}, {4.0f, 0.06f, 0.05f}};
    for (const auto& p : partials) addPartial(b, 0.0, hz * p[0], p[1], p[2]);
    // The strike: frequency modulation that dies within a few tens of milliseconds.
    for (std::size_t i = 0; i < at(0.08); ++i) {
        const float t = static_cast<float>(i) / R;
        const float index = 1.8f * std::exp(-t / 0.02f);
        b[i] += 0.18f * std::exp(-t / 0.03f) * dsp::fastSin(hz * t + index * dsp::fastSin(hz * 2.0f * t));
    }
    return finishShot("near_miss", b, 0.8f);
}

std::shared_ptr<engine::AudioClip> makeGuiWhoosh() {
    Rng rng(0xF0E700);
    Buffer b = silence(0.32);
    dsp::Svf f;
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const auto t = static_cast<float>(i) / R;
        const float u = t / 0.32f;
        if ((i & 15) == 0) f.set(600.0f + 5000.0f * u * u, 2.0f);
        const float env = dsp::fastSin(0.5f * u);
        phase += (400.0f + 1400.0f * u) / R;
        b[i] = env * (f.bp(rng.bipolar()) * 1.5f + 0.12f * dsp::fastSin(static_cast<float>(phase)));
    }
    return finishShot("gui_fuuyt", b, 0.8f);
}

// Coins counting up: a ting every 65 ms, alternating two pitches; loops while the count runs.
std::shared_ptr<engine::AudioClip> makeCoinTicks() {
    const auto tick = static_cast<long long>(0.065 * R);
    const long long n = tick * 8;
    Buffer b(static_cast<std::size_t>(n), 0.0f);
    for (int k = 0; k < 8; ++k) {
        const float base = k % 2 ? 2637.0f : 2093.0f;  // E7, C7
        const float partials[][2] = {{1.0f, 1.0f}, {2.76f, 0.35f}, {5.4f, 0.15f}};
        for (const auto& p : partials) {
            dsp::SineOsc o;
            o.set(base * p[0], 0);
            float g = 0.3f * p[1];
            const float d = std::exp(-1.0f / (0.03f * R));
            for (long long i = 0; i < tick * 2; ++i) {
                b[static_cast<std::size_t>((k * tick + i) % n)] += g * o.tick();
                g *= d;
            }
        }
    }
    dsp::normalize(b, 0.6f);
    startAtZeroCrossing(b);
    return monoClip("gui_coin", b);
}

}  // namespace content::sound
