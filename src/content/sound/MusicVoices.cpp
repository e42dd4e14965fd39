// The music generator's instruments: synth voices and the drum kit (MusicVoices.h).

#include "content/sound/MusicVoices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace content::sound::music {

namespace {

using dsp::Buffer;
using dsp::Rng;

// ---------------------------------------------------------------- voices

float cents(float c) {
    // A cent is a 1200th of an octave, so this gives a factor for a frequency: 1200 gives 2, and
    // 14 gives about 1.008.
    return std::exp2(c / 1200.0f);
}

// Control values (filter cutoffs, envelopes of modulation, vibrato) change every CONTROL samples.
constexpr int CONTROL = 16;

// Shared by the hats and the crash: six square waves at unrelated pitches plus noise, band-passed
// around 9.5 kHz and then high-passed at hpHz. The buffer lasts seconds, while decay is the time
// in which the level falls to 1/e.
Buffer metallic(Rng& rng, float seconds, float decay, float hpHz) {
    static constexpr float kFreqs[6] = {410.6f, 608.8f, 739.2f, 1045.4f, 1080.0f, 1600.0f};
    Buffer b(static_cast<std::size_t>(seconds * R));
    double ph[6] = {};
    dsp::Svf hp, bp;
    hp.set(hpHz, 0.7f, R);
    bp.set(9500, 0.8f, R);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / R;
        float v = 0;
        for (int k = 0; k < 6; ++k) {
            ph[k] += kFreqs[k] / R;
            // The fraction of the phase decides the sign, up for the first half of a cycle and
            // down for the second, so the phases need no wrapping.
            v += (ph[k] - std::floor(ph[k])) < 0.5 ? 1.0f : -1.0f;
        }
        // Six squares in step sum to 6, which 0.15 brings down to 0.9 before the noise joins.
        v = v * 0.15f + 0.5f * rng.bipolar();
        // The ramp over the first half millisecond keeps the start from clicking. Some of the
        // unfiltered mix passes beside the band-pass, so the high-pass corner still sets the tone
        // of each cymbal.
        b[i] = std::exp(-t / decay) * std::min(1.0f, t / 0.0005f) * hp.hp(bp.bp(v) + 0.3f * v);
    }
    return b;
}

}  // namespace

// A held chord: detuned saws per note, summed, then one filter per side (the notes of a chord
// start and end together, so they share the envelope and the filter's swell).
void padChord(Stereo& o, long long s0, float dur, std::span<const int> notes, float vel, const Song& s) {
    // The level grows with the number of notes and voices and is not evened out here: MusicStream
    // normalizes the whole pad block afterwards, so vel counts only relative to the block's other
    // chords.
    dsp::Adsr env;
    dsp::Svf fl, fr;
    float detunes[5] = {0, 0, 0, 0, 0};
    float pans[5] = {0, 0, 0, 0, 0};
    int voices = 3;
    switch (s.pad) {
        case PadSound::Saws:
            env = {0.35f, 0.6f, 0.8f, 0.9f};
            detunes[0] = -7, detunes[1] = 0, detunes[2] = 7;
            pans[0] = -0.8f, pans[2] = 0.8f;
            break;
        case PadSound::Supersaw:
            env = {0.06f, 0.4f, 0.85f, 0.6f};
            voices = 5;
            for (int i = 0; i < 5; ++i) {
                // Five voices evenly spread: -20, -10, 0, 10 and 20 cents, panned from -0.9 to 0.9
                // in the same order.
                detunes[i] = -20.0f + 10.0f * static_cast<float>(i);
                pans[i] = -0.9f + 0.45f * static_cast<float>(i);
            }
            break;
        case PadSound::Strings:
            env = {0.7f, 0.5f, 0.85f, 1.1f};
            detunes[0] = -5, detunes[1] = 3, detunes[2] = 9;
            pans[0] = -0.6f, pans[1] = 0.1f, pans[2] = 0.7f;
            break;
        case PadSound::Keys:
            break;
    }
    struct Osc {
        double ph;
        float inc, gl, gr, detune;
        float hz;
    };
    // At most four notes of five voices: a fixed array, as pads are made on the music's own thread,
    // which allocates nothing while it plays along.
    std::array<Osc, 4 * 5> oscs{};
    std::size_t count = 0;
    // Notes beyond the fourth are dropped, as the array holds no more. Start phases step by 0.13
    // of a cycle, so the saws do not all jump together: the second note's third voice has index 7
    // and starts at 0.91, the next at 1.04, wrapped to 0.04. The pan gains of a voice add up to 1,
    // so -0.8 gives 0.9 left and 0.1 right.
    for (std::size_t n = 0; n < std::min<std::size_t>(notes.size(), 4); ++n)
        for (int k = 0; k < voices; ++k)
            oscs[count++] =
                Osc{0.13 * static_cast<double>(n * 5 + static_cast<std::size_t>(k)) -
                        std::floor(0.13 * static_cast<double>(n * 5 + static_cast<std::size_t>(k))),
                    0.0f,
                    0.5f - 0.5f * pans[k],
                    0.5f + 0.5f * pans[k],
                    detunes[k],
                    dsp::midiHz(static_cast<float>(notes[n]))};
    const std::span<Osc> osc(oscs.data(), count);
    // The release rings on after dur, so the chord takes up more of the block than its written
    // length.
    const auto len = static_cast<long long>((dur + env.release) * R);
    for (long long i = 0; i < len; ++i) {
        const float t = static_cast<float>(i) / R;
        // This must run at i = 0 too, since the oscillators are created with an increment of zero
        // and the filters have no cutoff yet.
        if (i % CONTROL == 0) {
            // The cutoff opens from 55% to 100% of padCutoff over 1.2 seconds, and is at 77.5%
            // halfway.
            const float swell = 0.55f + 0.45f * std::min(1.0f, t / 1.2f);
            fl.set(s.padCutoff * swell, 0.8f, R);
            // The right filter sits 7% higher than the left, so the two sides differ a little even
            // for centred voices.
            fr.set(s.padCutoff * swell * 1.07f, 0.8f, R);
            const float vib = s.pad == PadSound::Strings ? 4.0f * dsp::fastSin(5.0f * t) : 0.0f;
            // Voices tuned above the note drift one way while the rest drift the other, so the
            // strings' vibrato changes the beating between voices instead of bending the whole
            // chord.
            for (Osc& q : osc) q.inc = q.hz * cents(q.detune + vib * (q.detune > 0 ? 1.0f : -1.0f)) / R;
        }
        float l = 0, r = 0;
        for (Osc& q : osc) {
            const float v = dsp::sawAt(static_cast<float>(q.ph), q.inc);
            q.ph += q.inc;
            // One subtraction is enough, because an increment stays below a whole cycle for any
            // pitch under the sample rate.
            if (q.ph >= 1) q.ph -= 1;
            l += v * q.gl;
            r += v * q.gr;
        }
        // The envelope comes after the filters, which therefore keep running on the full-level
        // saws.
        const float a = env.at(t, dur) * vel;
        o.add2(static_cast<std::size_t>(s0 + i), a * fl.lp(l), a * fr.lp(r));
    }
}

// An electric piano: two-operator FM with a tine's click, gently tremolo'd across the stereo.
void keysNote(Stereo& o, long long s0, float dur, int note, float vel) {
    const float f = dsp::midiHz(static_cast<float>(note));
    const float rel = 0.25f;
    const auto len = static_cast<long long>((dur + rel) * R);
    float amp = 0, index = 0, tine = 0, trem = 0;
    for (long long i = 0; i < len; ++i) {
        const float t = static_cast<float>(i) / R;
        if (i % CONTROL == 0) {
            amp = vel * std::exp(-t / 1.4f);
            // Past dur the level falls in a straight line and reaches zero at dur + rel, just
            // where the loop ends.
            if (t > dur) amp *= std::max(0.0f, 1.0f - (t - dur) / rel);
            // The modulation depth is in cycles, like the phases: about 0.29 at the strike,
            // settling towards 0.04, so the note starts bright and mellows.
            index = (1.6f * std::exp(-t / 0.35f) + 0.25f) * 0.159f;
            tine = 0.12f * std::exp(-t / 0.03f);
            // The two sides get opposite signs, so the sound sways by 12% while the sum of left
            // and right stays steady.
            trem = 0.12f * dsp::fastSin(4.5f * t);
        }
        // The 3 ms attack is worked out for every sample, as steps of CONTROL samples would be
        // coarse on so short a ramp.
        const float a = amp * std::min(1.0f, t / 0.003f);
        // The pitch never changes, so the phase can come straight from f * t. The modulator runs
        // at the note's own frequency, which keeps the overtones harmonic.
        const float m = index * dsp::fastSin(f * t);
        const float v = a * (dsp::fastSin(f * t + m) + tine * dsp::fastSin(14.0f * f * t));
        o.add2(static_cast<std::size_t>(s0 + i), v * (1 + trem), v * (1 - trem));
    }
}

// One or two oscillators pass a low-pass whose cutoff falls after the attack, then join a sine an
// octave down and are driven into softClip. A slideFrom above zero is the note to slide from;
// otherwise the pitch is fixed. The accent is heard only in the Acid bass, through its filter.
void bassNote(Stereo& o, long long s0, float dur, int note, float vel, bool accent, float slideFrom,
              const Song& s) {
    const float f1 = dsp::midiHz(static_cast<float>(note));
    const float f0 = slideFrom > 0 ? dsp::midiHz(slideFrom) : f1;
    dsp::Svf lp;
    double p1 = 0, p2 = 0.5, sub = 0;
    // The starting values hold for whatever a case below leaves alone, and for basses without a
    // case.
    float q = 0.9f, drive = 1.3f, envAmt = 1.5f, envDecay = 0.09f, rel = 0.03f;
    switch (s.bass) {
        case Bass::Acid:
            // An accent opens the filter to 6 times bassCutoff at the attack instead of 3.5 times.
            q = 5.5f, drive = 1.8f, envAmt = accent ? 5.0f : 2.5f, envDecay = 0.12f;
            break;
        case Bass::Rolling:
            drive = 2.6f, envAmt = 2.0f, envDecay = 0.06f;
            break;
        case Bass::Reese:
            envAmt = 0.3f, drive = 1.6f, rel = 0.15f;
            break;
        case Bass::Funk:
            q = 1.8f, envAmt = 3.0f, envDecay = 0.07f;
            break;
        case Bass::HalfTime:
            envAmt = 0.5f, rel = 0.3f, drive = 1.1f;
            break;
        default:
            break;
    }
    // Used by the Reese alone. Its two saws lie 28 cents apart and beat slowly: at 55 Hz they run
    // at about 54.56 and 55.45 Hz, just under one beat a second.
    const float lo = cents(-14), hi = cents(14);
    const auto len = static_cast<long long>((dur + rel) * R);
    float inc = f1 / R;
    for (long long i = 0; i < len; ++i) {
        const float t = static_cast<float>(i) / R;
        if (i % CONTROL == 0) {
            // The slide covers equal musical intervals in equal times over 50 ms: from 55 to 110
            // Hz it passes 77.8 Hz halfway, not 82.5.
            const float f = slideFrom > 0 && t < 0.05f ? f0 * std::pow(f1 / f0, t / 0.05f) : f1;
            inc = f / R;
            // The cutoff starts at 1 + envAmt times bassCutoff and sinks back towards bassCutoff.
            lp.set(s.bassCutoff * (1.0f + envAmt * std::exp(-t / envDecay)), q, R);
        }
        float a = vel * std::min(1.0f, t / 0.004f);
        if (t > dur) a *= std::max(0.0f, 1.0f - (t - dur) / rel);
        float v;
        if (s.bass == Bass::Reese) {
            v = 0.5f * dsp::sawAt(static_cast<float>(p1), inc * lo) +
                0.5f * dsp::sawAt(static_cast<float>(p2), inc * hi);
            p1 += inc * lo;
            p2 += inc * hi;
        } else if (s.bass == Bass::Funk) {
            v = dsp::pulseAt(static_cast<float>(p1), inc, 0.4f);
            p1 += inc;
        } else {
            v = dsp::sawAt(static_cast<float>(p1), inc);
            p1 += inc;
        }
        if (p1 >= 1) p1 -= 1;
        // Only the Reese moves p2; elsewhere it rests at 0.5.
        if (p2 >= 1) p2 -= 1;
        sub += inc * 0.5;
        if (sub >= 1) sub -= 1;
        // The sub joins after the low-pass, so the filter's sweep leaves it alone.
        const float subV = s.bass == Bass::Acid ? 0.0f : 0.55f * dsp::fastSin(static_cast<float>(sub));
        // The level is applied after the clipping, so the drive and its overtones stay the same
        // while the note fades.
        const float out = dsp::softClip(drive * (lp.lp(v) + subV)) * a;
        o.add2(static_cast<std::size_t>(s0 + i), out, out);
    }
}

// The note dies away by itself with a time constant of 0.2 seconds; dur only decides how long it
// is computed, plus 0.3 seconds.
void pluckNote(Stereo& o, long long s0, float dur, int note, float vel, float pan) {
    const float f = dsp::midiHz(static_cast<float>(note));
    const Pan g(pan);
    dsp::Svf lp;
    double ph = 0;
    const float inc = f / R;
    const auto len = static_cast<long long>((dur + 0.3f) * R);
    float amp = 0;
    for (long long i = 0; i < len; ++i) {
        const float t = static_cast<float>(i) / R;
        if (i % CONTROL == 0) {
            amp = vel * std::exp(-t / 0.2f);
            // The cutoff drops from 5000 Hz towards 500 Hz, faster than the level does, which
            // gives the plucked sound.
            lp.set(500.0f + 4500.0f * std::exp(-t / 0.07f), 1.2f, R);
        }
        const float a = amp * std::min(1.0f, t / 0.002f);
        // Both waves read the same phase, so they stay locked together and a single wrap serves
        // them.
        const float v = 0.6f * dsp::pulseAt(static_cast<float>(ph), inc, 0.35f) +
                        0.4f * dsp::sawAt(static_cast<float>(ph), inc);
        ph += inc;
        if (ph >= 1) ph -= 1;
        const float y = a * lp.lp(v);
        o.add2(static_cast<std::size_t>(s0 + i), y * g.l, y * g.r);
    }
}

// A prev above zero makes the pitch glide in from that note. Saw uses two voices, Supersaw five
// and the others one; arrays are filled and read only up to that count.
void leadNote(Stereo& o, long long s0, float dur, int note, int prev, float vel, const Song& s) {
    const float f1 = dsp::midiHz(static_cast<float>(note));
    const float f0 = prev > 0 ? dsp::midiHz(static_cast<float>(prev)) : f1;
    dsp::Adsr env{0.012f, 0.25f, 0.75f, 0.2f};
    if (s.lead == LeadSound::Bell) env = {0.002f, 0.6f, 0.3f, 0.5f};
    if (s.lead == LeadSound::Sine) env = {0.04f, 0.3f, 0.8f, 0.35f};
    dsp::Svf lp;
    lp.set(s.lead == LeadSound::Square ? 2600.0f : 3400.0f, 0.9f, R);
    double ph[5] = {0, 0.31, 0.57, 0.13, 0.77};
    const int voices = s.lead == LeadSound::Supersaw ? 5 : s.lead == LeadSound::Saw ? 2 : 1;
    float det[5], gl[5], gr[5], inc[5] = {};
    for (int k = 0; k < voices; ++k) {
        // Two voices lie at -6 and 6 cents, five at -16, -8, 0, 8 and 16.
        det[k] = cents(voices == 1   ? 0.0f
                       : voices == 2 ? (k ? 6.0f : -6.0f)
                                     : -16.0f + 8.0f * static_cast<float>(k));
        const float pan = voices > 2 ? -0.8f + 0.4f * static_cast<float>(k) : 0.0f;
        gl[k] = 0.5f - 0.5f * pan;
        gr[k] = 0.5f + 0.5f * pan;
    }
    // Divides by the voice count, so that five saws do not come out five times as loud as one.
    const float norm = 1.0f / static_cast<float>(voices);
    float width = 0.5f, bellIndex = 0;
    const auto len = static_cast<long long>((dur + env.release) * R);
    for (long long i = 0; i < len; ++i) {
        const float t = static_cast<float>(i) / R;
        if (i % CONTROL == 0) {
            // The glide is linear in Hz over 60 ms, and a note without a predecessor starts at its
            // own pitch.
            const float glide = prev > 0 && t < 0.06f ? t / 0.06f : 1.0f;
            // Vibrato waits 180 ms and then grows for 300 ms to a quarter of a semitone, so short
            // notes stay plain.
            const float vib =
                t > 0.18f ? 0.25f * std::min(1.0f, (t - 0.18f) / 0.3f) * dsp::fastSin(5.6f * t) : 0.0f;
            const float f = (f0 + (f1 - f0) * glide) * std::exp2(vib / 12.0f);
            for (int k = 0; k < voices; ++k) inc[k] = f * det[k] / R;
            // The pulse width wanders between 0.35 and 0.65; only the Square lead reads it, as
            // only the Bell reads bellIndex.
            width = 0.5f - 0.15f * dsp::fastSin(0.7f * t);
            bellIndex = 0.3f * std::exp(-t / 0.25f);
        }
        const float a = env.at(t, dur) * vel;
        float l = 0, r = 0;
        for (int k = 0; k < voices; ++k) {
            const auto p = static_cast<float>(ph[k]);
            float x;
            switch (s.lead) {
                case LeadSound::Square:
                    x = dsp::pulseAt(p, inc[k], width);
                    break;
                case LeadSound::Sine:
                    x = dsp::fastSin(p) + 0.15f * dsp::triAt(2 * p - std::floor(2 * p));
                    break;
                case LeadSound::Bell:
                    x = dsp::fastSin(p + bellIndex * dsp::fastSin(3.5f * p));
                    break;
                default:
                    x = dsp::sawAt(p, inc[k]);
                    break;
            }
            ph[k] += inc[k];
            if (ph[k] >= 1) ph[k] -= 1;
            l += x * gl[k];
            r += x * gr[k];
        }
        if (voices > 2) {
            // Only the middle goes through the one filter; the difference of the sides bypasses it
            // at 70% and cancels when left and right are summed.
            const float m = lp.lp((l + r) * 0.5f * norm);
            const float side = (l - r) * 0.5f * norm;
            o.add2(static_cast<std::size_t>(s0 + i), a * (m + side * 0.7f), a * (m - side * 0.7f));
        } else {
            // With one or two voices the pans are all zero, so l and r are equal and nothing is
            // lost by going mono.
            const float mono = (l + r) * 0.5f * norm;
            const float m = (s.lead == LeadSound::Sine || s.lead == LeadSound::Bell) ? mono : lp.lp(mono);
            o.add2(static_cast<std::size_t>(s0 + i), a * m, a * m);
        }
    }
}

// All the drums draw noise from the one generator in turn, so changing the length or order of one
// changes the noise in those after it. The same song and seed give the same kit.
Kit makeKit(const Song& s, Rng& rng) {
    Kit k;
    // Kick: a falling sine, a click, a little drive.
    const bool boomy = s.kickSound == Kick::Boomy;
    k.kick.assign(static_cast<std::size_t>((boomy ? 0.9 : 0.45) * R), 0.0f);
    double ph = 0;
    for (std::size_t i = 0; i < k.kick.size(); ++i) {
        const float t = static_cast<float>(i) / R;
        // The pitch drops from 126 to 46 Hz for the boomy kick and from 180 to 50 Hz for the
        // other.
        const float f =
            boomy ? 46.0f + 80.0f * std::exp(-t / 0.035f) : 50.0f + 130.0f * std::exp(-t / 0.022f);
        // The phase is summed step by step because the frequency moves; f * t would give the wrong
        // pitch during the drop.
        ph += f / R;
        const float a = std::exp(-t / (boomy ? 0.5f : 0.2f)) * std::min(1.0f, t / 0.001f);
        const float click = t < 0.004f ? 0.4f * rng.bipolar() * (1 - t / 0.004f) : 0.0f;
        k.kick[i] = dsp::softClip((boomy ? 2.2f : 1.6f) * (a * dsp::fastSin(static_cast<float>(ph)) + click));
    }
    // Backbeat: snare, gated snare or clap.
    k.backbeat.assign(static_cast<std::size_t>(0.5 * R), 0.0f);
    dsp::Svf sn, cl;
    sn.set(5200, 0.7f, R);
    cl.set(1150, 1.6f, R);
    dsp::OnePole hp;
    hp.setHz(900, R);
    for (std::size_t i = 0; i < k.backbeat.size(); ++i) {
        const float t = static_cast<float>(i) / R;
        const float n = rng.bipolar();
        float v;
        if (s.backbeatSound == Backbeat::Clap) {
            float e = 0;
            // Three short bursts 9 ms apart, the last the strongest, imitate several hands; a
            // longer tail sets in at 18 ms with the third.
            for (int b = 0; b < 3; ++b) {
                const float tb = t - 0.009f * static_cast<float>(b);
                if (tb >= 0) e += std::exp(-tb / 0.006f) * (b == 2 ? 1.0f : 0.7f);
            }
            if (t > 0.018f) e += 0.5f * std::exp(-(t - 0.018f) / 0.11f);
            v = 1.6f * e * cl.bp(n);
        } else {
            const float tone = 0.55f * std::exp(-t / 0.07f) * dsp::fastSin(190.0f * t) +
                               0.3f * std::exp(-t / 0.05f) * dsp::fastSin(330.0f * t);
            float noise = 0.8f * std::exp(-t / 0.15f);
            // The gate holds an even bed of noise for 260 ms and then shuts it with a 12 ms decay.
            if (s.backbeatSound == Backbeat::GatedSnare)
                noise += t < 0.26f ? 0.28f : 0.28f * std::exp(-(t - 0.26f) / 0.012f);
            v = tone + noise * hp.hp(sn.lp(n));
        }
        k.backbeat[i] = v * std::min(1.0f, t / 0.0005f);
    }
    k.hat = metallic(rng, 0.12f, 0.035f, 7000);
    k.openHat = metallic(rng, 0.5f, 0.22f, 6500);
    k.crash = metallic(rng, 2.2f, 0.9f, 4500);
    k.perc.assign(static_cast<std::size_t>(0.08 * R), 0.0f);
    dsp::Svf sh;
    sh.set(7500, 1.5f, R);
    for (std::size_t i = 0; i < k.perc.size(); ++i) {
        const float t = static_cast<float>(i) / R;
        k.perc[i] = std::exp(-t / 0.02f) * std::min(1.0f, t / 0.004f) * sh.bp(rng.bipolar()) * 1.5f;
    }
    // Every drum ends at the same level, so the gains in a DrumHit alone set the balance of the
    // kit; factors inside a drum shape its tone or the mix of its own layers.
    for (Buffer* b : {&k.kick, &k.backbeat, &k.hat, &k.openHat, &k.perc, &k.crash}) dsp::normalize(*b, 1.0f);
    return k;
}

}  // namespace content::sound::music
